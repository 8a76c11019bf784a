#pragma once
// The application object and the main run loop: activation policy, waiting for
// the next event (every due callback of this program runs inside that wait, on
// the calling thread), dispatch, and the thread-safe post of an event.

#include <cstdint>
#include <optional>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

// An NSEvent as far as the engine looks at it.
struct AppEvent {
    std::uint32_t type = 0;  // NSEventType; 15 is application-defined
    Point location;
    std::uint64_t modifier_flags = 0;
    double timestamp = 0;
    std::int64_t window_number = 0;
    std::int16_t subtype = 0;
    std::int64_t data1 = 0;
    std::int64_t data2 = 0;
    friend bool operator==(const AppEvent&, const AppEvent&) = default;
};

inline constexpr std::uint32_t app_event_application_defined = 15;

enum class RunLoopMode : std::uint8_t { Default, Common };

class RunLoopPort {
public:
    virtual ~RunLoopPort() = default;

    // NSApplication sharedApplication and its set-up calls.
    virtual void set_activation_policy(int policy) = 0;
    virtual void finish_launching() = 0;
    virtual void application_load() = 0;  // NSApplicationLoad

    // nextEventMatchingMask:untilDate:inMode:dequeue:YES. Waits at most `timeout`
    // (0 is distantPast: only what is queued) while running every due callback of
    // this program; answers the next queued event, or none at the deadline.
    virtual std::optional<AppEvent> next_event(Duration timeout) = 0;
    virtual void send_event(const AppEvent& event) = 0;
    virtual void update_windows() = 0;

    // otherEventWithType:...; none when the event cannot be made.
    virtual std::optional<AppEvent> make_other_event(std::uint32_t type, Point location,
                                                     std::uint64_t flags, double timestamp,
                                                     std::int64_t window_number,
                                                     std::int16_t subtype, std::int64_t data1,
                                                     std::int64_t data2) = 0;
    // postEvent:atStart:. Safe from any thread; ends a running next_event wait at once.
    virtual void post_event(const AppEvent& event, bool at_start) = 0;

    // CFRunLoopAddSource / CFRunLoopRemoveSource on the main run loop, and
    // CFRunLoopSourceInvalidate. A source's callbacks run only while it is added and valid.
    virtual void add_source(RunLoopSourceRef source, RunLoopMode mode) = 0;
    virtual void remove_source(RunLoopSourceRef source, RunLoopMode mode) = 0;
    virtual void invalidate_source(RunLoopSourceRef source) = 0;
};

}  // namespace korvix_engine::platform::macos
