// When the display set is read after display events, what a read that comes
// back incomplete or empty leads to, and when the Dock is measured again.

#include <gtest/gtest.h>

#include <vector>

#include "engine/layout/display_timing.h"

namespace korvix_engine::layout {
namespace {

using namespace std::chrono_literals;

// Frames of 50 ms after one display event: the frames on which a read is due,
// each read judged complete.
std::vector<int> read_frames(DisplayScanTimer& timer, int frames, const std::vector<int>& events_at = {0}) {
    std::vector<int> reads;
    for (int frame = 0; frame < frames; ++frame) {
        bool event = false;
        for (int at : events_at) event = event || at == frame;
        // An event on this frame is passed in with the frame's own 50 ms step, which does not
        // count towards the wait that the event starts.
        if (display_scan_due(timer, event, 50ms)) {
            reads.push_back(frame);
            // The verdict has to be given here because judging a complete read is what starts the
            // 1 s wait for the confirming one. Without it the timer would go idle after the first
            // read.
            EXPECT_EQ(judge_display_scan(timer, 1, true), ScanVerdict::Apply);
        }
    }
    return reads;
}

TEST(DisplayScanTiming, ABurstIsReadOnceSettledThenConfirmedOnceASecondLater) {
    // Seven steps of 50 ms, frames 1 to 7, use up the 350 ms, and twenty more use up the second.
    DisplayScanTimer timer;
    // 350 ms after frame 0 is frame 7; the confirming read 1 s later is frame 27.
    EXPECT_EQ(read_frames(timer, 80), (std::vector<int>{7, 27}));
    EXPECT_FALSE(timer.remaining) << "idle after the confirming read, which owes none";
    EXPECT_FALSE(timer.follow_up_owed);
}

TEST(DisplayScanTiming, EveryEventRestartsTheWaitAndAFrameWithAnEventNeverReads) {
    // The last event is on frame 7, so the read falls on 7 + 7 = 14 and the confirming one on 14 +
    // 20 = 34. A wait counted from frame 5 would have ended on frame 12.
    DisplayScanTimer timer;
    // Events at 0, 5 and 7: the read waits for 350 ms after the last one, even on
    // frame 7, when the first wait would have run out.
    EXPECT_EQ(read_frames(timer, 40, {0, 5, 7}), (std::vector<int>{14, 34}));
}

TEST(DisplayScanTiming, AnyStepLongEnoughEndsTheWait) {
    DisplayScanTimer timer;
    EXPECT_FALSE(display_scan_due(timer, true, 0ns));
    // 349 ms leave 1 ms to go, and the next step uses up exactly that, so a wait that reaches zero
    // counts as over.
    EXPECT_FALSE(display_scan_due(timer, false, 349ms));
    EXPECT_TRUE(display_scan_due(timer, false, 1ms));
    // No verdict was given on the read that just came due, so no new wait is running and even 10 s
    // bring nothing.
    EXPECT_FALSE(display_scan_due(timer, false, 10s)) << "one read per expiry";
    DisplayScanTimer idle;
    EXPECT_FALSE(display_scan_due(idle, false, 10s)) << "idle never reads";
}

TEST(DisplayScanTiming, IncompleteReadsAreRetriedThreeTimesBeforeTheLatestIsApplied) {
    struct Case {
        const char* name;
        std::size_t displays;
        bool spaces;
        std::vector<ScanVerdict> verdicts;  // of the first four reads
    };
    const Case cases[] = {
        {"complete", 2, true, {ScanVerdict::Apply}},
        {"a display without Spaces",
         2,
         false,
         {ScanVerdict::Retry, ScanVerdict::Retry, ScanVerdict::Retry, ScanVerdict::ApplyAfterRetries}},
        {"no display at all", 0, true, {ScanVerdict::Retry, ScanVerdict::Retry, ScanVerdict::Retry, ScanVerdict::Keep}},
    };
    for (const Case& c : cases) {
        DisplayScanTimer timer;
        // A zero step on the event's frame starts the 350 ms wait without using any of it.
        ASSERT_FALSE(display_scan_due(timer, true, 0ns));
        std::vector<ScanVerdict> verdicts;
        std::vector<Nanoseconds> waits;
        Nanoseconds waited = 0ns;
        // 200 frames are 10 s, while the longest case needs 350 ms and three waits of 1 s, or 67
        // frames. The cap ends the loop if the expected reads do not come.
        for (int frame = 0; frame < 200 && verdicts.size() < c.verdicts.size(); ++frame) {
            waited += 50ms;
            if (!display_scan_due(timer, false, 50ms)) continue;
            waits.push_back(waited);
            waited = 0ns;
            verdicts.push_back(judge_display_scan(timer, c.displays, c.spaces));
        }
        EXPECT_EQ(verdicts, c.verdicts) << c.name;
        // The first wait is the 350 ms settling time, so the check for 1 s between reads starts at
        // index 1.
        for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_EQ(waits[i], 1s) << c.name << " read " << i;
    }
}

TEST(DisplayScanTiming, AfterTheRetriesTheLatestReadIsConfirmedButAnEmptyOneIsDropped) {
    // Built by hand as it stands once the retries are used up: no wait running, a confirming read
    // owed, no retry left.
    DisplayScanTimer partial{std::nullopt, true, 0};
    EXPECT_EQ(judge_display_scan(partial, 1, false), ScanVerdict::ApplyAfterRetries);
    EXPECT_EQ(partial.remaining, 1s) << "the confirming read";

    DisplayScanTimer empty{std::nullopt, true, 0};
    EXPECT_EQ(judge_display_scan(empty, 0, true), ScanVerdict::Keep);
    // Equality with a fresh timer also proves that the owed confirming read was given up.
    EXPECT_EQ(empty, DisplayScanTimer{}) << "idle until the next display event";
}

TEST(DisplayScanTiming, AnEventDuringARetryStartsAFreshBurst) {
    DisplayScanTimer timer;
    display_scan_due(timer, true, 0ns);
    ASSERT_TRUE(display_scan_due(timer, false, 350ms));
    ASSERT_EQ(judge_display_scan(timer, 1, false), ScanVerdict::Retry);
    ASSERT_EQ(judge_display_scan(timer, 1, false), ScanVerdict::Retry);
    // Two of the three retries are spent by now. The event brings back all three and the full 350
    // ms, and its own 500 ms step is not taken off.
    EXPECT_FALSE(display_scan_due(timer, true, 500ms));
    EXPECT_EQ(timer, (DisplayScanTimer{350ms, true, 3}));
}

TEST(DockRereads, TheDisplaysAreMeasuredAgainAtFourTenthsAndOneAndAHalfSeconds) {
    struct Case {
        const char* name;
        Nanoseconds step;
        std::vector<int> due;  // re-reads per frame after the event's frame
    };
    // The delays are 400 ms and 1500 ms: steps of 100 ms reach them on the 4th and the 15th frame
    // after the event. A step of 2 s passes both at once, so the result is a count and not a yes
    // or no.
    const Case cases[] = {
        {"small frames", 100ms, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"one long frame passes both delays", 2s, {2, 0}},
        {"a frame between the delays", 1s, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        DockRereadTimer timer;
        EXPECT_EQ(dock_rereads_due(timer, true, c.step), 0) << c.name << ": the event's frame";
        std::vector<int> due;
        for (std::size_t i = 0; i < c.due.size(); ++i) due.push_back(dock_rereads_due(timer, false, c.step));
        EXPECT_EQ(due, c.due) << c.name;
        EXPECT_FALSE(timer.elapsed) << c.name << ": idle after both";
    }
}

TEST(DockRereads, AnotherDockEventStartsOverAndIdleCostsNothing) {
    DockRereadTimer timer;
    EXPECT_EQ(dock_rereads_due(timer, false, 5s), 0);
    dock_rereads_due(timer, true, 0ns);
    EXPECT_EQ(dock_rereads_due(timer, false, 500ms), 1);
    // 500 ms have already passed and the first re-read is done. The new event sets the clock back
    // to zero, so the re-read at 400 ms falls due a second time.
    dock_rereads_due(timer, true, 0ns);
    EXPECT_EQ(dock_rereads_due(timer, false, 399ms), 0);
    EXPECT_EQ(dock_rereads_due(timer, false, 1ms), 1) << "counted from the newest event";
}

}  // namespace
}  // namespace korvix_engine::layout
