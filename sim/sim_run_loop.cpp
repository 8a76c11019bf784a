/*
 * Answers one client's application and run-loop calls from two places: the desktop's records,
 * reached through client_.world() and looked up by the client's id, and the client's own side,
 * which waits for events and takes posted ones. Adding, removing or invalidating a source touches
 * both, the client's side first and then the flags in the desktop's record.
 */
#include "sim/sim_run_loop.h"

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

using Impl = SimDesktop::Impl;

void SimRunLoop::set_activation_policy(int policy) {
    auto s = client_.world();
    // The lookup can give null; then the call does nothing, as in the three methods below.
    if (Impl::Client* client = s->client(client_.id())) client->activation_policy = policy;
}

void SimRunLoop::finish_launching() {
    auto s = client_.world();
    if (Impl::Client* client = s->client(client_.id())) client->finished_launching = true;
}

void SimRunLoop::send_event(const macos::AppEvent&) {
    auto s = client_.world();
    if (Impl::Client* client = s->client(client_.id())) ++client->events_sent;
}

void SimRunLoop::update_windows() {
    auto s = client_.world();
    if (Impl::Client* client = s->client(client_.id())) ++client->windows_updated;
}

std::optional<macos::AppEvent> SimRunLoop::next_event(macos::Duration timeout) {
    return client_.side().next_event(timeout);
}

std::optional<macos::AppEvent> SimRunLoop::make_other_event(
    std::uint32_t type, macos::Point location, std::uint64_t flags, double timestamp,
    std::int64_t window_number, std::int16_t subtype, std::int64_t data1, std::int64_t data2) {
    auto s = client_.world();
    // A failure set for this call name makes the method answer nullopt before an event is built.
    if (s->failure("NSEvent.otherEventWithType")) return std::nullopt;
    return macos::AppEvent{type, location, flags, timestamp, window_number, subtype, data1, data2};
}

void SimRunLoop::post_event(const macos::AppEvent& event, bool at_start) {
    client_.side().inbox().post(event, at_start);
}

void SimRunLoop::add_source(macos::RunLoopSourceRef source, macos::RunLoopMode) {
    client_.side().source_added(source);
    auto s = client_.world();
    auto it = s->sources.find(source.id);
    // Source ids are looked up desktop-wide, so the owner is compared: a client cannot flip the
    // flag of another client's source.
    if (it != s->sources.end() && it->second.client == client_.id()) it->second.added = true;
}

void SimRunLoop::remove_source(macos::RunLoopSourceRef source, macos::RunLoopMode) {
    client_.side().source_removed(source, false);
    auto s = client_.world();
    auto it = s->sources.find(source.id);
    if (it != s->sources.end() && it->second.client == client_.id()) it->second.added = false;
}

void SimRunLoop::invalidate_source(macos::RunLoopSourceRef source) {
    // The true marks invalidation, where remove_source passes false. In the record only valid is
    // cleared here; added keeps its value.
    client_.side().source_removed(source, true);
    auto s = client_.world();
    auto it = s->sources.find(source.id);
    if (it != s->sources.end() && it->second.client == client_.id()) it->second.valid = false;
}

}  // namespace korvix::sim
