/*
 * Implements the run-loop port with no run loop behind it. The method make_other_event packs its
 * arguments into an AppEvent unchanged, and post_event stores that event and its queue position
 * and adds to the count; the other methods do nothing. Setting refuse_to_make leads a test down
 * the path where no wake-up event can be made.
 */
#pragma once
// An application object that makes wake-up events and counts the ones posted to
// it, for checking and measuring the event channel without a desktop.

#include <atomic>

#include "engine/platform/macos/run_loop_port.h"

namespace korvix_engine::platform::testing {

class CountingApplication final : public macos::RunLoopPort {
public:
    // Atomic because senders on several threads may post to the same object.
    std::atomic<long> posts{0};
    std::atomic<bool> refuse_to_make{false};
    // This and last_at_start are written without a lock, so read them once the posting threads
    // have been joined.
    macos::AppEvent last_posted;
    bool last_at_start = false;

    void set_activation_policy(int) override {}
    void finish_launching() override {}
    void application_load() override {}
    std::optional<macos::AppEvent> next_event(macos::Duration) override { return std::nullopt; }
    void send_event(const macos::AppEvent&) override {}
    void update_windows() override {}
    std::optional<macos::AppEvent> make_other_event(std::uint32_t type, macos::Point location,
                                                    std::uint64_t flags, double timestamp,
                                                    std::int64_t window_number, std::int16_t subtype,
                                                    std::int64_t data1, std::int64_t data2) override {
        if (refuse_to_make) return std::nullopt;
        return macos::AppEvent{type, location, flags, timestamp, window_number, subtype, data1, data2};
    }
    void post_event(const macos::AppEvent& event, bool at_start) override {
        last_posted = event;
        last_at_start = at_start;
        ++posts;
    }
    void add_source(macos::RunLoopSourceRef, macos::RunLoopMode) override {}
    void remove_source(macos::RunLoopSourceRef, macos::RunLoopMode) override {}
    void invalidate_source(macos::RunLoopSourceRef) override {}
};

}  // namespace korvix_engine::platform::testing
