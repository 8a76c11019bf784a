#pragma once
// Coroutine tasks bound to an executor, so a sequential algorithm (wait, ask,
// retry, give up) keeps its shape:
//
//   Task<int> countDown(int n) {
//       while (n > 0) { co_await sleepFor(seconds(1)); --n; }
//       co_return n;
//   }
//   TaskHandle<int> h = spawn(executor, countDown(3));   // starts on the next turn
//   h.cancel();                                          // or let it run
//
// - A Task is lazy: it runs when spawned (a root task with a handle) or when
//   another task awaits it (`co_await child()` runs the child inline, on the
//   same executor, under the same cancellation).
// - Every resumption happens on the root's executor; nothing blocks a thread.
// - Cancelling a suspended task destroys its frame at the suspension point:
//   locals are destroyed (RAII guards undo what they must), the task never
//   resumes, and whoever awaits its handle gets "no value". A task that cancels
//   itself while running stops at its next suspension.
// - What a task waits for is registered as a wake-up; a wake-up dropped without
//   firing (an executor torn down, a Completion abandoned) cancels the task,
//   since what it waited for can never come.
// - Tasks hold their owner weakly and check its epochs after every suspension
//   (see epoch_guard.h).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"

namespace korvix_app::runtime {

template <class T = void>
class Task;
template <class T = void>
class TaskHandle;

// What awaiting another task gives: its value, or nothing when it was cancelled
// (for a task without a value: whether it finished).
template <class T>
using Outcome = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

namespace detail {

class RootState;

// A registered resumption of a suspended task. Firing it resumes the task; a
// wake-up destroyed unfired cancels the task.
class WakeUp {
public:
    WakeUp(std::shared_ptr<RootState> root, std::coroutine_handle<> handle) noexcept
        : root_(std::move(root)), handle_(handle) {}
    WakeUp(WakeUp&& other) noexcept
        : root_(std::move(other.root_)), handle_(std::exchange(other.handle_, {})) {}
    WakeUp& operator=(WakeUp&& other) noexcept;
    WakeUp(const WakeUp&) = delete;
    WakeUp& operator=(const WakeUp&) = delete;
    ~WakeUp();

    // Resumes the task now; call on its executor's thread.
    void resumeNow();
    // Posts the resumption to the task's executor.
    void schedule();
    // Forgets the task without resuming or cancelling it.
    void disarm() noexcept { root_.reset(); }
    const RootState* root() const noexcept { return root_.get(); }

private:
    std::shared_ptr<RootState> root_;
    std::coroutine_handle<> handle_;
};

// The state of one spawned task: its frame, its executor, its phase and the
// tasks waiting for it. Lives as long as a handle, a wake-up or a waiter holds it.
class RootState : public std::enable_shared_from_this<RootState> {
public:
    enum class Phase : std::uint8_t { created, running, suspended, finished, cancelled };

    // Registers with the executor until it ends, so an executor that goes
    // first can cancel it.
    RootState(Executor& executor, std::coroutine_handle<> frame);
    virtual ~RootState();
    RootState(const RootState&) = delete;
    RootState& operator=(const RootState&) = delete;

    Executor& executor() const noexcept { return executor_; }
    Phase phase() const noexcept { return phase_; }
    bool done() const noexcept { return phase_ == Phase::finished || phase_ == Phase::cancelled; }

    // Posts the first step.
    void start();
    // Resumes the frame (the root or the innermost awaiting child).
    void resume(std::coroutine_handle<> handle);
    void cancel();
    // While suspended: how to take back the registration that would wake it.
    void setDetach(std::function<void()> detach) { detach_ = std::move(detach); }
    void addWaiter(WakeUp waiter) { waiters_.push_back(std::move(waiter)); }
    void removeWaiter(const RootState* waiter) noexcept;

protected:
    // Takes the value out of the finished frame before it is destroyed.
    virtual void collect() noexcept {}
    std::coroutine_handle<> frame_;

private:
    friend class TaskRegistry;

    void destroyFrame() noexcept;
    void wakeWaiters();
    // Leaves the executor's registry: the task has ended.
    void unregister() noexcept;

    Executor& executor_;
    Phase phase_ = Phase::created;
    bool cancelRequested_ = false;
    std::function<void()> detach_;
    std::vector<WakeUp> waiters_;
    bool registered_ = false;  // in the executor's registry; guarded by it
};

// Suspends the task of `handle` for `delay` on its executor.
void suspendFor(RootState& root, std::coroutine_handle<> handle, Duration delay);
// Suspends the task of `handle` until `target` is done.
void suspendUntilDone(RootState& target, RootState& root, std::coroutine_handle<> handle);

struct PromiseBase {
    RootState* root = nullptr;
    std::coroutine_handle<> continuation;

    std::suspend_always initial_suspend() const noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) const noexcept {
            auto next = self.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() const noexcept { return {}; }
    // Failures are values here; an exception escaping a task is a bug.
    [[noreturn]] void unhandled_exception() const noexcept { std::terminate(); }
};

template <class T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <class U>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() const noexcept {}
};

template <class T>
class TypedRoot final : public RootState {
public:
    using Handle = std::coroutine_handle<Promise<T>>;
    TypedRoot(Executor& executor, Handle frame) : RootState(executor, frame) {
        frame.promise().root = this;
    }
    Outcome<T> outcome() const {
        if constexpr (std::is_void_v<T>) {
            return phase() == Phase::finished;
        } else {
            return value_;
        }
    }
    const auto& value() const noexcept { return value_; }

protected:
    void collect() noexcept override {
        if constexpr (!std::is_void_v<T>) {
            value_ = std::move(Handle::from_address(frame_.address()).promise().value);
        }
    }

private:
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value_;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle handle) noexcept : handle_(handle) {}
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { reset(); }

    // Awaiters with member templates cannot be local classes.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().root = parent.promise().root;
            child.promise().continuation = parent;
            return child;
        }
        T await_resume() {
            if constexpr (!std::is_void_v<T>) return std::move(*child.promise().value);
        }
    };
    // Runs the task inside the awaiting one: same executor, same cancellation.
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

    // The frame, now owned by the caller (spawn).
    Handle release() noexcept { return std::exchange(handle_, {}); }

private:
    void reset() noexcept {
        if (handle_) std::exchange(handle_, {}).destroy();
    }
    Handle handle_;
};

template <class T>
Task<T> detail::Promise<T>::get_return_object() noexcept {
    return Task<T>(Task<T>::Handle::from_promise(*this));
}
inline Task<void> detail::Promise<void>::get_return_object() noexcept {
    return Task<void>(Task<void>::Handle::from_promise(*this));
}

// A spawned task. Copies share the task; dropping every handle does not stop it.
template <class T>
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<detail::TypedRoot<T>> root) : root_(std::move(root)) {}

    bool valid() const noexcept { return root_ != nullptr; }
    // Finished or cancelled.
    bool done() const noexcept { return root_ && root_->done(); }
    bool finished() const noexcept {
        return root_ && root_->phase() == detail::RootState::Phase::finished;
    }
    bool cancelled() const noexcept {
        return root_ && root_->phase() == detail::RootState::Phase::cancelled;
    }
    // Stops the task; nothing when it is done or there is none.
    void cancel() const {
        if (root_) root_->cancel();
    }
    // Its value once finished (tasks with a value only).
    const auto& result() const
        requires(!std::is_void_v<T>)
    {
        return root_->value();
    }

    struct Awaiter {
        std::shared_ptr<detail::TypedRoot<T>> target;
        bool await_ready() const noexcept { return target->done(); }
        template <class P>
        void await_suspend(std::coroutine_handle<P> self) {
            detail::suspendUntilDone(*target, *self.promise().root, self);
        }
        Outcome<T> await_resume() const { return target->outcome(); }
    };
    // Waits until the task is done; gives its Outcome.
    Awaiter operator co_await() const { return Awaiter{root_}; }

private:
    std::shared_ptr<detail::TypedRoot<T>> root_;
};

// Starts the task on the executor's next turn.
template <class T>
TaskHandle<T> spawn(Executor& executor, Task<T> task) {
    auto root = std::make_shared<detail::TypedRoot<T>>(executor, task.release());
    root->start();
    return TaskHandle<T>(std::move(root));
}

// Cancels the task in `slot` and puts `next` there: "starting one cancels the
// one held".
template <class T>
void replace(TaskHandle<T>& slot, TaskHandle<T> next) {
    slot.cancel();
    slot = std::move(next);
}

// `co_await sleepFor(d)`: resumes on the task's executor once `d` has passed.
struct SleepAwaiter {
    Duration delay;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> self) const {
        detail::suspendFor(*self.promise().root, self, delay);
    }
    void await_resume() const noexcept {}
};
inline SleepAwaiter sleepFor(Duration delay) { return SleepAwaiter{delay}; }

// `Executor& e = co_await currentExecutor();` (does not suspend).
struct CurrentExecutorAwaiter {
    Executor* executor = nullptr;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> self) noexcept {
        executor = &self.promise().root->executor();
        return false;
    }
    Executor& await_resume() const noexcept { return *executor; }
};
inline CurrentExecutorAwaiter currentExecutor() { return {}; }

template <class T>
class Future;

// A value that arrives from outside a task (a reply, a finished background
// job): the producer keeps the Completion and completes it; tasks await its
// Future. Complete it on the executor's thread (from another thread, post the
// completion). When every copy of the Completion is gone unfinished, the tasks
// waiting for its Future are cancelled: the value can never come.
template <class T>
class Completion {
public:
    struct State {
        std::optional<T> value;
        std::vector<std::pair<detail::WakeUp, std::optional<T>*>> waiters;
    };

    Completion() : state_(std::make_shared<State>()), producers_(std::make_shared<Producers>()) {
        producers_->state = state_;
    }

    // The first completion counts; false for a later one.
    bool complete(T value) {
        if (state_->value) return false;
        state_->value.emplace(std::move(value));
        auto waiters = std::exchange(state_->waiters, {});
        for (auto& [wake, slot] : waiters) {
            *slot = *state_->value;
            wake.schedule();
        }
        return true;
    }
    bool completed() const noexcept { return state_->value.has_value(); }
    Future<T> future() const { return Future<T>(state_); }

private:
    // Shared by the copies of one Completion; the last one gone abandons the value.
    struct Producers {
        std::shared_ptr<State> state;
        ~Producers() {
            // Dropping the wake-ups unfired cancels the waiting tasks.
            if (!state->value) {
                auto dropped = std::exchange(state->waiters, {});
            }
        }
    };
    std::shared_ptr<State> state_;
    std::shared_ptr<Producers> producers_;
};

// The waiting side of a Completion: `T v = co_await future;`.
template <class T>
class Future {
public:
    explicit Future(std::shared_ptr<typename Completion<T>::State> state) : state_(std::move(state)) {}
    bool ready() const noexcept { return state_->value.has_value(); }

    struct Awaiter {
        std::shared_ptr<typename Completion<T>::State> state;
        std::optional<T> slot;
        bool await_ready() {
            if (!state->value) return false;
            slot = *state->value;
            return true;
        }
        template <class P>
        void await_suspend(std::coroutine_handle<P> self) {
            detail::RootState& root = *self.promise().root;
            state->waiters.emplace_back(detail::WakeUp(root.shared_from_this(), self), &slot);
            root.setDetach([weak = std::weak_ptr(state), waiter = &root] {
                auto target = weak.lock();
                if (!target) return;
                auto& list = target->waiters;
                for (auto it = list.begin(); it != list.end(); ++it) {
                    if (it->first.root() == waiter) {
                        it->first.disarm();
                        list.erase(it);
                        return;
                    }
                }
            });
        }
        T await_resume() { return std::move(*slot); }
    };
    Awaiter operator co_await() const { return Awaiter{state_, std::nullopt}; }

private:
    std::shared_ptr<typename Completion<T>::State> state_;
};

// Runs `work` as a task of its own and waits at most `limit` for it; the work is
// cancelled when the time runs out, and also when the waiting task is cancelled.
template <class T>
Task<Outcome<T>> withTimeout(Task<T> work, Duration limit) {
    Executor& executor = co_await currentExecutor();
    TaskHandle<T> handle = spawn(executor, std::move(work));
    struct Cleanup {
        Executor& executor;
        TaskHandle<T> handle;
        TimerId timer;
        ~Cleanup() {
            executor.cancel(timer);
            handle.cancel();
        }
    } cleanup{executor, handle, executor.postAfter(limit, [handle] { handle.cancel(); })};
    co_return co_await handle;
}

}  // namespace korvix_app::runtime
