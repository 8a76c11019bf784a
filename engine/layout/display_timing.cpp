/*
 * Counts down, frame by frame, to the next read of the displays or the Dock, with all state held
 * in the timers the caller passes in. After display_scan_due returns true, the result of that read
 * goes to judge_display_scan, which decides its use and may start the next wait.
 */
#include "engine/layout/display_timing.h"

namespace korvix_engine::layout {

bool display_scan_due(DisplayScanTimer& timer, bool display_event, Nanoseconds delta) {
    if (display_event) {
        timer.remaining = kDisplaySettleDelay;
        timer.follow_up_owed = true;
        timer.retries_left = kDisplayScanRetries;
        return false;
    }
    if (!timer.remaining) return false;
    *timer.remaining -= delta;
    if (*timer.remaining > Nanoseconds::zero()) return false;
    timer.remaining.reset();
    return true;
}

ScanVerdict judge_display_scan(DisplayScanTimer& timer, std::size_t displays, bool every_display_has_spaces) {
    const bool complete = displays > 0 && every_display_has_spaces;
    if (!complete && timer.retries_left > 0) {
        --timer.retries_left;
        timer.remaining = kDisplayRescanDelay;
        return ScanVerdict::Retry;
    }
    if (displays == 0) {
        timer.remaining.reset();
        timer.follow_up_owed = false;
        return ScanVerdict::Keep;
    }
    if (timer.follow_up_owed) {
        // Cleared as the confirming read is scheduled; otherwise each applied read would ask for
        // another.
        timer.follow_up_owed = false;
        timer.remaining = kDisplayRescanDelay;
    }
    return complete ? ScanVerdict::Apply : ScanVerdict::ApplyAfterRetries;
}

int dock_rereads_due(DockRereadTimer& timer, bool dock_event, Nanoseconds delta) {
    if (dock_event) {
        timer.elapsed = Nanoseconds::zero();
        timer.done = 0;
        return 0;
    }
    if (!timer.elapsed) return 0;
    *timer.elapsed += delta;
    // Both re-reads are made, so the timer goes idle on the frame after the last one.
    if (timer.done >= 2) {
        timer.elapsed.reset();
        return 0;
    }
    int due = 0;
    while (timer.done < 2 && *timer.elapsed >= (timer.done == 0 ? kDockFirstReread : kDockSecondReread)) {
        ++timer.done;
        ++due;
    }
    return due;
}

}  // namespace korvix_engine::layout
