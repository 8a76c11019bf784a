// Event taps and the stream of input events. An injected event visits every
// enabled tap in order, one client at a time; a tap that consumes it ends its
// way, otherwise it reaches the front application. Events never overtake each other.

#include <algorithm>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

bool is_mouse(std::uint32_t type) {
    return type >= macos::event_type::left_mouse_down &&
           type <= macos::event_type::right_mouse_dragged;
}

}  // namespace

SimDesktop::Impl::Tap* SimDesktop::Impl::find_tap(macos::TapRef ref) {
    auto it = std::find_if(taps.begin(), taps.end(), [&](const Tap& t) { return t.ref == ref; });
    return it == taps.end() ? nullptr : &*it;
}

bool SimDesktop::Impl::tap_wants(const Tap& tap, std::uint32_t type) const {
    return type < 64 && ((tap.mask >> type) & 1u);
}

void SimDesktop::Impl::pump_inputs() {
    while (!inputs.empty()) {
        PendingInput& input = inputs.front();
        if (input.waiting_on) return;
        bool sent = false;
        while (!input.remaining.empty() && !sent) {
            macos::TapRef ref = input.remaining.front();
            input.remaining.erase(input.remaining.begin());
            Tap* tap = find_tap(ref);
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
        PendingInput done = std::move(input);
        inputs.pop_front();
        finish_input(std::move(done), false);
    }
}

void SimDesktop::Impl::finish_input(PendingInput input, bool consumed) {
    InputLogEntry entry{input.event, consumed, 0};
    if (!consumed) {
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
                    raise(id);
                    activate(w.pid, id);
                    entry.delivered_to = w.pid;
                    break;
                }
            }
        }
    }
    input_log.push_back(std::move(entry));
}

std::optional<macos::TapRef> SimDesktop::tap_create(ClientId c, macos::TapLocation,
                                                    macos::TapPlacement placement,
                                                    macos::TapOptions options, std::uint64_t mask,
                                                    std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    // A tap that may consume events needs the Accessibility permission.
    if (s.failure("CGEventTapCreate") || callback == 0) return std::nullopt;
    if (!s.trusted && options != macos::TapOptions::ListenOnly) return std::nullopt;
    Impl::Tap tap;
    tap.ref = {s.new_ref()};
    tap.client = c;
    tap.mask = mask;
    tap.callback = callback;
    tap.listen_only = options == macos::TapOptions::ListenOnly;
    if (placement == macos::TapPlacement::HeadInsert)
        s.taps.insert(s.taps.begin(), tap);
    else
        s.taps.push_back(tap);
    return tap.ref;
}

void SimDesktop::tap_enable(ClientId c, macos::TapRef ref, bool enable) {
    std::lock_guard lock(mutex_);
    Impl::Tap* tap = impl_->find_tap(ref);
    if (tap && tap->client == c && tap->valid) tap->enabled = enable;
}

bool SimDesktop::tap_is_enabled(ClientId, macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl::Tap* tap = impl_->find_tap(ref);
    return tap && tap->valid && tap->enabled;
}

bool SimDesktop::tap_port_is_valid(ClientId, macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl::Tap* tap = impl_->find_tap(ref);
    return tap && tap->valid;
}

void SimDesktop::tap_port_invalidate(ClientId c, macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl::Tap* tap = impl_->find_tap(ref);
    if (!tap || tap->client != c) return;
    tap->valid = false;
    tap->enabled = false;
}

std::optional<macos::RunLoopSourceRef> SimDesktop::tap_create_run_loop_source(ClientId c,
                                                                              macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    Impl::Tap* tap = s.find_tap(ref);
    if (!tap || tap->client != c || !tap->valid || s.failure("CFMachPortCreateRunLoopSource"))
        return std::nullopt;
    if (!tap->source) {
        tap->source = {s.new_ref()};
        s.sources[tap->source.id] = Impl::Source{c, false, true};
    }
    return tap->source;
}

void SimDesktop::tap_release(ClientId c, macos::TapRef ref) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    std::erase_if(s.taps, [&](const Impl::Tap& t) { return t.ref == ref && t.client == c; });
    for (auto& input : s.inputs)
        if (input.waiting_on == ref) input.waiting_on = {};
    s.pump_inputs();
}

std::optional<macos::GestureEvent> SimDesktop::tap_convert_to_gesture(ClientId,
                                                                      const macos::CgEvent& event) {
    std::lock_guard lock(mutex_);
    if (impl_->failure("NSEvent.eventWithCGEvent")) return std::nullopt;
    if (event.gesture) return event.gesture;
    return macos::GestureEvent{event.type, 0, {}};
}

void SimDesktop::tap_verdict(ClientId c, std::uint64_t sequence, bool passed) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (s.inputs.empty()) return;
    Impl::PendingInput& input = s.inputs.front();
    Impl::Tap* tap = s.find_tap(input.waiting_on);
    if (input.sequence != sequence || !tap || tap->client != c) return;
    input.waiting_on = {};
    if (!passed && !tap->listen_only) {
        Impl::PendingInput done = std::move(input);
        s.inputs.pop_front();
        s.finish_input(std::move(done), true);
    }
    s.pump_inputs();
}

void SimDesktop::inject(const macos::CgEvent& event) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    Impl::PendingInput input;
    input.sequence = s.next_sequence++;
    input.event = event;
    // The pointer moves in the HID system before any tap sees the event; other
    // events carry the pointer's position.
    if (is_mouse(event.type))
        s.cursor = event.location;
    else
        input.event.location = s.cursor;
    for (const Impl::Tap& tap : s.taps) input.remaining.push_back(tap.ref);
    s.inputs.push_back(std::move(input));
    s.pump_inputs();
}

void SimDesktop::set_pointer(macos::Point point) {
    macos::CgEvent moved;
    moved.type = macos::event_type::mouse_moved;
    moved.location = point;
    inject(moved);
}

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
    for (auto& input : s.inputs)
        if (input.waiting_on == ref) input.waiting_on = {};
    s.pump_inputs();
}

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
