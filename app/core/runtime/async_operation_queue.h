#pragma once
// A serial queue of asynchronous operations: each starts after the one handed
// in before it has finished, in the order `run` was called, and its caller
// gets its value. A caller that stops waiting does not stop its operation.
//
//   AsyncOperationQueue queue;
//   std::optional<int> v = co_await queue.run<int>([] { return compute(); });

#include <functional>
#include <utility>

#include "app/core/runtime/task.h"

namespace korvix_app::runtime {

class AsyncOperationQueue {
public:
    template <class T>
    Task<Outcome<T>> run(std::function<Task<T>()> operation) {
        Executor& executor = co_await currentExecutor();
        TaskHandle<T> handle = spawn(executor, afterPrevious<T>(tail_, std::move(operation)));
        tail_ = spawn(executor, waitFor<T>(handle));
        co_return co_await handle;
    }

private:
    template <class T>
    static Task<T> afterPrevious(TaskHandle<void> previous, std::function<Task<T>()> operation) {
        if (previous.valid()) co_await previous;
        co_return co_await operation();
    }
    template <class T>
    static Task<void> waitFor(TaskHandle<T> handle) {
        co_await handle;
    }

    TaskHandle<void> tail_;
};

}  // namespace korvix_app::runtime
