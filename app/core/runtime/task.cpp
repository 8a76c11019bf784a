/*
 * Drives a spawned task from its first posted step to its end. start and the suspend functions
 * wrap a coroutine handle in a WakeUp: firing it leads to resume, which runs the frame to its next
 * suspension or its end, and dropping it unfired leads to cancel. Both ends destroy the frame,
 * leave the registry and schedule the waiters.
 */
#include "app/core/runtime/task.h"

#include "app/core/runtime/task_registry.h"

namespace korvix_app::runtime::detail {

WakeUp& WakeUp::operator=(WakeUp&& other) noexcept {
    if (this != &other) {
        // The wake-up replaced here is dropped unfired.
        WakeUp dropped(std::move(*this));
        root_ = std::move(other.root_);
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

WakeUp::~WakeUp() {
    if (root_) {
        auto root = std::move(root_);
        root->cancel();
    }
}

void WakeUp::resumeNow() {
    if (auto root = std::move(root_)) root->resume(handle_);
}

void WakeUp::schedule() {
    if (!root_) return;
    Executor& executor = root_->executor();
    // A std::function must be copyable, so the move-only WakeUp sits in a shared_ptr; if the
    // executor drops the job, the WakeUp's destructor cancels the task.
    executor.post([wake = std::make_shared<WakeUp>(std::move(*this))] { wake->resumeNow(); });
}

RootState::RootState(Executor& executor, std::coroutine_handle<> frame) : frame_(frame), executor_(executor) {
    executor_.tasks_->add(this);
}

RootState::~RootState() {
    unregister();
    destroyFrame();
}

void RootState::unregister() noexcept {
    if (registered_) executor_.tasks_->remove(this);
}

void RootState::start() {
    executor_.post([wake = std::make_shared<WakeUp>(shared_from_this(), frame_)] {
        wake->resumeNow();
    });
}

void RootState::resume(std::coroutine_handle<> handle) {
    // Once the task is done its frame is destroyed, so a late wake-up must not touch its handle.
    if (done() || phase_ == Phase::running) return;
    auto keep = shared_from_this();
    phase_ = Phase::running;
    detach_ = nullptr;
    handle.resume();
    // The handle may belong to an awaited child; only the end of the root's frame_ ends the task.
    if (frame_.done()) {
        collect();
        destroyFrame();
        phase_ = Phase::finished;
        unregister();
        wakeWaiters();
        return;
    }
    phase_ = Phase::suspended;
    if (cancelRequested_) cancel();
}

void RootState::cancel() {
    if (phase_ == Phase::running) {
        cancelRequested_ = true;
        return;
    }
    if (done()) return;
    auto keep = shared_from_this();
    // Set before the teardown below, so a cancel() reached again from the frame's destructors
    // returns at the done() check.
    phase_ = Phase::cancelled;
    unregister();
    if (auto detach = std::exchange(detach_, nullptr)) detach();
    destroyFrame();
    wakeWaiters();
}

void RootState::removeWaiter(const RootState* waiter) noexcept {
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
        if (it->root() == waiter) {
            // Without this, erasing the entry would cancel the waiter through ~WakeUp.
            it->disarm();
            waiters_.erase(it);
            return;
        }
    }
}

void RootState::destroyFrame() noexcept {
    if (frame_) std::exchange(frame_, {}).destroy();
}

void RootState::wakeWaiters() {
    auto waiters = std::exchange(waiters_, {});
    for (WakeUp& waiter : waiters) waiter.schedule();
}

void suspendFor(RootState& root, std::coroutine_handle<> handle, Duration delay) {
    auto wake = std::make_shared<WakeUp>(root.shared_from_this(), handle);
    Executor& executor = root.executor();
    const TimerId timer = executor.postAfter(delay, [wake] { wake->resumeNow(); });
    root.setDetach([&executor, timer] { executor.cancel(timer); });
}

void suspendUntilDone(RootState& target, RootState& root, std::coroutine_handle<> handle) {
    target.addWaiter(WakeUp(root.shared_from_this(), handle));
    root.setDetach([weak = std::weak_ptr<RootState>(target.shared_from_this()), waiter = &root] {
        if (auto awaited = weak.lock()) awaited->removeWaiter(waiter);
    });
}

}  // namespace korvix_app::runtime::detail
