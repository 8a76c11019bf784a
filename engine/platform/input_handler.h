#pragma once
// The input tap: one active event tap at the head of the HID event stream. Its
// callback turns pointer, key, scroll-wheel and trackpad events into Events, and
// consumes the ones the engine acts on (bound keys, window drags, modifier
// scrolls, recognised swipes) so the focused application never sees them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/core/passthrough_keys.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/input_gates.h"
#include "engine/platform/input_settings.h"
#include "engine/platform/macos/ports.h"
#include "engine/platform/window_drag.h"

namespace korvix_engine::platform {

// What the tap watchdog found and did, in this order.
enum class TapHealth : std::uint8_t { Healthy, Reenabled, Rebuilt, Failed };
std::string_view to_string(TapHealth health);

// Which way a window step went, for the same-direction debounce.
enum class StepDirection : std::uint8_t { West, East };

class InputHandler {
public:
    // `gates` and `passthrough` default to the engine's process-wide ones.
    InputHandler(EventSender sender, config::Config config, macos::Ports& ports);
    InputHandler(EventSender sender, config::Config config, macos::Ports& ports, InputGates& gates,
                 core::PassthroughKeysCell& passthrough);
    // Its address is the tap's user data: it never moves while the tap exists.
    InputHandler(const InputHandler&) = delete;
    InputHandler& operator=(const InputHandler&) = delete;
    ~InputHandler();

    // Creates the tap and adds its source to the main run loop; a tap stored
    // before is removed first.
    EngineStatus install_tap();
    // remove_tap, then install_tap.
    TapHealth rebuild_tap();
    void remove_tap();
    std::optional<macos::TapRef> tap() const { return tap_; }

    // The main loop's watchdog: a valid, enabled tap is healthy; a disabled one is
    // enabled again; one that stays disabled, an invalid port or no tap is rebuilt.
    TapHealth repair_tap();

    // The tap callback's body; true when the event passes on to the application.
    bool handle_tap_event(std::uint32_t type, const macos::CgEvent& event);

private:
    enum class SnapAnswer : std::uint8_t { Consume, Pass, Unhandled };
    enum class SnapAxis : std::uint8_t { Idle, Horizontal, Vertical };
    struct LastStep {
        macos::Instant at;
        StepDirection direction;
    };

    static const macos::CgEvent* on_tap_event(std::uint32_t type, const macos::CgEvent& event,
                                              void* user);

    bool handle_mouse(MouseInput input, std::uint32_t type, const macos::CgEvent& event,
                      const InputSettings& settings);
    bool handle_key_down(const macos::CgEvent& event);
    bool handle_scroll(const macos::CgEvent& event, const InputSettings& settings);
    bool handle_swipe(const macos::CgEvent& event, const InputSettings& settings);
    SnapAnswer handle_snap_scroll(const macos::CgEvent& event, bool may_begin);
    void step_window(double value, bool momentum, const InputSettings& settings);

    // The window under a press, asked at the press; none when the window server fails.
    std::optional<events::PressedWindow> pressed_window(macos::Point point);
    // Pointer and drag events: a failed send stops the handler for good.
    bool send_pointer_event(Event event);
    // Key, scroll and gesture events: a failed send is not retried.
    void send(Event event);
    bool snap_idle() const { return !snap_pending_ && snap_axis_ == SnapAxis::Idle; }
    void reset_snap() {
        snap_pending_ = false;
        snap_axis_ = SnapAxis::Idle;
    }
    void choose_snap_axis(double x, double y);
    bool paused() const;

    std::optional<EventSender> sender_;
    std::optional<LastStep> last_step_;
    std::optional<std::vector<macos::Touch>> prev_touches_;
    std::optional<macos::Instant> last_swipe_;
    std::optional<macos::Instant> last_scroll_event_;
    std::optional<macos::Instant> momentum_until_;
    bool snap_pending_ = false;
    SnapAxis snap_axis_ = SnapAxis::Idle;
    config::Config config_;
    std::optional<macos::TapRef> tap_;
    std::optional<macos::RunLoopSourceRef> run_loop_source_;
    DragState drag_state_ = DragState::None;

    macos::Ports& ports_;
    InputGates& gates_;
    core::PassthroughKeysCell& passthrough_;
};

}  // namespace korvix_engine::platform
