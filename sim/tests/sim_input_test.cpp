// Input events through the taps: order, verdicts, time-outs, and what reaches
// the desktop when nobody consumes an event.

#include <gmock/gmock.h>

#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

// Injects events into the simulated desktop and checks which tap callbacks see them and where the
// events end up. install connects a tap to the run loop, and its callback, record, notes event
// types in a TapLog and may swallow key presses. Behind an enabled tap, input stays pending until
// pump lets the callback answer; with no tap installed it takes effect at once. A TapLog is
// reached through a raw pointer, so it must outlive the pumps that use it.
struct TapLog {
    std::vector<std::string> seen;
    bool consume_keys = false;
};

// The type is logged before the verdict, so a consumed key still shows up in seen. Null consumes
// the event and returning the same pointer lets it pass; consume_keys affects key presses only, so
// pointer moves get through.
const macos::CgEvent* record(std::uint32_t type, const macos::CgEvent& event, void* user) {
    auto* log = static_cast<TapLog*>(user);
    log->seen.push_back(std::to_string(type));
    if (type == macos::event_type::key_down && log->consume_keys) return nullptr;
    return &event;
}

class Input : public SimTest {
protected:
    macos::TapRef install(TapLog& log,
                          macos::TapPlacement placement = macos::TapPlacement::HeadInsert) {
        auto& taps = ports->input_tap();
        macos::TapRef tap =
            *taps.tap_create(macos::TapLocation::Hid, placement, macos::TapOptions::Default,
                             macos::engine_tap_mask, &record, &log);
        // The callback runs from the run loop, so the tap needs its source there before pump can
        // deliver anything to it.
        ports->run_loop().add_source(*taps.create_run_loop_source(tap), macos::RunLoopMode::Common);
        return tap;
    }
    static macos::CgEvent key(std::int64_t code) {
        macos::CgEvent event;
        event.type = macos::event_type::key_down;
        event.set_integer_field(macos::event_field::keycode, code);
        return event;
    }
};

TEST_F(Input, AnEventWaitsForTheTapsVerdict) {
    TapLog log;
    log.consume_keys = true;
    install(log);
    desktop->inject(key(4));
    desktop->set_pointer({50, 60});
    // The pointer move queues behind the key as an event of its own. Neither enters the input log
    // before the tap has answered.
    EXPECT_EQ(desktop->pending_inputs(), 2);
    EXPECT_TRUE(desktop->input_log().empty());
    pump();
    // 10 is key_down and 5 is mouse_moved, in the order they were injected.
    EXPECT_THAT(log.seen, ::testing::ElementsAre("10", "5"));
    auto entries = desktop->input_log();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].consumed);
    EXPECT_FALSE(entries[1].consumed);
    EXPECT_EQ(entries[0].event.integer_field(macos::event_field::keycode), 4);
    // The cursor is at the new place because the tap let the move pass.
    EXPECT_EQ(desktop->snapshot().cursor, (macos::Point{50, 60}));
}

TEST_F(Input, TapsSeeEventsInOrderAndAConsumedEventStops) {
    TapLog first, second;
    install(second);
    install(first);  // head insert: sees events first
    first.consume_keys = true;
    desktop->inject(key(1));
    pump();
    // The second pump leaves room for an event that got past the first tap to reach the second, so
    // an empty second.seen really means it was stopped.
    pump();
    EXPECT_THAT(first.seen, ::testing::ElementsAre("10"));
    EXPECT_TRUE(second.seen.empty());
    first.consume_keys = false;
    desktop->inject(key(2));
    pump();
    pump();
    EXPECT_THAT(second.seen, ::testing::ElementsAre("10"));
}

TEST_F(Input, DisabledOrTimedOutTapsAreSkipped) {
    TapLog log;
    macos::TapRef tap = install(log);
    auto& taps = ports->input_tap();
    desktop->timeout_tap(tap);
    EXPECT_FALSE(taps.tap_is_enabled(tap));
    desktop->inject(key(3));  // goes past the disabled tap
    pump();
    // The tap's callback hears that it was disabled, but key 3 never reaches it.
    EXPECT_THAT(log.seen,
                ::testing::ElementsAre(std::to_string(macos::event_type::tap_disabled_by_timeout)));
    EXPECT_FALSE(desktop->input_log().back().consumed);
    // A tap that timed out can be switched on again; one whose port was invalidated, as below,
    // can't.
    taps.tap_enable(tap, true);
    EXPECT_TRUE(taps.tap_is_enabled(tap));
    desktop->invalidate_tap(tap);
    EXPECT_FALSE(taps.port_is_valid(tap));
    taps.tap_enable(tap, true);  // an invalid port stays off
    EXPECT_FALSE(taps.tap_is_enabled(tap));
}

TEST_F(Input, AClickNobodyConsumesFocusesTheWindowUnderIt) {
    macos::Pid back = launch("Back", 1);
    // Front has no windows, so nothing of its own can cover the point clicked in Back's window.
    macos::Pid front = launch("Front", 0);
    macos::Rect frame = desktop->window(desktop->process(back)->focused_window)->frame;
    ASSERT_EQ(desktop->snapshot().front_pid, front);
    macos::CgEvent click;
    click.type = macos::event_type::left_mouse_down;
    click.location = {frame.origin.x + 10, frame.origin.y + 10};
    desktop->inject(click);
    // No tap is installed here, so the click is settled inside inject and no pump is needed.
    EXPECT_EQ(desktop->snapshot().front_pid, back);
    EXPECT_EQ(desktop->input_log().back().delivered_to, back);
}

TEST_F(Input, GestureConversionGivesTheTouchesOrFails) {
    macos::CgEvent swipe;
    swipe.type = macos::event_type::gesture;
    swipe.gesture = macos::GestureEvent{29, 4, {{1, 0.5, 0.5, false}, {2, 0.6, 0.5, false}}};
    auto& taps = ports->input_tap();
    auto converted = taps.convert_to_gesture(swipe);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->touches.size(), 2u);
    // The swipe that just converted now fails, which shows that a caller has to check the result
    // even for a well-formed gesture.
    desktop->fail("NSEvent.eventWithCGEvent", 0, 1);
    EXPECT_FALSE(taps.convert_to_gesture(swipe));
}

}  // namespace
}  // namespace korvix::sim::testing
