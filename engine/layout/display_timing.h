#pragma once
// When the engine reads the display set and the Dock again. The window server's
// answers are unreliable for a short while after displays change, so a burst of
// display events is read once it has been quiet for 350 ms; a list that is
// still incomplete is read again 1 s later, at most three times; and every
// burst ends with a confirming read 1 s after the first one that was applied.
// After the Dock or the menu bar changes, the displays are measured again at
// 0.4 s and at 1.5 s.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace korvix_engine::layout {

using Nanoseconds = std::chrono::nanoseconds;

inline constexpr Nanoseconds kDisplaySettleDelay = std::chrono::milliseconds(350);
inline constexpr Nanoseconds kDisplayRescanDelay = std::chrono::seconds(1);
inline constexpr std::uint8_t kDisplayScanRetries = 3;

struct DisplayScanTimer {
    std::optional<Nanoseconds> remaining;  // none: no read pending
    bool follow_up_owed = false;           // one confirming read is still owed
    std::uint8_t retries_left = 0;
    friend bool operator==(const DisplayScanTimer&, const DisplayScanTimer&) = default;
};

// One frame. A display event restarts the wait (a frame with an event never
// reads); otherwise a pending wait runs down by `delta`. True when the display
// set is to be read now; the timer is then idle until judge_display_scan says more.
bool display_scan_due(DisplayScanTimer& timer, bool display_event, Nanoseconds delta);

enum class ScanVerdict : std::uint8_t {
    Apply,              // complete: bring the model into line
    Retry,              // incomplete: read again in 1 s, the model untouched
    ApplyAfterRetries,  // still incomplete with no retries left, yet some displays: apply it
    Keep,               // no display at all, even after the retries: keep the model as it is
};

// What to do with a read of `displays` displays, and the next read it asks for:
// a retry, or after an applied read the confirming one (when still owed). A read
// that finds no display is never applied: after the retries the timer goes idle
// and the model stays until the next display event.
ScanVerdict judge_display_scan(DisplayScanTimer& timer, std::size_t displays, bool every_display_has_spaces);

inline constexpr Nanoseconds kDockFirstReread = std::chrono::milliseconds(400);
inline constexpr Nanoseconds kDockSecondReread = std::chrono::milliseconds(1500);

struct DockRereadTimer {
    std::optional<Nanoseconds> elapsed;  // since the last Dock event; none: idle
    std::uint8_t done = 0;               // re-reads made since then (0 to 2)
    friend bool operator==(const DockRereadTimer&, const DockRereadTimer&) = default;
};

// One frame: how many re-reads of every display are due now (0, 1 or 2; a frame
// long enough to pass both delays makes both). A Dock event restarts from 0.
int dock_rereads_due(DockRereadTimer& timer, bool dock_event, Nanoseconds delta);

}  // namespace korvix_engine::layout
