/*
 * Creates and controls one client's event taps and takes its answers. A tap enters the desktop's
 * list under a token for its callback, but gets events only while it is enabled, valid and has a
 * live run loop source. The pump in SimDesktop::Impl then sends it an event and waits; tap_verdict
 * either ends that event or lets it go on, and starts the pump again. Calls that change a tap
 * check that it belongs to this client.
 */
#include "sim/sim_input_tap.h"

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

using Impl = SimDesktop::Impl;

std::optional<macos::TapRef> SimInputTap::tap_create(macos::TapLocation location,
                                                     macos::TapPlacement placement,
                                                     macos::TapOptions options, std::uint64_t mask,
                                                     macos::TapCallback callback, void* user) {
    if (!callback) return std::nullopt;
    return tap_create_with_token(location, placement, options, mask,
                                 client_.side().callbacks().add(callback, user));
}

std::optional<macos::TapRef> SimInputTap::tap_create_with_token(macos::TapLocation,
                                                                macos::TapPlacement placement,
                                                                macos::TapOptions options,
                                                                std::uint64_t mask,
                                                                std::uint64_t callback) {
    auto s = client_.world();
    // A tap that may consume events needs the Accessibility permission.
    if (s->failure("CGEventTapCreate") || callback == 0) return std::nullopt;
    if (!s->trusted && options != macos::TapOptions::ListenOnly) return std::nullopt;
    Impl::Tap tap;
    tap.ref = {s->new_ref()};
    tap.client = client_.id();
    tap.mask = mask;
    tap.callback = callback;
    tap.listen_only = options == macos::TapOptions::ListenOnly;
    // The list's order is the visiting order: with taps A and B present, a head insert of C gives
    // C, A, B, and any other placement gives A, B, C.
    if (placement == macos::TapPlacement::HeadInsert)
        s->taps.insert(s->taps.begin(), tap);
    else
        s->taps.push_back(tap);
    return tap.ref;
}

void SimInputTap::tap_enable(macos::TapRef ref, bool enable) {
    auto s = client_.world();
    Impl::Tap* tap = s->find_tap(ref);
    // An invalidated tap stays off: enabling it again does nothing.
    if (tap && tap->client == client_.id() && tap->valid) tap->enabled = enable;
}

bool SimInputTap::tap_is_enabled(macos::TapRef ref) {
    auto s = client_.world();
    Impl::Tap* tap = s->find_tap(ref);
    return tap && tap->valid && tap->enabled;
}

bool SimInputTap::port_is_valid(macos::TapRef ref) {
    auto s = client_.world();
    Impl::Tap* tap = s->find_tap(ref);
    return tap && tap->valid;
}

void SimInputTap::port_invalidate(macos::TapRef ref) {
    auto s = client_.world();
    Impl::Tap* tap = s->find_tap(ref);
    if (!tap || tap->client != client_.id()) return;
    tap->valid = false;
    tap->enabled = false;
}

std::optional<macos::RunLoopSourceRef> SimInputTap::create_run_loop_source(macos::TapRef ref) {
    auto s = client_.world();
    Impl::Tap* tap = s->find_tap(ref);
    if (!tap || tap->client != client_.id() || !tap->valid ||
        s->failure("CFMachPortCreateRunLoopSource"))
        return std::nullopt;
    // The source is made once and kept in the tap, so asking again returns the same one.
    if (!tap->source) {
        tap->source = {s->new_ref()};
        s->sources[tap->source.id] = Impl::Source{client_.id(), false, true};
    }
    return tap->source;
}

void SimInputTap::tap_release(macos::TapRef ref) {
    auto s = client_.world();
    std::erase_if(s->taps,
                  [&](const Impl::Tap& t) { return t.ref == ref && t.client == client_.id(); });
    // An event held by the released tap would otherwise wait for good, since a verdict no longer
    // finds the tap.
    for (auto& input : s->inputs)
        if (input.waiting_on == ref) input.waiting_on = {};
    s->pump_inputs();
}

std::optional<macos::GestureEvent> SimInputTap::convert_to_gesture(const macos::CgEvent& event) {
    auto s = client_.world();
    if (s->failure("NSEvent.eventWithCGEvent")) return std::nullopt;
    if (event.gesture) return event.gesture;
    // An event without gesture data still converts, keeping its type and leaving the rest zero or
    // empty.
    return macos::GestureEvent{event.type, 0, {}};
}

void SimInputTap::tap_verdict(std::uint64_t sequence, bool passed) {
    auto s = client_.world();
    if (s->inputs.empty()) return;
    Impl::PendingInput& input = s->inputs.front();
    Impl::Tap* tap = s->find_tap(input.waiting_on);
    // An answer counts only for the front event and from the client whose tap holds it. If event 7
    // has already finished and 8 is in front, a late verdict for 7 is ignored.
    if (input.sequence != sequence || !tap || tap->client != client_.id()) return;
    input.waiting_on = {};
    // A listen-only tap cannot consume: its refusal counts as passing the event on.
    if (!passed && !tap->listen_only) {
        Impl::PendingInput done = std::move(input);
        s->inputs.pop_front();
        s->finish_input(std::move(done), true);
    }
    s->pump_inputs();
}

}  // namespace korvix::sim
