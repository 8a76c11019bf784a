#pragma once
// Blocking calls (a socket exchange, a tool run) on threads of their own, so a
// task waits for them without holding its executor; the result comes back to
// the task on its executor. Calls may overlap. Destroying the object waits for
// the threads still running, which all end within their own time-outs.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/core/runtime/task.h"

namespace korvix_app::engine_link {

class BackgroundCalls {
public:
    BackgroundCalls() = default;
    ~BackgroundCalls();
    BackgroundCalls(const BackgroundCalls&) = delete;
    BackgroundCalls& operator=(const BackgroundCalls&) = delete;

    template <class T>
    runtime::Task<T> run(std::function<T()> work) {
        runtime::Executor& executor = co_await runtime::currentExecutor();
        runtime::Completion<T> completion;
        auto future = completion.future();
        start([work = std::move(work), completion = std::move(completion), &executor]() mutable {
            T value = work();
            // The completion moves on to the executor: no copy stays on this thread.
            executor.post([completion = std::move(completion), value = std::move(value)]() mutable {
                completion.complete(std::move(value));
            });
        });
        co_return co_await future;
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void start(std::function<void()> body);

    std::mutex mutex_;
    std::vector<Worker> workers_;
};

}  // namespace korvix_app::engine_link
