// The stream of input events. An injected event visits every enabled tap in
// order, one client at a time (the taps are SimInputTap's); a tap that consumes
// it ends its way, otherwise it reaches a hot key, the menu-bar application's
// own window under the pointer or its key window, or the front application.
// Events never overtake each other.

#include <algorithm>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

// A range check, which relies on the button, move and drag types being numbered without gaps.
// Scroll and key events fall outside it.
bool is_mouse(std::uint32_t type) {
    return type >= macos::event_type::left_mouse_down &&
           type <= macos::event_type::right_mouse_dragged;
}

}  // namespace

// The pointer leads into taps itself, so it must not be kept across an insertion or removal there.
SimDesktop::Impl::Tap* SimDesktop::Impl::find_tap(macos::TapRef ref) {
    auto it = std::find_if(taps.begin(), taps.end(), [&](const Tap& t) { return t.ref == ref; });
    return it == taps.end() ? nullptr : &*it;
}

// Bit n of the mask stands for event type n: a mask of 0x20 wants type 5 alone. Types from 64 up
// have no bit, and shifting a 64-bit mask that far would be undefined, so they are refused first.
bool SimDesktop::Impl::tap_wants(const Tap& tap, std::uint32_t type) const {
    return type < 64 && ((tap.mask >> type) & 1u);
}

// Moves the front event as far as it can go and stops once a tap has to answer. Whatever clears
// waiting_on must call this again, as tap_verdict and timeout_tap do, or the queue stands still.
// An event that no tap wants is finished within the same call.
void SimDesktop::Impl::pump_inputs() {
    while (!inputs.empty()) {
        PendingInput& input = inputs.front();
        if (input.waiting_on) return;
        bool sent = false;
        while (!input.remaining.empty() && !sent) {
            macos::TapRef ref = input.remaining.front();
            // Taken off the list before the checks, so a tap is offered the event at most once,
            // even when it is skipped.
            input.remaining.erase(input.remaining.begin());
            Tap* tap = find_tap(ref);
            // Checked now and not at injection, because a tap may have been released, disabled or
            // invalidated while the event waited.
            if (!tap || !tap->enabled || !tap->valid || !source_live(tap->source) ||
                !tap_wants(*tap, input.event.type))
                continue;
            push(tap->client,
                 TapEventRecord{tap->source, tap->callback, tap->ref, input.sequence, input.event});
            input.waiting_on = tap->ref;
            input.sent_at = clock.now();
            sent = true;
        }
        if (sent) return;
        // `input` refers to the queue's front, so its content is moved out before pop_front
        // destroys it.
        PendingInput done = std::move(input);
        inputs.pop_front();
        finish_input(std::move(done), false);
    }
}

// Moves a window by its title bar, as the window server does. A press picks the window, drags
// shift it and the release lets go; title_drag is 0 while no window is held.
void SimDesktop::Impl::follow_title_drag(const macos::CgEvent& event) {
    const macos::Point p = event.location;
    switch (event.type) {
        case macos::event_type::left_mouse_down:
            title_drag = 0;
            for (macos::WindowId id : z_order) {
                const SimWindow& w = windows.at(id);
                const macos::Rect& f = w.frame;
                if (!window_visible(w) || p.x < f.min_x() || p.x >= f.max_x() || p.y < f.min_y() ||
                    p.y >= f.max_y())
                    continue;
                if (p.y < f.min_y() + kTitleBarHeight && !w.full_screen) {
                    title_drag = id;
                    title_drag_from = p;
                }
                // The first visible window under the pointer ends the search even if its title bar
                // was missed, so a press in its body cannot grab a window behind it.
                break;
            }
            break;
        case macos::event_type::left_mouse_dragged:
            if (SimWindow* w = find_window(title_drag)) {
                macos::Rect frame = w->frame;
                // Each step adds the distance since the last one, which is why title_drag_from
                // moves along. With the origin at (100, 100) and a press at (150, 110), a drag to
                // (170, 115) gives the origin (120, 105).
                frame.origin = {frame.origin.x + p.x - title_drag_from.x, frame.origin.y + p.y - title_drag_from.y};
                title_drag_from = p;
                set_frame(*w, frame, true);
            }
            break;
        case macos::event_type::left_mouse_up: title_drag = 0; break;
        default: break;
    }
}

// Ends an event's way: the branches are tried in order and the first taker wins. A consumed event
// fails them all and is only logged.
void SimDesktop::Impl::finish_input(PendingInput input, bool consumed) {
    // delivered_to stays 0 if a tap consumed the event, or if a hot key, menu key or application
    // window took it.
    InputLogEntry entry{input.event, consumed, 0};
    if (!consumed && deliver_hot_key(input.event)) {
        // A registered hot key takes the press before the front application.
    } else if (!consumed && deliver_menu_key(input.event)) {
        // A key equivalent of the active application's menus.
    } else if (!consumed && deliver_to_app_windows(input.event)) {
        // The menu-bar application's own window under the pointer, or its key window, took it.
    } else if (!consumed) {
        follow_title_drag(input.event);
        entry.delivered_to = front_pid;
        // A click that reaches the desktop focuses the window under it, as on a Mac.
        if (input.event.type == macos::event_type::left_mouse_down ||
            input.event.type == macos::event_type::right_mouse_down) {
            for (macos::WindowId id : z_order) {
                SimWindow& w = windows.at(id);
                const macos::Rect& f = w.frame;
                macos::Point p = input.event.location;
                if (window_visible(w) && p.x >= f.min_x() && p.x < f.max_x() && p.y >= f.min_y() &&
                    p.y < f.max_y()) {
                    // The loop is left right after this, so z_order is not walked on once raise
                    // has been called.
                    raise(id);
                    activate(w.pid, id);
                    entry.delivered_to = w.pid;
                    break;
                }
            }
        }
    }
    input_log.push(std::move(entry));
}

void SimDesktop::inject(const macos::CgEvent& event) {
    std::lock_guard lock(mutex_);
    impl_->inject_locked(event);
}

// The caller must already hold mutex_, which is why press, release and move_pointer use this
// instead of inject.
void SimDesktop::Impl::inject_locked(const macos::CgEvent& event) {
    Impl& s = *this;
    Impl::PendingInput input;
    input.sequence = s.next_sequence++;
    input.event = event;
    // The pointer moves in the HID system before any tap sees the event; other
    // events carry the pointer's position.
    if (is_mouse(event.type))
        s.cursor = event.location;
    else
        input.event.location = s.cursor;
    // A snapshot of the taps in visiting order: a tap created while the event waits will not see
    // it.
    for (const Impl::Tap& tap : s.taps) input.remaining.push_back(tap.ref);
    s.inputs.push_back(std::move(input));
    s.pump_inputs();
}

namespace {

macos::CgEvent pointer_button_event(std::uint32_t type, macos::Point at, std::uint64_t flags) {
    macos::CgEvent event;
    event.type = type;
    event.location = at;
    event.flags = flags;
    return event;
}

}  // namespace

void SimDesktop::press(macos::Point at, MouseButton button, std::uint64_t flags) {
    std::lock_guard lock(mutex_);
    // Remembered so that move_pointer sends drags instead of plain moves until release clears it.
    impl_->held_button = button;
    impl_->inject_locked(pointer_button_event(
        button == MouseButton::Left ? macos::event_type::left_mouse_down : macos::event_type::right_mouse_down, at,
        flags));
}

void SimDesktop::release(macos::Point at, MouseButton button, std::uint64_t flags) {
    std::lock_guard lock(mutex_);
    impl_->held_button.reset();
    impl_->inject_locked(pointer_button_event(
        button == MouseButton::Left ? macos::event_type::left_mouse_up : macos::event_type::right_mouse_up, at, flags));
}

void SimDesktop::move_pointer(macos::Point to, std::uint64_t flags) {
    std::lock_guard lock(mutex_);
    std::uint32_t type = macos::event_type::mouse_moved;
    if (impl_->held_button)
        type = *impl_->held_button == MouseButton::Left ? macos::event_type::left_mouse_dragged
                                                        : macos::event_type::right_mouse_dragged;
    impl_->inject_locked(pointer_button_event(type, to, flags));
}

// Takes no lock itself, because each call it makes locks mutex_. From (0, 0) to (100, 40) in 4
// steps it presses, moves to (25, 10), (50, 20), (75, 30) and (100, 40), then releases; a step
// count below 1 is taken as 1.
void SimDesktop::drag(macos::Point from, macos::Point to, int steps, MouseButton button, std::uint64_t flags) {
    if (steps < 1) steps = 1;
    press(from, button, flags);
    for (int i = 1; i <= steps; ++i)
        move_pointer({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, flags);
    release(to, button, flags);
}

void SimDesktop::set_pointer(macos::Point point) {
    macos::CgEvent moved;
    moved.type = macos::event_type::mouse_moved;
    moved.location = point;
    inject(moved);
}

// Plays the system's timeout: the tap is disabled first, so that the pump at the end passes it
// over, and its client is told by a tap_disabled_by_timeout event.
void SimDesktop::timeout_tap(macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    Impl::Tap* tap = s.find_tap(ref);
    if (!tap) return;
    tap->enabled = false;
    if (s.source_live(tap->source)) {
        macos::CgEvent disabled;
        disabled.type = macos::event_type::tap_disabled_by_timeout;
        disabled.location = s.cursor;
        s.push(tap->client, TapEventRecord{tap->source, tap->callback, tap->ref, 0, disabled});
    }
    // The held event goes on to its remaining taps as if this one had let it pass.
    for (auto& input : s.inputs)
        if (input.waiting_on == ref) input.waiting_on = {};
    s.pump_inputs();
}

// Kills the tap from the system's side, whichever client owns it. Unlike timeout_tap it sends no
// event, so a client learns of it by asking port_is_valid.
void SimDesktop::invalidate_tap(macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (Impl::Tap* tap = s.find_tap(ref)) {
        tap->valid = false;
        tap->enabled = false;
    }
    for (auto& input : s.inputs)
        if (input.waiting_on == ref) input.waiting_on = {};
    s.pump_inputs();
}

}  // namespace korvix::sim
