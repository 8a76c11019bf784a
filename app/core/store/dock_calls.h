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
#include "app/core/runtime/task.h"

namespace korvix_app::store {

template <class T>
runtime::Task<T> onDockQueue(runtime::Executor& queue, runtime::Executor& main,
                             std::shared_ptr<dock::DockManager> manager,
                             std::function<T(dock::DockManager&)> operation) {
    runtime::Completion<T> done;
    auto result = done.future();
    queue.post([manager = std::move(manager), operation = std::move(operation), done, &main]() mutable {
        auto value = std::make_shared<T>(operation(*manager));
        main.post([done, value]() mutable { done.complete(std::move(*value)); });
    });
    co_return co_await result;
}

}  // namespace korvix_app::store
