#pragma once
// One call on another executor (a serial queue of files, the Dock's queue),
// awaited from the caller's: the queue runs the work, the caller's executor
// gets its value back. A queue that drops the job (it is going away) cancels
// the waiting task. Blocking work (disk, the Dock's restart) goes this way so
// the main executor never waits for it.

#include <functional>
#include <memory>
#include <utility>

#include "app/core/runtime/executor.h"
#include "app/core/runtime/task.h"

namespace korvix_app::runtime {

template <class T>
Task<T> onQueue(Executor& queue, Executor& caller, std::function<T()> work) {
    Completion<T> done;
    auto result = done.future();
    queue.post([work = std::move(work), done, &caller]() mutable {
        auto value = std::make_shared<T>(work());
        caller.post([done, value]() mutable { done.complete(std::move(*value)); });
    });
    co_return co_await result;
}

}  // namespace korvix_app::runtime
