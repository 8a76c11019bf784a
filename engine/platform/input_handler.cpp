/*
 * Turns raw input from an event tap into engine events and decides whether the application still
 * gets each one: true passes it on, false swallows it. The tap carries this object's address;
 * on_tap_event casts it back and handle_tap_event sorts by type into mouse, key, scroll and swipe
 * handling. Drag, step, snap and swipe state is kept between events, so the order of arrival
 * matters. Settings are read from a configuration snapshot for each event. Once a pointer event
 * cannot be sent, the sender is dropped and later input passes untouched.
 */
#include "engine/platform/input_handler.h"

#include <cmath>
#include <cstdlib>

#include "base/spdlog.h"
#include "engine/platform/input_modifiers.h"
#include "engine/platform/keybinding_lookup.h"
#include "engine/platform/window_under_point.h"

namespace korvix_engine::platform {

namespace type = macos::event_type;
namespace field = macos::event_field;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view kInstallTap = "korvix_engine::platform::InputHandler::install_tap";
constexpr std::string_view kHandleSwipe = "korvix_engine::platform::InputHandler::handle_swipe";

constexpr auto kSwipeMomentumWindow = 1200ms;
constexpr auto kStepDebounce = 180ms;
constexpr auto kSnapIdleReset = 1s;
constexpr auto kSnapMomentumWindow = 2500ms;
// Scroll deltas of this size or smaller, in either direction, count as no movement.
constexpr double kScrollThreshold = 0.001;
constexpr double kSwipeThreshold = 1e-6;
constexpr double kSwipeGain = 3.0;

// Scroll phases (field 99).
constexpr std::int64_t kPhaseBegan = 1;
constexpr std::int64_t kPhaseChanged = 2;
constexpr std::int64_t kPhaseEnded = 4;
constexpr std::int64_t kPhaseCancelled = 8;
constexpr std::int64_t kPhaseMayBegin = 128;
constexpr std::int64_t kMomentumEnd = 3;

// Gesture phases of the AppKit event.
constexpr std::uint32_t kGestureEnded = 8;
constexpr std::uint32_t kGestureCancelled = 16;
constexpr std::uint32_t kGestureEventType = 29;

constexpr std::uint64_t kFnAloneFlags = 0x800100;

// The phase an event names: exactly one known bit and nothing else.
std::optional<std::int64_t> scroll_phase(std::int64_t bits) {
    // Compares whole values instead of testing bits: 2 is the changed phase, but 6 (changed and
    // ended together) gives no phase, and so does 0.
    for (const std::int64_t phase :
         {kPhaseBegan, kPhaseChanged, kPhaseEnded, kPhaseCancelled, kPhaseMayBegin}) {
        if (bits == phase) return phase;
    }
    return std::nullopt;
}

bool is_press(std::uint32_t event_type) {
    return event_type == type::left_mouse_down || event_type == type::right_mouse_down;
}

// Any type not listed becomes a drag, so callers must pass mouse events only; handle_mouse does,
// as it runs only for types mouse_input knows. The pressed window is used for presses alone.
Event pointer_event(std::uint32_t event_type, macos::Point point, Modifiers modifiers,
                    std::optional<events::PressedWindow> pressed) {
    switch (event_type) {
        case type::left_mouse_down:
        case type::right_mouse_down: return events::MouseDown{point, modifiers, pressed};
        case type::left_mouse_up:
        case type::right_mouse_up: return events::MouseUp{point, modifiers};
        case type::mouse_moved: return events::MouseMoved{point, modifiers};
        default: return events::MouseDragged{point, modifiers};
    }
}

}  // namespace

std::string_view to_string(TapHealth health) {
    switch (health) {
        case TapHealth::Healthy: return "Healthy";
        case TapHealth::Reenabled: return "Reenabled";
        case TapHealth::Rebuilt: return "Rebuilt";
        case TapHealth::Failed: return "Failed";
    }
    return "?";
}

// Uses the process-wide gates and passthrough keys; the other constructor takes them from its
// caller. Neither creates a tap, so no input arrives until install_tap.
InputHandler::InputHandler(EventSender sender, config::Config config, macos::Ports& ports)
    : InputHandler(std::move(sender), std::move(config), ports, input_gates(),
                   core::passthrough_keys()) {}

InputHandler::InputHandler(EventSender sender, config::Config config, macos::Ports& ports,
                           InputGates& gates, core::PassthroughKeysCell& passthrough)
    : sender_(std::move(sender)),
      config_(std::move(config)),
      ports_(ports),
      gates_(gates),
      passthrough_(passthrough) {}

// The tap holds a raw pointer to this object, so it has to be gone before the members are.
InputHandler::~InputHandler() {
    spdlog::info("Unregistering event_handler");
    remove_tap();
}

// Replaces any tap already there. The members are set only once both tap and run loop source
// exist, so after a failure there is no tap and the call can simply be repeated. The handler must
// stay at its address while the tap lives, because `this` is the callback's user pointer.
EngineStatus InputHandler::install_tap() {
    remove_tap();
    auto& taps = ports_.input_tap();
    const auto tap = taps.tap_create(macos::TapLocation::Hid, macos::TapPlacement::HeadInsert,
                                     macos::TapOptions::Default, macos::engine_tap_mask,
                                     &InputHandler::on_tap_event, this);
    if (!tap)
        return korvix::fail(EngineError::permission_denied(
            std::string(kInstallTap) + ": Can not create EventTap."));
    const auto source = taps.create_run_loop_source(*tap);
    if (!source) {
        // The tap is not in tap_ yet, so remove_tap would not find it; it has to be given back
        // here.
        taps.port_invalidate(*tap);
        taps.tap_release(*tap);
        return korvix::fail(EngineError::permission_denied(
            std::string(kInstallTap) + ": Unable to create run loop source"));
    }
    ports_.run_loop().add_source(*source, macos::RunLoopMode::Common);
    tap_ = tap;
    run_loop_source_ = source;
    return {};
}

// After a failure tap_ is empty, which makes the next repair_tap try a rebuild again.
TapHealth InputHandler::rebuild_tap() {
    remove_tap();
    const auto installed = install_tap();
    if (!installed) {
        spdlog::error("unable to rebuild event tap: {}", installed.error().display());
        return TapHealth::Failed;
    }
    spdlog::warn("event tap was unusable, rebuilt it");
    return TapHealth::Rebuilt;
}

// Does nothing when no tap is installed, so it can be called repeatedly. The source leaves the run
// loop first, so that the loop no longer serves a port about to be invalidated and released.
void InputHandler::remove_tap() {
    if (run_loop_source_) {
        ports_.run_loop().remove_source(*run_loop_source_, macos::RunLoopMode::Common);
        run_loop_source_.reset();
    }
    if (tap_) {
        auto& taps = ports_.input_tap();
        // A port that has already become invalid is not disabled or invalidated again, but still
        // has to be released.
        if (taps.port_is_valid(*tap_)) {
            taps.tap_enable(*tap_, false);
            taps.port_invalidate(*tap_);
        }
        taps.tap_release(*tap_);
        tap_.reset();
    }
}

// Tries the cheapest remedy first: a missing tap or invalid port needs a rebuild, while a valid
// but disabled tap is switched on again. The state is read back afterwards because enabling may
// not take effect; if it did not, the tap is rebuilt too.
TapHealth InputHandler::repair_tap() {
    auto& taps = ports_.input_tap();
    if (!tap_ || !taps.port_is_valid(*tap_)) return rebuild_tap();
    if (taps.tap_is_enabled(*tap_)) return TapHealth::Healthy;
    taps.tap_enable(*tap_, true);
    if (taps.tap_is_enabled(*tap_)) {
        spdlog::warn("event tap was disabled, re-enabled it");
        return TapHealth::Reenabled;
    }
    return rebuild_tap();
}

const macos::CgEvent* InputHandler::on_tap_event(std::uint32_t event_type,
                                                 const macos::CgEvent& event, void* user) {
    if (!user) {
        spdlog::error("Zero passed to Event Handler.");
        return &event;
    }
    auto* handler = static_cast<InputHandler*>(user);
    // Returning the event lets it travel on; a null pointer removes it from the stream.
    return handler->handle_tap_event(event_type, event) ? &event : nullptr;
}

bool InputHandler::paused() const { return gates_.management_paused.load(std::memory_order_acquire); }

bool InputHandler::handle_tap_event(std::uint32_t event_type, const macos::CgEvent& event) {
    // These two types are notices about the tap itself, not input. They come before the sender
    // check, so the tap is switched on again even after the sender has been dropped.
    if (event_type == type::tap_disabled_by_timeout || event_type == type::tap_disabled_by_user_input) {
        spdlog::warn("Tap Disabled, re-enabling");
        if (tap_) ports_.input_tap().tap_enable(*tap_, true);
        return true;
    }
    if (!sender_) return true;
    if (event.flags == kFnAloneFlags) spdlog::debug("event flags {:x}", event.flags);

    const auto snapshot = config_.snapshot();
    const InputSettings settings = input_settings(*snapshot);
    if (const auto mouse = mouse_input(event_type)) return handle_mouse(*mouse, event_type, event, settings);
    if (event_type == type::key_down) return handle_key_down(event);
    if (event_type == type::scroll_wheel) return handle_scroll(event, settings);
    // What remains after mouse, key and scroll types is treated as a possible gesture;
    // handle_swipe checks the converted event's type itself.
    return handle_swipe(event, settings);
}

// Dropping the sender on failure makes handle_tap_event pass everything from then on. Code running
// after a false result must not use sender_ again.
bool InputHandler::send_pointer_event(Event event) {
    const auto sent = sender_->send(std::move(event));
    if (sent) return true;
    spdlog::error("error sending event: {}", sent.error().display());
    sender_.reset();
    return false;
}

// A failure is only logged and sender_ stays, so callers may send several events in a row without
// checking.
void InputHandler::send(Event event) {
    const auto sent = sender_->send(std::move(event));
    if (!sent) spdlog::debug("input event not sent: {}", sent.error().display());
}

bool InputHandler::handle_mouse(MouseInput input, std::uint32_t event_type,
                                const macos::CgEvent& event, const InputSettings& settings) {
    // While paused the modifier counts as not held, whatever the keyboard says.
    const bool held = !paused() && settings.drag_modifier &&
                      modifier_held(*settings.drag_modifier, event.flags);
    const DragStep step = step_window_drag(drag_state_, input, held);
    drag_state_ = step.next;
    // A drag the engine was not told about must not swallow the user's click.
    if (step.drag &&
        !send_pointer_event(events::WindowDrag{*step.drag, step.drag_button, event.location}))
        return true;
    // An ordinary event reaches the application even if the engine could not be told, hence the
    // ignored result. The window lookup is made for presses only, which spares moves and drags a
    // window server query.
    if (step.ordinary) {
        const auto pressed = is_press(event_type) ? pressed_window(event.location) : std::nullopt;
        send_pointer_event(pointer_event(event_type, event.location, modifiers_from_flags(event.flags), pressed));
        return true;
    }
    return !step.consumed;
}

// Has three answers: no value when the lookup failed, an empty PressedWindow when no window lies
// under the point, and otherwise the window with its origin. The origin is the screen point minus
// the point within the window: a press at (500, 300) that is (20, 10) inside gives (480, 290).
std::optional<events::PressedWindow> InputHandler::pressed_window(macos::Point point) {
    auto& window_server = ports_.window_server();
    const auto found = window_under_point(window_server, window_server.main_connection_id(), point);
    if (found.status != macos::cg_error::success) return std::nullopt;
    if (found.window_id == 0) return events::PressedWindow{};
    return events::PressedWindow{found.window_id,
                                 {point.x - found.local_point.x, point.y - found.local_point.y}};
}

// Swallows the key only when a bound command was actually queued. Every earlier exit, and a failed
// send, leaves the key to the application.
bool InputHandler::handle_key_down(const macos::CgEvent& event) {
    const std::int64_t code = event.integer_field(field::keycode);
    if (code < 0 || code > 255) return true;
    const auto key = static_cast<config::KeyCode>(code);
    // Korvix records a shortcut: the chord pressed is the one it records.
    if (gates_.keys_to_menu_bar_app()) return true;
    const Modifiers pressed = modifiers_from_flags(event.flags);
    // Checked before the bindings, so a passthrough key reaches the application even if a command
    // is bound to it.
    if (core::is_passthrough(*passthrough_.load(), key, pressed)) return true;

    const auto command = find_bound_command(config_.snapshot()->bindings, key, pressed);
    if (!command) return true;
    // The pause toggle still works while paused, as otherwise no key could resume management.
    if (paused() && !command->is<types::Command::TogglePause>()) return true;
    const auto sent = sender_->send(events::Command{*command});
    if (!sent) {
        spdlog::error("Error sending command: {}", sent.error().display());
        return true;
    }
    return false;
}

bool InputHandler::handle_scroll(const macos::CgEvent& event, const InputSettings& settings) {
    if (paused() || !gates_.modifier_scroll_enabled.load(std::memory_order_acquire)) return true;
    const auto now = ports_.clock().now();
    const bool momentum = event.integer_field(field::scroll_momentum_phase) != 0;
    // Momentum following a swipe would scroll the application after the fingers have lifted, so it
    // is swallowed: 1100 ms after the last swipe event it is dropped, at 1300 ms it is handled
    // normally.
    if (momentum && last_swipe_ && now - *last_swipe_ < kSwipeMomentumWindow) return false;

    const bool scroll_held = modifier_held(settings.scroll_modifier, event.flags);
    const bool vertical_held = settings.vertical_scroll_modifier &&
                               modifier_held(*settings.vertical_scroll_modifier, event.flags);
    const double x = event.double_field(field::scroll_delta_axis2);
    const double y = event.double_field(field::scroll_delta_axis1);
    const bool moved = std::fabs(x) > kScrollThreshold || std::fabs(y) > kScrollThreshold;

    if (settings.snap) {
        // A snap gesture under way keeps its events even if the modifier has been released
        // meanwhile, so this comes before the modifier check.
        if (!snap_idle()) {
            const SnapAnswer answer = handle_snap_scroll(event, true);
            if (answer != SnapAnswer::Unhandled) return answer == SnapAnswer::Pass;
        }
        // Without a modifier no gesture may begin, but momentum left from a finished one must
        // still be swallowed.
        if (!scroll_held && !vertical_held)
            return handle_snap_scroll(event, false) != SnapAnswer::Consume;
    } else if (!scroll_held && !vertical_held) {
        return true;
    }

    if (vertical_held && std::fabs(y) > kScrollThreshold) {
        send(events::VerticalScrollTick{y});
        return false;
    }
    // Horizontal movement wins whenever it exceeds the threshold, even if smaller: x 0.5 with y -3
    // gives 0.5.
    const double value = std::fabs(x) > kScrollThreshold ? x : y;
    if (settings.snap) {
        // Continuous scrolling drives the snap gesture, while a wheel with separate notches steps
        // from window to window. A continuous event with neither phase nor momentum is left
        // unhandled and continues with the plain handling below.
        if (event.integer_field(field::scroll_is_continuous) != 0) {
            const SnapAnswer answer = handle_snap_scroll(event, true);
            if (answer != SnapAnswer::Unhandled) return answer == SnapAnswer::Pass;
        } else if (moved) {
            step_window(value, momentum, settings);
            return false;
        }
    }
    if (!moved) return true;
    if (settings.window_step)
        step_window(value, momentum, settings);
    else
        send(events::Scroll{value});
    return false;
}

// Momentum makes no step, though the caller swallows it all the same. Positive values go east,
// negative ones west, and `reversed` swaps them.
void InputHandler::step_window(double value, bool momentum, const InputSettings& settings) {
    if (momentum) return;
    StepDirection direction = value > 0 ? StepDirection::East : StepDirection::West;
    if (settings.reversed)
        direction = direction == StepDirection::East ? StepDirection::West : StepDirection::East;
    const auto now = ports_.clock().now();
    // Only repeats in the same direction are held back, and a dropped one does not restart the
    // time: east at 0, 100 and 200 ms steps at 0 and 200, while west at 100 ms would step at once.
    if (last_step_ && last_step_->direction == direction && now - last_step_->at < kStepDebounce) return;
    last_step_ = LastStep{now, direction};
    const types::Direction focus =
        direction == StepDirection::East ? types::Direction::east() : types::Direction::west();
    send(events::Command{types::Command::Window{types::Operation::Focus{focus}}});
}

// The larger movement fixes the axis for the rest of the gesture: (2, -5) is vertical, and a tie
// such as (3, -3) is horizontal.
void InputHandler::choose_snap_axis(double x, double y) {
    snap_axis_ = std::fabs(y) > std::fabs(x) ? SnapAxis::Vertical : SnapAxis::Horizontal;
    snap_pending_ = false;
}

// Runs one touchpad gesture: the began phase sends TouchpadDown, the first movement picks the
// axis, later movement along it is sent as PixelScroll, and the end sends TouchpadUp. Unhandled
// means the caller should treat the event as ordinary scrolling; Pass and Consume settle it.
// may_begin matters only when no gesture is under way.
InputHandler::SnapAnswer InputHandler::handle_snap_scroll(const macos::CgEvent& event, bool may_begin) {
    if (event.integer_field(field::scroll_is_continuous) == 0) return SnapAnswer::Unhandled;
    const auto phase = scroll_phase(event.integer_field(field::scroll_phase));
    const std::int64_t momentum = event.integer_field(field::scroll_momentum_phase);
    if (!phase && momentum == 0 && snap_idle()) return SnapAnswer::Unhandled;

    const auto now = ports_.clock().now();
    // A gesture silent for more than a second counts as over, so a missed end phase cannot keep it
    // open.
    if (!snap_idle() && last_scroll_event_ && now - *last_scroll_event_ > kSnapIdleReset) reset_snap();

    if (momentum != 0) {
        // Momentum belongs to the gesture for 2.5 seconds after its end: with an end at 10.0 s, an
        // event at 11.0 s is swallowed and one at 13.0 s passes.
        const SnapAnswer answer =
            momentum_until_ && now < *momentum_until_ ? SnapAnswer::Consume : SnapAnswer::Pass;
        // The answer is already fixed, so the closing momentum event is treated like those before
        // it; only later momentum finds the window shut.
        if (momentum == kMomentumEnd) momentum_until_.reset();
        return answer;
    }

    last_scroll_event_ = now;
    const double x = event.double_field(field::scroll_point_delta_axis2);
    const double y = event.double_field(field::scroll_point_delta_axis1);
    if (snap_idle()) {
        // A scroll already in progress when the modifier goes down is not taken over midway; the
        // application keeps it until a new one begins.
        if (phase != kPhaseBegan || !may_begin) return SnapAnswer::Pass;
        snap_pending_ = true;
        momentum_until_.reset();
        send(events::TouchpadDown{});
        if (x != 0 || y != 0) {
            choose_snap_axis(x, y);
            send(events::PixelScroll{snap_axis_ == SnapAxis::Vertical ? y : x});
        }
        return SnapAnswer::Consume;
    }

    // The began event may carry no movement, in which case the axis is still open and the first
    // event that moves decides it.
    if (snap_pending_ && (x != 0 || y != 0)) choose_snap_axis(x, y);
    if (snap_axis_ == SnapAxis::Horizontal && x != 0) send(events::PixelScroll{x});
    if (snap_axis_ == SnapAxis::Vertical && y != 0) send(events::PixelScroll{y});
    // The final movement has been sent above, so TouchpadUp comes last.
    if (phase == kPhaseEnded || phase == kPhaseCancelled) {
        reset_snap();
        momentum_until_ = now + kSnapMomentumWindow;
        send(events::TouchpadUp{});
    }
    return SnapAnswer::Consume;
}

bool InputHandler::handle_swipe(const macos::CgEvent& event, const InputSettings& settings) {
    if (paused() || !settings.gesture_fingers) return true;
    const auto gesture = ports_.input_tap().convert_to_gesture(event);
    if (!gesture) {
        spdlog::error("{}: Unable to convert CGEvent to NSEvent", kHandleSwipe);
        return true;
    }
    if (gesture->type != kGestureEventType) return true;
    // Tested as bits, and before the finger count, because the number of touches may have changed
    // by the time the gesture ends.
    if (gesture->phase & (kGestureEnded | kGestureCancelled)) {
        send(events::TouchpadUp{});
        return true;
    }
    const auto& touches = gesture->touches;
    if (touches.size() != *settings.gesture_fingers) return true;

    for (const auto& touch : touches) {
        // A finger just put down restarts the measurement: these touches become the baseline, so
        // no jump is computed against older ones.
        if (touch.began) {
            send(events::TouchpadDown{});
            prev_touches_ = touches;
            return false;
        }
    }
    // With no baseline there is nothing to measure against, so this event only provides one.
    if (!prev_touches_) {
        prev_touches_ = touches;
        return false;
    }

    double sum_x = 0;
    double sum_y = 0;
    std::uint32_t pairs = 0;
    for (const auto& current : touches) {
        for (const auto& previous : *prev_touches_) {
            // Touches are matched by identity, not position in the list, and a finger present in
            // just one of the two sets adds nothing.
            if (previous.identity != current.identity) continue;
            // Previous minus current: a finger going from x 0.50 to 0.40 adds +0.10.
            sum_x += previous.x - current.x;
            sum_y += previous.y - current.y;
            ++pairs;
            break;
        }
    }
    if (pairs > 0) {
        // Averages over the matched fingers before applying the gain: three fingers adding up to
        // 0.30 give 3.0 * 0.30 / 3 = 0.30. The check on pairs above prevents a division by zero.
        const double dx = kSwipeGain * sum_x / pairs;
        const double dy = kSwipeGain * sum_y / pairs;
        if (std::fabs(dx) >= kSwipeThreshold || std::fabs(dy) >= kSwipeThreshold) {
            // The larger component decides and a tie counts as horizontal; vertical movement goes
            // to the application when vertical gestures are off.
            if (std::fabs(dx) >= std::fabs(dy)) {
                send(events::Swipe{dx, pairs});
            } else if (settings.vertical_gestures) {
                send(events::VerticalSwipe{dy, pairs});
            } else {
                return true;
            }
            // Starts the period in which handle_scroll swallows momentum.
            last_swipe_ = ports_.clock().now();
        }
    }
    // Moves the baseline on, so the next event measures only the movement since this one.
    prev_touches_ = touches;
    return false;
}

}  // namespace korvix_engine::platform
