// Chords, swipes and wheel turns as the taps receive them.

#include <gmock/gmock.h>

#include "sim/input_script.h"

namespace korvix::sim {
namespace {

namespace flag = macos::event_flag;

// Turns chord text, swipe parameters and scroll amounts into events and checks the key codes, flag
// bits and fields that a tap would read. parse_chord returns a result that tests false on bad text
// and then carries a message; a good chord feeds key_press. swipe and scroll build their events
// straight from numbers, so no desktop or run loop takes part.
TEST(InputScript, ChordsPressTheNamedKeysWithTheirGenericFlags) {
    struct Case {
        const char* text;
        std::uint8_t code;
        std::uint64_t flags;
    };
    // A sided modifier sets two bits, its own and the generic one, so "lalt+ralt+h" gives three:
    // left, right and one shared option bit. Unsided ctrl and alt count as the left keys, and
    // spaces around the plus are ignored.
    const Case cases[] = {
        {"h", 4, 0},
        {"ctrl+alt+h", 4, flag::left_control | flag::control | flag::left_option | flag::option},
        {"ralt + 1", 18, flag::right_option | flag::option},
        {"lalt+ralt+h", 4, flag::left_option | flag::right_option | flag::option},
        {"cmd+shift+left", 123, flag::left_command | flag::command | flag::left_shift | flag::shift},
        {"rctrl+return", 36, flag::right_control | flag::control},
        {"fn+space", 49, flag::secondary_fn},
    };
    for (const Case& c : cases) {
        auto chord = parse_chord(c.text);
        // This must be an ASSERT, since the next lines dereference the chord. The message is
        // evaluated only on failure, when error() has something to give.
        ASSERT_TRUE(chord) << c.text << ": " << chord.error().message;
        EXPECT_EQ(chord->key_code, c.code) << c.text;
        EXPECT_EQ(chord->flags, c.flags) << c.text;
    }
    // In turn: no text, a modifier without a key, an unknown key, an unknown modifier, and an
    // empty part between two plus signs.
    for (const char* wrong : {"", "ctrl+", "ctrl+banana", "hyper+h", "ctrl++h"})
        EXPECT_FALSE(parse_chord(wrong)) << wrong;
}

TEST(InputScript, AKeyPressIsADownThenAnUp) {
    auto events = key_press(*parse_chord("cmd+q"));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, macos::event_type::key_down);
    EXPECT_EQ(events[1].type, macos::event_type::key_up);
    EXPECT_EQ(events[0].integer_field(macos::event_field::keycode), 12);
    // The release still carries the modifier bits, as the press does.
    EXPECT_EQ(events[1].flags, flag::left_command | flag::command);
}

TEST(InputScript, ASwipeBeginsMovesInStepsAndEnds) {
    auto events = swipe(3, 0.3, 3);
    // One begin, three moves and one end make five. The distance 0.3 over three steps gives the
    // 0.1 per move checked below.
    ASSERT_EQ(events.size(), 5u);
    ASSERT_TRUE(events.front().gesture);
    EXPECT_EQ(events.front().gesture->phase, 1u);
    EXPECT_TRUE(events.front().gesture->touches[0].began);
    EXPECT_EQ(events.back().gesture->phase, 8u);
    for (const auto& event : events) EXPECT_EQ(event.gesture->touches.size(), 3u);
    // Each step moves every finger by the same share, keeping its identity.
    double step = events[2].gesture->touches[1].x - events[1].gesture->touches[1].x;
    EXPECT_NEAR(step, 0.1, 1e-9);
    EXPECT_EQ(events[2].gesture->touches[1].identity, events[1].gesture->touches[1].identity);
}

TEST(InputScript, AWheelTurnCarriesLineAndPointDeltas) {
    macos::CgEvent event = scroll(-2, 3);
    EXPECT_EQ(event.type, macos::event_type::scroll_wheel);
    // The first argument of scroll is horizontal and lands on axis 2; the second is vertical and
    // lands on axis 1. A line counts as ten points, so -2 lines become -20.
    EXPECT_EQ(event.double_field(macos::event_field::scroll_delta_axis1), 3);
    EXPECT_EQ(event.double_field(macos::event_field::scroll_delta_axis2), -2);
    EXPECT_EQ(event.integer_field(macos::event_field::scroll_is_continuous), 0);
    EXPECT_EQ(event.double_field(macos::event_field::scroll_point_delta_axis2), -20);
}

}  // namespace
}  // namespace korvix::sim
