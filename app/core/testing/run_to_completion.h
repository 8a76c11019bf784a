#pragma once
// For tests in real time: runs a task, or a function, on an executor that
// works on another thread (a WorkerExecutor) and waits for its value on the
// calling thread; and waits for what real processes bring about. The limits
// guard against a hang (base/testing/patience.h); they measure nothing.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>

#include "app/core/runtime/executor.h"
#include "app/core/runtime/task.h"
#include "base/testing/patience.h"

namespace korvix_app::testing {

template <class T>
T runToCompletion(runtime::Executor& executor, runtime::Task<T> task,
                  std::chrono::milliseconds limit = korvix::testing::kBoundToCome) {
    auto done = std::make_shared<std::promise<T>>();
    auto result = done->get_future();
    auto work = std::make_shared<runtime::Task<T>>(std::move(task));
    // Spawned from the executor's own thread, as every task there is.
    executor.post([&executor, work, done] {
        runtime::spawn(executor, [](std::shared_ptr<runtime::Task<T>> inner,
                                    std::shared_ptr<std::promise<T>> promise) -> runtime::Task<void> {
            promise->set_value(co_await std::move(*inner));
        }(work, done));
    });
    if (result.wait_for(korvix::testing::patient(limit)) != std::future_status::ready) std::abort();
    return result.get();
}

inline void runToCompletion(runtime::Executor& executor, runtime::Task<void> task,
                            std::chrono::milliseconds limit = korvix::testing::kBoundToCome) {
    runToCompletion(executor, [](runtime::Task<void> inner) -> runtime::Task<bool> {
        co_await std::move(inner);
        co_return true;
    }(std::move(task)), limit);
}

// A function run on the executor's thread, where the objects it reads live; its value.
template <class F>
auto runOn(runtime::Executor& executor, F function) {
    std::promise<decltype(function())> done;
    auto value = done.get_future();
    executor.post([&] { done.set_value(function()); });
    return value.get();
}

// Whether the condition came true before the deadline of what is bound to come.
inline bool eventually(const std::function<bool()>& condition) { return korvix::testing::wait_until(condition); }

}  // namespace korvix_app::testing
