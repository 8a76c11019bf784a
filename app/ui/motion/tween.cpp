/*
 * Runs one timed progress by posting a single delayed frame at a time, each frame posting the next
 * until the elapsed share reaches 1. What a frame needs lives in a shared state apart from the
 * tween; its owner pointer tells a late frame whether anyone still wants it. Letting go of a run
 * clears that pointer, so old frames end quietly while a new run gets a state of its own.
 */
#include "app/ui/motion/tween.h"

#include <algorithm>
#include <chrono>

#include "app/ui/motion/animation_driver.h"

namespace korvix_ui::motion {

struct Tween::State {
    theme::Theme::Animation animation;
    QEasingCurve easing;
    korvix_app::runtime::SteadyTime start;
    korvix_app::runtime::Executor* executor = nullptr;
    std::uint64_t generation = 0;  // the driver's when the executor was taken
    korvix_app::runtime::TimerId pending{};
    bool hasPending = false;
    Frame onFrame;
    Done onDone;
    Tween* owner = nullptr;  // none once stopped, finished, restarted or destroyed
};

Tween::~Tween() { stop(); }

void Tween::start(std::optional<theme::Theme::Animation> animation, Frame onFrame, Done onDone) {
    stop();
    if (!animation || animation->seconds <= 0 || AnimationDriver::finishImmediately()) {
        if (onFrame) onFrame(1.0);
        if (onDone) onDone();
        return;
    }
    auto state = std::make_shared<State>();
    state->animation = *animation;
    state->easing = animation->easing();
    state->start = AnimationDriver::clock().now();
    state->executor = &AnimationDriver::executor();
    state->generation = AnimationDriver::generation();
    state->onFrame = std::move(onFrame);
    state->onDone = std::move(onDone);
    state->owner = this;
    state_ = std::move(state);
    scheduleFrame();
}

void Tween::scheduleFrame() {
    std::weak_ptr<State> weak = state_;
    state_->hasPending = true;
    // Only a weak reference is captured, so a frame still waiting in the executor does not keep a
    // dropped run and its callbacks alive.
    state_->pending = state_->executor->postAfter(AnimationDriver::frameInterval, [weak] {
        auto state = weak.lock();
        if (!state || !state->owner) return;  // stopped, restarted or gone meanwhile
        // Cleared before the callback, so a stop from inside it does not cancel a timer that has
        // already fired.
        state->hasPending = false;
        const double elapsed =
            std::chrono::duration<double>(AnimationDriver::clock().now() - state->start).count();
        // With 0.25 seconds, 0.1 elapsed gives 0.4 for the curve; 0.3 gives 1.2, clamped to 1,
        // which skips the curve so the last frame is exactly 1.
        const double t = std::clamp(elapsed / state->animation.seconds, 0.0, 1.0);
        const double progress = t >= 1 ? 1.0 : state->easing.valueForProgress(t);
        // The frame may stop, restart or destroy the tween; `state` keeps the callbacks alive meanwhile.
        if (state->onFrame) state->onFrame(progress);
        Tween* owner = state->owner;
        if (!owner) return;
        if (t >= 1) {
            // The run is detached before its callback, which may therefore start this tween again
            // or destroy it: nothing touches the tween afterwards.
            Done done = std::move(state->onDone);
            state->owner = nullptr;
            owner->state_.reset();
            if (done) done();
            return;
        }
        owner->scheduleFrame();
    });
}

std::shared_ptr<Tween::State> Tween::release() {
    auto state = std::move(state_);
    if (!state) return nullptr;
    state->owner = nullptr;
    // A timer id counts only for the executor it came from; once the driver's generation has moved
    // on, the stored executor pointer is not used.
    if (state->hasPending && state->generation == AnimationDriver::generation())
        state->executor->cancel(state->pending);
    return state;
}

void Tween::stop() { release(); }

void Tween::finish() {
    // The local reference keeps both callbacks alive even if the first destroys the tween.
    const auto state = release();
    if (!state) return;
    if (state->onFrame) state->onFrame(1.0);
    if (state->onDone) state->onDone();
}

bool Tween::running() const { return state_ != nullptr; }

}  // namespace korvix_ui::motion
