#pragma once
// A small pool of worker threads for background work that systems poll.
//
// spawn() returns a Task handle; a system checks is_finished() or poll() each frame
// and never blocks. Dropping a Task before it started cancels it. The pool has at
// least three workers, so two tasks blocked on slow calls cannot starve a third.
// Destroying the pool drops the tasks not yet started (their wait() returns empty)
// and waits for the running ones, so a task must not block forever.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ecs {

namespace detail {

template <class T>
struct TaskState {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    bool cancelled = false;
    std::optional<Value> value;
    std::exception_ptr error;

    void finish(std::optional<Value> result, std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex);
            value = std::move(result);
            error = failure;
            done = true;
        }
        done_signal.notify_all();
    }
};

}  // namespace detail

template <class T>
class Task {
public:
    using Value = typename detail::TaskState<T>::Value;

    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}
    Task(Task&&) noexcept = default;
    // The task replaced is dropped, so it is cancelled as on destruction.
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Task() { cancel(); }

    bool is_finished() const {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    }

    // The result once the task has finished (once: it is moved out); rethrows what
    // the task threw. Empty while it runs, and for a task the pool dropped.
    std::optional<Value> poll() {
        std::lock_guard lock(state_->mutex);
        if (!state_->done) return std::nullopt;
        if (state_->error) std::rethrow_exception(std::exchange(state_->error, nullptr));
        return std::exchange(state_->value, std::nullopt);
    }

    // Blocks until the task has finished; for tests and shutdown, not for systems.
    std::optional<Value> wait() {
        {
            std::unique_lock lock(state_->mutex);
            state_->done_signal.wait(lock, [&] { return state_->done; });
        }
        return poll();
    }

private:
    void cancel() {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            state_->cancelled = true;
        }
    }

    std::shared_ptr<detail::TaskState<T>> state_;
};

// How many jobs a pool was given and how many have ended (run, cancelled or
// dropped). Equal counts that stay as they were tell another thread that no
// background work was waiting, ran or ended meanwhile.
struct TaskPoolActivity {
    std::atomic<std::uint64_t> given{0};
    std::atomic<std::uint64_t> ended{0};
};

class TaskPool {
public:
    static constexpr std::size_t min_workers = 3;

    explicit TaskPool(std::size_t workers = min_workers);
    ~TaskPool();
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    std::size_t worker_count() const { return workers_.size(); }
    // Shared, so a watcher may outlive the pool.
    std::shared_ptr<const TaskPoolActivity> activity() const { return activity_; }

    template <class F>
    auto spawn(F work) const -> Task<std::invoke_result_t<F&>> {
        using T = std::invoke_result_t<F&>;
        auto state = std::make_shared<detail::TaskState<T>>();
        Job job;
        // std::function needs a copyable target; the work itself may be move-only.
        job.run = [state, work = std::make_shared<F>(std::move(work))] {
            {
                std::lock_guard lock(state->mutex);
                if (state->cancelled) {
                    state->done = true;
                    return;
                }
            }
            try {
                if constexpr (std::is_void_v<T>) {
                    (*work)();
                    state->finish(std::monostate{}, nullptr);
                } else {
                    state->finish((*work)(), nullptr);
                }
            } catch (...) {
                state->finish(std::nullopt, std::current_exception());
            }
        };
        job.drop = [state] { state->finish(std::nullopt, nullptr); };
        enqueue(std::move(job));
        return Task<T>(std::move(state));
    }

private:
    struct Job {
        std::function<void()> run;
        std::function<void()> drop;  // when the pool shuts down before running it
    };
    void enqueue(Job job) const;
    void work_loop();

    mutable std::mutex mutex_;
    mutable std::condition_variable wake_;
    mutable std::deque<Job> jobs_;
    bool stopping_ = false;
    std::shared_ptr<TaskPoolActivity> activity_ = std::make_shared<TaskPoolActivity>();
    std::vector<std::thread> workers_;
};

}  // namespace ecs
