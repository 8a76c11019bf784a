#pragma once
// One call into the Dock manager on the Dock's serial queue, awaited from the
// store's executor: the queue runs the operation, the store's executor gets
// its result back. Dock operations block (the Dock's restart), so they never
// run on the store's executor in the program.

#include <functional>
#include <memory>
#include <utility>

#include "app/core/dock/dock_manager.h"
#include "app/core/runtime/executor.h"
#include "app/core/runtime/on_queue.h"
#include "app/core/runtime/task.h"

namespace korvix_app::store {

template <class T>
runtime::Task<T> onDockQueue(runtime::Executor& queue, runtime::Executor& main,
                             std::shared_ptr<dock::DockManager> manager,
                             std::function<T(dock::DockManager&)> operation) {
    return runtime::onQueue<T>(queue, main, [manager = std::move(manager), operation = std::move(operation)] {
        return operation(*manager);
    });
}

}  // namespace korvix_app::store
