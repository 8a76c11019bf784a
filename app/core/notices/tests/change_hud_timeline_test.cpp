/*
 * Exercises the timing of a notice on screen, first as plain arithmetic and then with a driver
 * acting on it. The timeline is handed each time explicitly and answers with the presentation to
 * use, the deadlines and a generation number that outdates earlier checks. The driver tests run on
 * a manual scheduler that moves only when advanced, and a recording presenter logs what the driver
 * asks for. Fade-out completions are held back by that presenter, so a test decides when, and
 * whether, a fade ends.
 */
#include "app/core/notices/change_hud_timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "app/core/notices/change_notice_driver.h"
#include "app/core/runtime/manual_scheduler.h"

namespace korvix_app::notices {
namespace {

using runtime::seconds;
using Presentation = ChangeHUDTimeline::Presentation;

const ChangeHUDEvent kPaused{ChangeHUDEvent::Paused{}, std::nullopt};
const ChangeHUDEvent kResumed{ChangeHUDEvent::Resumed{}, std::nullopt};
// Far from the clock's zero, so a deadline that left out the time of showing could not match by
// accident.
const runtime::SteadyTime t0{std::chrono::hours(100)};

TEST(ChangeHUDTimeline, AFreshNoticeHoldsForItsFadeInToo) {
    ChangeHUDTimeline timeline;
    EXPECT_FALSE(timeline.isShowing(t0));
    EXPECT_EQ(timeline.show(kPaused, t0, false), Presentation::appear);
    EXPECT_EQ(timeline.generation(), 1);
    // 1.35 s is the 1.2 s hold a replacement also gets plus 0.15 s of fading in; the fade-out then
    // takes 0.3 s, up to 1.65 s.
    EXPECT_EQ(timeline.holdEnds(), t0 + seconds(1.35));
    EXPECT_EQ(timeline.disappearsAt(), t0 + seconds(1.65));
    // The end of the hold is inclusive: one nanosecond earlier is still too soon.
    EXPECT_FALSE(timeline.shouldFadeOut(1, t0 + seconds(1.35) - std::chrono::nanoseconds(1)));
    EXPECT_TRUE(timeline.shouldFadeOut(1, t0 + seconds(1.35)));

    ChangeHUDTimeline reduced;
    reduced.show(kPaused, t0, true);
    // Reduced motion shortens the fades and not the hold: 1.2 + 0.1 = 1.3 s, then 0.1 s to
    // disappear.
    EXPECT_EQ(reduced.holdEnds(), t0 + seconds(1.3));
    EXPECT_EQ(reduced.disappearsAt(), t0 + seconds(1.4));
}

TEST(ChangeHUDTimeline, ANoticeStillShowingIsReplaced) {
    for (bool reduced : {false, true}) {
        ChangeHUDTimeline timeline;
        timeline.show(kPaused, t0, false);
        EXPECT_EQ(timeline.show(kResumed, t0 + seconds(0.5), reduced), Presentation::replace);
        EXPECT_EQ(timeline.generation(), 2);
        // A replacement has no fade-in to wait for, so the hold ends at 0.5 + 1.2 = 1.7 s with or
        // without reduced motion.
        EXPECT_EQ(timeline.holdEnds(), t0 + seconds(1.7));
        EXPECT_EQ(timeline.event(), kResumed);
        EXPECT_FALSE(timeline.shouldFadeOut(1, t0 + seconds(100)));  // the old check is stale
    }

    ChangeHUDTimeline fading;
    fading.show(kPaused, t0, false);
    EXPECT_EQ(fading.show(kResumed, t0 + seconds(1.5), false), Presentation::replace);  // during the fade-out
    ChangeHUDTimeline gone;
    gone.show(kPaused, t0, false);
    // At 1.65 s the notice already counts as gone, so the interval of showing excludes its end.
    EXPECT_EQ(gone.show(kResumed, t0 + seconds(1.65), false), Presentation::appear);  // exactly when it disappears

    ChangeHUDTimeline finished;
    finished.show(kPaused, t0, false);
    finished.finish();
    // At 0.1 s the hold would still be running; finishing overrides the deadlines.
    EXPECT_FALSE(finished.isShowing(t0 + seconds(0.1)));
    EXPECT_EQ(finished.show(kResumed, t0 + seconds(0.2), false), Presentation::appear);
}

// Logs the calls as short strings and stores each completion instead of running it, which lets a
// test deliver it late or after the driver has been destroyed.
struct RecordingPresenter final : ChangeNoticePresenter {
    std::vector<std::string> calls;
    std::vector<std::function<void()>> pendingDismissals;
    void present(const ChangeHUDEvent& e, Presentation p, bool) override {
        calls.push_back((p == Presentation::appear ? "appear " : "replace ") + e.title());
    }
    void dismiss(bool, std::function<void()> done) override {
        calls.push_back("dismiss");
        pendingDismissals.push_back(std::move(done));
    }
    void close() override { calls.push_back("close"); }
};

TEST(ChangeNoticeDriver, FadesOutAtTheEndOfTheHoldOnItsOwnClock) {
    runtime::ManualScheduler scheduler;
    RecordingPresenter presenter;
    // The manual scheduler serves as both clock and timer source, so the two cannot drift apart
    // here.
    ChangeNoticeDriver driver(scheduler, scheduler, presenter);
    driver.show(kPaused, false);
    scheduler.advanceBy(seconds(1.34));
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"appear Paused"}));
    scheduler.advanceBy(seconds(0.01));
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"appear Paused", "dismiss"}));
    // Completing the fade is what closes the panel and clears the event; the dismissal alone does
    // neither.
    presenter.pendingDismissals.at(0)();
    EXPECT_EQ(presenter.calls.back(), "close");
    EXPECT_FALSE(driver.timeline().event());
}

TEST(ChangeNoticeDriver, ANewerNoticeOutlivesTheOldChecksAndFadeOuts) {
    runtime::ManualScheduler scheduler;
    RecordingPresenter presenter;
    ChangeNoticeDriver driver(scheduler, scheduler, presenter);
    driver.show(kPaused, false);
    scheduler.advanceBy(seconds(0.5));
    driver.show(kResumed, false);
    // The time is now 0.5 + 1.19 = 1.69 s, beyond the first deadline of 1.35 s and just short of
    // the second at 1.7 s.
    scheduler.advanceBy(seconds(1.19));  // past the first notice's hold: its check is gone
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"appear Paused", "replace Resumed"}));
    scheduler.advanceBy(seconds(0.01));
    EXPECT_EQ(presenter.calls.back(), "dismiss");

    // Shown again while fading: the late fade-out completion leaves the new notice alone.
    driver.show(kPaused, false);
    // This completion belongs to the fade of "Resumed". Acting on it would close the panel under
    // the notice that has since replaced it.
    presenter.pendingDismissals.at(0)();
    EXPECT_EQ(presenter.calls.back(), "replace Paused");
    EXPECT_TRUE(driver.timeline().event());
    // Shown during a fade, the notice counts as a replacement and holds for 1.2 s, not 1.35 s.
    scheduler.advanceBy(seconds(1.2));
    EXPECT_EQ(presenter.calls.back(), "dismiss");

    // Hiding closes at once, without waiting for the fade's completion, and leaves no timer
    // behind.
    driver.hide();
    EXPECT_EQ(presenter.calls.back(), "close");
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

// A timer that wakes before the clock reaches the end of the hold waits for
// the rest instead of leaving the notice on screen.
struct LaggingClock final : runtime::Clock {
    const runtime::ManualScheduler& scheduler;
    runtime::Duration lag;
    LaggingClock(const runtime::ManualScheduler& s, runtime::Duration l) : scheduler(s), lag(l) {}
    // Only the steady time lags; the wall time is passed through unchanged.
    runtime::SteadyTime now() const override { return scheduler.now() - lag; }
    runtime::WallTime wallNow() const override { return scheduler.wallNow(); }
};

TEST(ChangeNoticeDriver, AnEarlyWakeUpWaitsForTheRestOfTheHold) {
    runtime::ManualScheduler scheduler;
    LaggingClock clock(scheduler, runtime::Duration::zero());
    RecordingPresenter presenter;
    ChangeNoticeDriver driver(clock, scheduler, presenter);
    driver.show(kPaused, false);
    // Set after the notice is shown, so the first timer is still armed for the full 1.35 s.
    clock.lag = seconds(0.2);  // the timer runs ahead of the clock from now on
    scheduler.advanceBy(seconds(1.35));
    // The timer fires at 1.35 s while the clock reads 1.15 s, so nothing is dismissed yet. The
    // missing 0.2 s is waited out below.
    EXPECT_EQ(presenter.calls.size(), 1u);
    scheduler.advanceBy(seconds(0.2));
    EXPECT_EQ(presenter.calls.back(), "dismiss");
}

TEST(ChangeNoticeDriver, NothingRunsAfterTheDriverIsGone) {
    runtime::ManualScheduler scheduler;
    RecordingPresenter presenter;
    {
        // The inner scope destroys the driver in the middle of a fade, while the scheduler and
        // presenter it refers to live on.
        ChangeNoticeDriver driver(scheduler, scheduler, presenter);
        driver.show(kPaused, false);
        scheduler.advanceBy(seconds(1.35));
    }
    // The stored completion outlives the driver and must then do nothing, not even close the
    // panel.
    presenter.pendingDismissals.at(0)();
    scheduler.advanceBy(seconds(10));
    EXPECT_EQ(presenter.calls, (std::vector<std::string>{"appear Paused", "dismiss"}));
}

}  // namespace
}  // namespace korvix_app::notices
