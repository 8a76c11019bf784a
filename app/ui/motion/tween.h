#pragma once
// One running animation: a progress from 0 to 1 along a theme curve, stepped
// frame by frame on the animation driver's executor and clock. The owner maps
// the progress onto whatever moves (an alpha, a rectangle); to turn back
// mid-way it starts again from the value it reached. Destroying or stopping
// the tween drops its pending frame, so a late frame never reaches a view
// that is gone.
//
//   fade_.start(reduced ? std::nullopt : std::optional(Theme::Motion::fade()),
//               [this, from](double p) { setWindowOpacity(from + (1 - from) * p); },
//               [this] { onShown(); });

#include <functional>
#include <memory>
#include <optional>

#include "app/ui/theme/theme.h"

namespace korvix_ui::motion {

class Tween {
public:
    using Frame = std::function<void(double progress)>;
    using Done = std::function<void()>;

    Tween() = default;
    ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Starts afresh along `animation` (stopping a running one without its
    // callbacks). With no animation, or when the driver finishes animations at
    // once, the last frame (1) and `onDone` run before this returns.
    void start(std::optional<theme::Theme::Animation> animation, Frame onFrame, Done onDone = {});
    // Ends now without further callbacks.
    void stop();
    // Jumps to the end: the last frame, then `onDone`.
    void finish();
    bool running() const;

private:
    struct State;
    void scheduleFrame();
    // Lets go of the running state, its pending frame cancelled; none when idle.
    std::shared_ptr<State> release();
    std::shared_ptr<State> state_;
};

}  // namespace korvix_ui::motion
