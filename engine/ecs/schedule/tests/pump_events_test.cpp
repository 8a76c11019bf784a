/*
 * Drives pump_frame with a fake run loop and a fake clock, so that waits and time limits are
 * checked exactly and no real time passes. A test sends events through the channel, calls
 * PumpFixture::frame, then looks at the returned PumpFrame, the timeouts the run loop was asked
 * for and the wait_ms left in PumpState for the next frame. That state lives in the fixture, so
 * the frames of one test build on each other. Further tests cover the memory of the engine's own
 * window writes, which tells their echoes from news, and the statistics of frame work.
 */
#include "engine/ecs/schedule/pump_events.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "engine/formats/tests/log_capture.h"
#include "engine/platform/log_target.h"

namespace korvix_engine::schedule {
namespace {

using namespace std::chrono_literals;
using platform::Event;
namespace ev = platform::events;

// A run loop that answers from a queue and records what the pump does with it.
class FakeRunLoop final : public macos::RunLoopPort {
public:
    // Stands for the system's event queue: post_event appends to it and next_event takes from its
    // front, so a wake-up posted by the waker comes back through the pump's own call.
    std::deque<macos::AppEvent> queued;
    std::vector<macos::Duration> waits;  // the timeout of every next_event
    std::vector<macos::AppEvent> sent;
    int window_updates = 0;
    std::function<void()> while_waiting;  // runs once, inside the next wait

    void set_activation_policy(int) override {}
    void finish_launching() override {}
    void application_load() override {}
    std::optional<macos::AppEvent> next_event(macos::Duration timeout) override {
        waits.push_back(timeout);
        // The hook runs before the queue is looked at, so an event it posts is returned by this
        // same call, as if it had ended the wait; exchange empties the hook first, so it cannot
        // run twice.
        if (while_waiting) std::exchange(while_waiting, nullptr)();
        if (queued.empty()) return std::nullopt;
        macos::AppEvent event = queued.front();
        queued.pop_front();
        return event;
    }
    void send_event(const macos::AppEvent& event) override { sent.push_back(event); }
    void update_windows() override { ++window_updates; }
    std::optional<macos::AppEvent> make_other_event(std::uint32_t type, macos::Point, std::uint64_t, double,
                                                    std::int64_t, std::int16_t subtype, std::int64_t,
                                                    std::int64_t) override {
        return macos::AppEvent{.type = type, .subtype = subtype};
    }
    void post_event(const macos::AppEvent& event, bool) override { queued.push_back(event); }
    void add_source(macos::RunLoopSourceRef, macos::RunLoopMode) override {}
    void remove_source(macos::RunLoopSourceRef, macos::RunLoopMode) override {}
    void invalidate_source(macos::RunLoopSourceRef) override {}
};

// A clock that moves only when told to, or by `step` on every reading.
class FakeClock final : public macos::ClockPort {
public:
    macos::Instant time{};
    macos::Duration step{};
    macos::Instant now() override {
        // The reading is taken before step is added: with a step of 1 ms, successive calls give 0,
        // 1, 2 ms.
        const macos::Instant t = time;
        time += step;
        return t;
    }
    void sleep_for(macos::Duration d) override { time += d; }
};

struct PumpFixture {
    FakeRunLoop app;
    FakeClock clock;
    std::pair<platform::EventSender, platform::EventReceiver> channel = platform::event_channel();
    // The front entry answers each check and is not taken off; with no entry the tap is healthy.
    std::vector<platform::TapHealth> tap_answers;
    int tap_checks = 0;
    PumpState state;
    platform::OwnFrameWrites own_writes{clock};

    platform::EventSender& sender() { return channel.first; }
    // In an activity the first flag means that something moves, the second that the machine is in
    // low power; by default neither holds.
    PumpFrame frame(PumpActivity activity = {}) {
        PumpIo io{app, clock, *channel.first.waker(), channel.second, [this] {
                      ++tap_checks;
                      return tap_answers.empty() ? platform::TapHealth::Healthy : tap_answers.front();
                  },
                  &own_writes};
        return pump_frame(state, io, activity);
    }
    void send(Event event) { ASSERT_TRUE(sender().send(std::move(event))); }
};

Event move_to(double x) { return ev::MouseMoved{{x, 0}, {}}; }

TEST(PumpEvents, PointerMovesFoldIntoTheNewestOfEachRun) {
    PumpFixture f;
    // The focus change ends the first run, so move 1 is kept and goes out ahead of it; in the
    // second run 3 replaces 2.
    f.send(move_to(1));
    f.send(ev::WindowFocused{7});
    f.send(move_to(2));
    f.send(move_to(3));
    const PumpFrame frame = f.frame();
    EXPECT_EQ(frame.batch, (std::vector<Event>{move_to(1), ev::WindowFocused{7}, move_to(3)}));
    EXPECT_FALSE(frame.cut_short);
}

TEST(PumpEvents, ABurstOfPointerMovesDeliversOnlyTheNewest) {
    PumpFixture f;
    // 1000 moves are well past the 256 events of a full batch, yet the frame is not cut short,
    // which would have set wait_ms to 1: moves folded away do not count.
    for (int i = 0; i < 1000; ++i) f.send(move_to(i));
    const PumpFrame frame = f.frame();
    EXPECT_EQ(frame.batch, (std::vector<Event>{move_to(999)}));
    EXPECT_EQ(f.state.wait_ms, 2u) << "pointer moves count as activity";
}

TEST(PumpEvents, AFloodIsSpreadOverFramesOf256) {
    PumpFixture f;
    for (int i = 0; i < 300; ++i) f.send(ev::WindowMoved{i});
    const PumpFrame first = f.frame();
    ASSERT_EQ(first.batch.size(), 256u);
    EXPECT_TRUE(first.cut_short);
    EXPECT_EQ(first.batch.front(), Event(ev::WindowMoved{0}));
    EXPECT_EQ(f.state.wait_ms, 1u);
    const PumpFrame second = f.frame();
    EXPECT_EQ(f.app.waits.back(), 1ms) << "the frame after a cut-short one waits 1 ms";
    ASSERT_EQ(second.batch.size(), 44u);
    EXPECT_EQ(second.batch.front(), Event(ev::WindowMoved{256}));
    EXPECT_FALSE(second.cut_short);
}

TEST(PumpEvents, APendingPointerMoveCanMakeTheBatch257) {
    PumpFixture f;
    for (int i = 0; i < 255; ++i) f.send(ev::WindowMoved{i});
    // The pointer move is held back until another event ends its run, so with 255 events in the
    // batch the last window event adds two at once: the move, then itself.
    f.send(move_to(5));
    f.send(ev::WindowMoved{255});
    EXPECT_EQ(f.frame().batch.size(), 257u);
}

TEST(PumpEvents, TheDrainBudgetEndsFourMillisecondsAfterTheRunLoop) {
    PumpFixture f;
    f.clock.step = 1ms;  // every reading of the clock costs a millisecond
    for (int i = 0; i < 10; ++i) f.send(ev::WindowMoved{i});
    const PumpFrame frame = f.frame();
    EXPECT_TRUE(frame.cut_short);
    // How many events fit depends on how often the pump reads the clock, so the test asks only
    // that the budget ended the drain before all ten were taken.
    EXPECT_LT(frame.batch.size(), 10u);
    EXPECT_EQ(f.state.wait_ms, 1u);
}

TEST(PumpEvents, ExitDropsTheFramesEvents) {
    PumpFixture f;
    for (int i = 0; i < 10; ++i) f.send(ev::WindowMoved{i});
    f.send(move_to(1));
    // Events before the Exit are lost as well as the one after it. On a first frame the tap would
    // otherwise be checked, so the empty tap_health shows that an exit skips the watchdog.
    f.send(ev::Exit{});
    f.send(ev::WindowMoved{99});
    f.state.wait_ms = 40;
    const PumpFrame frame = f.frame();
    EXPECT_TRUE(frame.exit);
    EXPECT_TRUE(frame.batch.empty());
    EXPECT_FALSE(frame.tap_health) << "no watchdog after an exit";
}

TEST(PumpEvents, AClosedChannelIsAnExit) {
    PumpFixture f;
    auto [sender, receiver] = platform::event_channel();
    ASSERT_TRUE(sender.send(ev::WindowMoved{1}));
    // The fixture gets a sender of an unrelated channel, just for the waker that frame() needs.
    // The receiver's own sender dies in the block below, and the frame reports the exit although
    // one event was still queued.
    f.channel = {platform::event_channel().first, std::move(receiver)};
    { auto gone = std::move(sender); }
    EXPECT_TRUE(f.frame().exit);
}

TEST(PumpEvents, WaitSequence) {
    // After a busy frame: 2, then 1 ms more per idle frame while something moves,
    // twice as long plus one when idle, up to the cap plus one.
    struct Case {
        const char* name;
        PumpActivity activity;
        std::vector<std::uint32_t> waits;
    };
    // Idle, the next wait is twice the last, capped, plus one: 191 gives 383, and 383 gives 766,
    // capped to 500, so 501. In low power the cap is 2000, so 1535 gives 2001. Moving, it is the
    // last wait, capped at 16, plus one, and this holds in low power too.
    const std::vector<Case> cases = {
        {"idle", {}, {2, 5, 11, 23, 47, 95, 191, 383, 501, 501}},
        {"moving", {true, false}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 17}},
        {"low power", {false, true}, {2, 5, 11, 23, 47, 95, 191, 383, 767, 1535, 2001, 2001}},
        {"moving in low power", {true, true}, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 17}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> waits = {next_wait_ms(700, true, false, c.activity)};
        while (waits.size() < c.waits.size()) waits.push_back(next_wait_ms(waits.back(), false, false, c.activity));
        EXPECT_EQ(waits, c.waits) << c.name;
    }
    std::uint32_t total = 0;
    for (std::uint32_t wait = 2; wait < 501; wait = next_wait_ms(wait, false, false, {})) total += wait;
    EXPECT_LT(total, 1000u) << "back at the idle pace within a second";
    EXPECT_EQ(next_wait_ms(300, false, false, {true, false}), 17u) << "a lower cap takes effect at once";
    EXPECT_EQ(next_wait_ms(300, false, true, {}), 1u) << "a cut-short frame";
    // Zero is doubled as if it were 1, so the result is 2 * 1 + 1 = 3.
    EXPECT_EQ(next_wait_ms(0, false, false, {}), 3u) << "the first frame, idle";
}

TEST(PumpEvents, EachFrameWaitsWhatThePreviousOneChose) {
    PumpFixture f;
    f.frame();
    f.send(ev::WindowMoved{1});
    f.frame();
    f.frame();
    f.frame({true, false});
    ASSERT_EQ(f.app.waits.size(), 4u);
    // Frame by frame: the first does not wait and, idle, chooses 3; the second gets the event and
    // chooses 2; the third is idle and chooses 5; the fourth is moving, so its 5 ms are raised to
    // kMotionFrameMin, while wait_ms itself grows from 5 to 6.
    EXPECT_EQ(f.app.waits, (std::vector<macos::Duration>{0ms, 3ms, 2ms, kMotionFrameMin}))
        << "the last one held to the display's rate while something moves";
    EXPECT_EQ(f.state.wait_ms, 6u);
}

TEST(PumpEvents, TheWaitEndsAtADeadlineCountedFromThePreviousFramesStart) {
    // The time a frame takes (its systems, the empty-channel wait) comes off
    // the next wait instead of adding to it.
    struct Case {
        const char* what;
        std::uint32_t wait_ms;
        macos::Duration frame_took;
        macos::Duration waited;
    };
    // 40 - 3 = 37 ms; once the frame has used up the period the timeout stays at zero and does not
    // go negative.
    const std::vector<Case> cases = {
        {"a quick frame", 40, 3ms, 37ms},
        {"a frame as long as the wait", 40, 40ms, 0ms},
        {"a frame longer than the wait", 40, 55ms, 0ms},
    };
    for (const Case& c : cases) {
        PumpFixture f;
        f.frame();  // the first frame waits nothing
        f.state.wait_ms = c.wait_ms;
        f.clock.time += c.frame_took;
        f.frame();
        EXPECT_EQ(f.app.waits.back(), c.waited) << c.what;
    }
}

TEST(PumpEvents, WhileSomethingMovesFramesComeAtTheDisplaysRate) {
    struct Case {
        const char* what;
        std::uint32_t wait_ms;
        bool after_cut_short;
        PumpActivity activity;
        macos::Duration period;
    };
    // While something moves the period is wait_ms held between kMotionFrameMin and
    // kMotionFrameMax; the 1 ms after a cut-short frame is exempt, since events are left to fetch.
    // Without motion wait_ms is taken as it is.
    const std::vector<Case> cases = {
        {"moving, right after events", 2, false, {true, false}, kMotionFrameMin},
        {"moving, within the range", 12, false, {true, false}, 12ms},
        {"moving, at the growth cap", 17, false, {true, false}, kMotionFrameMax},
        {"moving, a wait chosen while idle", 501, false, {true, false}, kMotionFrameMax},
        {"moving, after a cut-short frame", 1, true, {true, false}, 1ms},
        {"idle, right after events", 2, false, {}, 2ms},
        {"idle", 501, false, {}, 501ms},
        {"low power", 2001, false, {false, true}, 2001ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_period(c.wait_ms, c.after_cut_short, c.activity), c.period) << c.what;

    PumpFixture f;
    f.frame();
    // The 500 ms stand for a wait chosen while idle; the motion passed in for this frame lowers
    // the period to kMotionFrameMax, and the 4 ms already spent come off that.
    f.state.wait_ms = 500;
    f.clock.time += 4ms;
    f.frame({true, false});
    EXPECT_EQ(f.app.waits.back(), kMotionFrameMax - 4ms) << "motion that began during the frame";
}

TEST(PumpEvents, TheEnginesOwnWakeUpIsNeverDispatched) {
    PumpFixture f;
    // Without set_app the waker has no run loop to post to, and a send only fills the channel.
    f.sender().waker()->set_app(f.app);
    f.send(ev::WindowMoved{1});  // posts a wake-up
    f.send(ev::WindowMoved{2});  // one is pending already: no second post
    ASSERT_EQ(f.app.queued.size(), 1u);
    f.app.queued.push_back(macos::AppEvent{.type = 1});  // a mouse-down for the application
    const PumpFrame frame = f.frame();
    EXPECT_EQ(frame.dispatched, 1u);
    ASSERT_EQ(f.app.sent.size(), 1u);
    EXPECT_EQ(f.app.sent[0].type, 1u);
    EXPECT_EQ(f.app.window_updates, 1);
    // Three calls: the first returns the wake-up, the second the mouse-down, the third finds the
    // queue empty. The first timeout is zero too because this is the fixture's first frame.
    EXPECT_EQ(f.app.waits, (std::vector<macos::Duration>{0ms, 0ms, 0ms}))
        << "only the first call waits; then what is queued is collected";
    EXPECT_FALSE(f.sender().waker()->pending()) << "cleared before the wait, so the next send posts again";
    f.send(ev::WindowMoved{3});
    EXPECT_EQ(f.app.queued.size(), 1u);
}

TEST(PumpEvents, ASendAfterTheDrainEndsTheNextWaitAtOnce) {
    // A socket request queued while the rest of the frame runs: the wake-up
    // that ended this frame's wait is long taken, so its send must post one
    // again instead of leaving the request to the next frame's timeout.
    PumpFixture f;
    f.sender().waker()->set_app(f.app);
    f.app.while_waiting = [&] { f.send(ev::WindowMoved{1}); };
    f.state.wait_ms = 500;
    // With no earlier frame start this would count as a first frame and not wait; the mark makes
    // it a later frame with the 500 ms ahead of it.
    f.state.frame_start = f.clock.now();
    EXPECT_EQ(f.frame().batch, (std::vector<Event>{ev::WindowMoved{1}}));
    ASSERT_TRUE(f.app.queued.empty()) << "the wake-up was taken";

    f.send(ev::WindowMoved{2});
    ASSERT_EQ(f.app.queued.size(), 1u) << "a fresh wake-up is on its way";
    EXPECT_TRUE(platform::is_wake_up_event(f.app.queued.front()));
    EXPECT_EQ(f.frame().batch, (std::vector<Event>{ev::WindowMoved{2}}));
    EXPECT_TRUE(f.app.queued.empty());
}

// A connection tells from the waker whether the main loop took in everything
// sent to it: a frame that drained the channel dry notes the count of sends it
// covered; its wait's end and any later send end the quiet.
TEST(PumpEvents, TheWakerTellsWhetherEverythingSentWasTakenIn) {
    PumpFixture f;
    platform::EventLoopWaker& waker = *f.sender().waker();
    f.send(ev::WindowMoved{1});
    f.send(ev::WindowMoved{2});
    (void)f.frame();
    // The count covers all sends so far, not those of one frame: 2 here, 3 after the next frame.
    const auto drained = waker.drained_since_wait();
    ASSERT_TRUE(drained);
    EXPECT_EQ(drained->sent, 2u);
    EXPECT_TRUE(waker.quiet_since(*drained));
    f.send(ev::WindowMoved{3});
    EXPECT_FALSE(waker.quiet_since(*drained)) << "a send after the drain";

    (void)f.frame();
    const auto next = waker.drained_since_wait();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->sent, 3u);
    EXPECT_FALSE(waker.quiet_since(*drained)) << "another wait ended";
    ASSERT_TRUE(f.sender().send_quietly(ev::WindowMoved{4}));
    EXPECT_FALSE(waker.quiet_since(*next)) << "a quiet send counts too";

    // With the quiet send 301 events are waiting, more than one frame takes, so nothing may be
    // reported as drained.
    for (int i = 0; i < 300; ++i) f.send(ev::WindowMoved{i});
    ASSERT_TRUE(f.frame().cut_short);
    EXPECT_FALSE(waker.drained_since_wait()) << "events left in the channel";
}

// A socket request's wake-up starts the frame that answers it and sets the
// pace of a frame with events, but is no event for the systems.
TEST(PumpEvents, ARequestsWakeUpIsTakenButNotDelivered) {
    PumpFixture f;
    f.state.wait_ms = 500;
    f.state.frame_start = f.clock.now();
    f.send(ev::MouseMoved{{1, 1}, {}});
    f.send(ev::KorvixWake{});
    f.send(ev::WindowMoved{3});
    EXPECT_EQ(f.frame().batch, (std::vector<Event>{ev::MouseMoved{{1, 1}, {}}, ev::WindowMoved{3}}));
    // The wait was 2 after the frame above; an idle frame would have made it 5, so staying at 2
    // shows that the request counted as activity.
    f.send(ev::KorvixWake{});
    EXPECT_TRUE(f.frame().batch.empty());
    EXPECT_EQ(f.state.wait_ms, 2u) << "as after a frame with events";
}

TEST(PumpEvents, NothingDispatchedNoWindowUpdate) {
    PumpFixture f;
    f.frame();
    EXPECT_EQ(f.app.window_updates, 0);
}

TEST(PumpEvents, TapWatchdogRunsFirstThenEveryThirtySecondsOrAfterAWake) {
    PumpFixture f;
    EXPECT_EQ(f.frame().tap_health, platform::TapHealth::Healthy) << "no earlier check";
    f.clock.time += 1s;
    EXPECT_FALSE(f.frame().tap_health);
    f.send(ev::SystemWoke{"wake"});
    const PumpFrame woke = f.frame();
    EXPECT_TRUE(woke.tap_health) << "a wake from sleep forces a check";
    EXPECT_EQ(woke.batch, (std::vector<Event>{ev::SystemWoke{"wake"}})) << "and is delivered like any event";
    // The check at the wake, 1 s in, restarts the thirty seconds: 29 s later none is due, another
    // second later one is, at 31 s. The clock is then set back to 21 s, and there not even a wake
    // forces a check. That makes three in all: the first frame, the wake and the one at 31 s.
    f.clock.time += 29s;
    EXPECT_FALSE(f.frame().tap_health);
    f.clock.time += 1s;
    EXPECT_TRUE(f.frame().tap_health);
    f.clock.time -= 10s;
    f.send(ev::SystemWoke{"wake"});
    EXPECT_FALSE(f.frame().tap_health) << "a clock behind the last check";
    EXPECT_EQ(f.tap_checks, 3);
}

TEST(PumpEvents, UnhealthyTapIsReported) {
    testing_support::LogCapture log;
    PumpFixture f;
    f.frame();
    EXPECT_TRUE(log.lines().empty()) << "a healthy tap logs nothing";

    PumpFixture broken;
    broken.tap_answers = {platform::TapHealth::Rebuilt};
    broken.frame();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning: input tap not healthy (woke=false), recovery: Rebuilt"}));
}

TEST(PumpEvents, WithoutAnInputHandlerTheTapCountsAsFailed) {
    PumpFixture f;
    PumpIo io{f.app, f.clock, *f.channel.first.waker(), f.channel.second, {}};
    EXPECT_EQ(pump_frame(f.state, io, {}).tap_health, platform::TapHealth::Failed);
}

}  // namespace
}  // namespace korvix_engine::schedule

namespace korvix_engine::schedule {
namespace {

TEST(PumpEvents, EchoesOfTheEnginesOwnSizeWritesAreDeliveredButAskForNoFrames) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        macos::Duration after_write;
        std::uint32_t next_wait;
    };
    // An echo leaves the idle growth alone: 40 gives 2 * 40 + 1 = 81 even though events were
    // delivered. One event that is not an echo brings the wait down to 2. A size write makes moves
    // as well as resizes of its window echoes.
    const std::vector<Case> cases = {
        {"a move and a resize of a window the engine wrote", {ev::WindowMoved{7}, ev::WindowResized{7}}, 10ms, 81},
        {"a move of another window", {ev::WindowMoved{7}, ev::WindowMoved{8}}, 10ms, 2},
        {"a move long after the write", {ev::WindowMoved{7}}, 300ms, 2},
        {"anything but a move or resize", {ev::WindowFocused{7}}, 10ms, 2},
    };
    for (const Case& c : cases) {
        PumpFixture f;
        const std::vector<macos::WindowId> written = {7};
        f.own_writes.note_resizes(written);
        f.clock.time += c.after_write;
        f.state.wait_ms = 40;
        for (const Event& event : c.events) f.send(event);
        const PumpFrame frame = f.frame();
        EXPECT_EQ(frame.batch, c.events) << c.what << ": delivered all the same";
        EXPECT_EQ(f.state.wait_ms, c.next_wait) << c.what;
    }
}

TEST(PumpEvents, EchoesDoNotFillTheBatch) {
    PumpFixture f;
    std::vector<macos::WindowId> written;
    for (int i = 0; i < 300; ++i) written.push_back(macos::WindowId(i));
    f.own_writes.note_resizes(written);
    for (int i = 0; i < 300; ++i) f.send(ev::WindowMoved{i});
    f.send(ev::WindowFocused{1});
    const PumpFrame frame = f.frame();
    EXPECT_EQ(frame.batch.size(), 301u);
    EXPECT_FALSE(frame.cut_short) << "a flood of echoes is no reason to hurry the next frame";
    EXPECT_EQ(f.state.wait_ms, 2u) << "the focus change is news";
}

TEST(PumpEvents, TheMoveAnsweringAPositionWriteIsDroppedAndAnyFurtherMoveDelivered) {
    struct Case {
        const char* what;
        std::vector<macos::WindowId> writes;  // positions written, one entry a write
        std::vector<macos::WindowId> dropped;  // of those, dropped unsent for a later write
        macos::Duration after_write;
        std::vector<Event> events;
        std::vector<Event> delivered;
    };
    // Each position write owes one move. In the third case two writes less one dropped leave one
    // owed: the first move is swallowed, the second goes through. A resize is not swallowed and
    // does not settle what is owed, so the move after it is still dropped.
    const std::vector<Case> cases = {
        {"the echo of a write", {7}, {}, 10ms, {ev::WindowMoved{7}, ev::WindowFocused{7}}, {ev::WindowFocused{7}}},
        {"two writes, two echoes", {7, 7}, {}, 10ms, {ev::WindowMoved{7}, ev::WindowMoved{7}}, {}},
        {"two writes, one dropped unsent: one echo", {7, 7}, {7}, 10ms, {ev::WindowMoved{7}, ev::WindowMoved{7}},
         {ev::WindowMoved{7}}},
        {"a drop of a window without writes owed changes nothing", {7}, {8}, 10ms,
         {ev::WindowMoved{7}, ev::WindowMoved{8}}, {ev::WindowMoved{8}}},
        {"a second move after the echo: the user's or the system's", {7}, {}, 10ms,
         {ev::WindowMoved{7}, ev::WindowMoved{7}}, {ev::WindowMoved{7}}},
        {"a move of a window not written", {7}, {}, 10ms, {ev::WindowMoved{8}}, {ev::WindowMoved{8}}},
        {"a resize of the written window", {7}, {}, 10ms, {ev::WindowResized{7}, ev::WindowMoved{7}},
         {ev::WindowResized{7}}},
        {"a move long after the write", {7}, {}, 300ms, {ev::WindowMoved{7}}, {ev::WindowMoved{7}}},
    };
    for (const Case& c : cases) {
        PumpFixture f;
        for (macos::WindowId window : c.writes) f.own_writes.note_moves(std::vector<macos::WindowId>{window});
        f.own_writes.forget_moves(c.dropped);
        f.clock.time += c.after_write;
        for (const Event& event : c.events) f.send(event);
        EXPECT_EQ(f.frame().batch, c.delivered) << c.what;
    }
}

TEST(PumpEvents, AnUnansweredPositionWriteLapsesWithTheEchoWindow) {
    // A write the system did not carry out sends no echo; the user's move a
    // while later is not taken for it.
    PumpFixture f;
    f.own_writes.note_moves(std::vector<macos::WindowId>{7});
    f.clock.time += platform::OwnFrameWrites::echo_window + 1ms;
    // The size write makes window 7 known again as freshly written; it must not revive the lapsed
    // position write, which would swallow the move.
    f.own_writes.note_resizes(std::vector<macos::WindowId>{7});
    f.send(ev::WindowMoved{7});
    EXPECT_EQ(f.frame().batch, (std::vector<Event>{ev::WindowMoved{7}}));
}

TEST(OwnFrameWrites, ForgetsWritesOlderThanTheEchoWindow) {
    PumpFixture f;
    f.own_writes.note_moves(std::vector<macos::WindowId>{1, 2, 3});
    f.clock.time += platform::OwnFrameWrites::echo_window + 1ms;
    EXPECT_FALSE(f.own_writes.is_echo(ev::WindowMoved{1}));
    // The three lapsed windows must be gone once a new write has been noted, so the count is 1 and
    // not 4; otherwise the map would grow with each window ever written.
    f.own_writes.note_resizes(std::vector<macos::WindowId>{4});
    EXPECT_EQ(f.own_writes.remembered(), 1u) << "the map holds only the windows that moved lately";
    EXPECT_TRUE(f.own_writes.is_echo(ev::WindowResized{4}));
}

TEST(PumpEvents, AQuietSendPostsNoWakeUp) {
    PumpFixture f;
    // The run loop is attached so that an empty queue means something: a plain send would have
    // posted here.
    f.sender().waker()->set_app(f.app);
    ASSERT_TRUE(f.sender().send_quietly(ev::WindowMoved{1}));
    EXPECT_TRUE(f.app.queued.empty());
    EXPECT_EQ(f.frame().batch, (std::vector<Event>{ev::WindowMoved{1}})) << "the next frame takes it";
}

TEST(FrameWorkTimes, EachFrameCountsInTheFirstBucketItDoesNotExceed) {
    struct Case {
        macos::Duration work;
        std::size_t bucket;
    };
    // The upper bounds are 1, 2, 4, 8 and 16 ms and belong to their bucket, so 1 ms is in 0 and
    // one nanosecond more in 1; the last bucket is open.
    const Case cases[] = {
        {0ms, 0},  {1ms, 0},  {1ms + 1ns, 1}, {2ms, 1},  {3ms, 2},
        {8ms, 3},  {8ms + 1us, 4}, {16ms, 4}, {17ms, 5}, {10s, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_work_bucket(c.work), c.bucket) << std::chrono::nanoseconds(c.work).count() << " ns";
}

TEST(FrameWorkTimes, SummaryGivesEveryBucketTheLongestAndTheMean) {
    FrameWorkTimes times;
    EXPECT_EQ(times.summary(),
              "0 frames busy: <=1 ms 0, <=2 ms 0, <=4 ms 0, <=8 ms 0, <=16 ms 0, >16 ms 0; longest 0.00 ms, mean 0.00 ms");
    // 0.5 + 0.5 + 3 + 20 = 24 ms over 4 frames gives the mean of 6 ms.
    for (macos::Duration work : {macos::Duration(500us), macos::Duration(500us), macos::Duration(3ms), macos::Duration(20ms)}) times.add(work);
    EXPECT_EQ(times.summary(),
              "4 frames busy: <=1 ms 2, <=2 ms 0, <=4 ms 1, <=8 ms 0, <=16 ms 0, >16 ms 1; longest 20.00 ms, mean 6.00 ms");
}

// The frame-work target at debug level, its lines collected, for one test.
class FrameWorkLog {
public:
    // level_ is read from logger_, so it has to be declared after it. The old level is kept
    // because the pump logs through the same target, and the destructor must put it back for the
    // tests that follow.
    FrameWorkLog() : logger_(platform::log_target(platform::kFrameWorkTarget)), level_(logger_->level()) {
        logger_->sinks().push_back(sink_);
        logger_->set_level(spdlog::level::debug);
    }
    ~FrameWorkLog() {
        logger_->set_level(level_);
        auto& sinks = logger_->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
    std::vector<std::string> lines() const { return sink_->last_formatted(); }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_ =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
    std::shared_ptr<spdlog::logger> logger_;
    spdlog::level::level_enum level_;
};

TEST(PumpEvents, FrameWorkIsTimedFromTheEndOfOneWaitToTheNextAndSummedUpEveryTenSeconds) {
    PumpFixture f;
    f.frame();  // the first frame: no earlier frame to time
    {
        FrameWorkLog log;
        // Time added between two frames counts as work, since it passes after the end of one wait
        // and before the next: 3 ms falls in <=4, 12 ms in <=16 and 0.5 ms in <=1.
        for (macos::Duration busy : {macos::Duration(3ms), macos::Duration(12ms), macos::Duration(500us)}) {
            f.clock.time += busy;
            f.frame();
        }
        EXPECT_TRUE(log.lines().empty()) << "nothing before ten seconds have passed";
        f.clock.time += 10s;  // an idle wait, counted as the busy time of a frame here
        f.frame();
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("4 frames busy: <=1 ms 1, <=2 ms 0, <=4 ms 1, <=8 ms 0, <=16 ms 1, >16 ms 1; "
                                "longest 10000.00 ms"),
                  std::string::npos)
            << lines[0];
        f.clock.time += 1ms;
        f.frame();
        EXPECT_EQ(log.lines().size(), 1u) << "a new count starts after the summary";
    }
    f.clock.time += 20s;
    f.frame();
    // The 1 is the frame of 1 ms counted after the summary. The log object is gone and has put the
    // level back, so the 20 s are neither added nor summed up.
    EXPECT_EQ(f.state.work_times.frames(), 1u) << "with the target off no frame is counted";
}

}  // namespace
}  // namespace korvix_engine::schedule
