// The sizing rules of resize-cross, the vertical-strip resize and centring a strip.

#include <gtest/gtest.h>

#include "engine/layout/window_sizing.h"

namespace korvix_engine::layout {
namespace {

// The sum of the two sizes stays the same in every case; what one window gains the other gives up.
TEST(WindowSizing, ResizeAgainstTheNeighbourKeepsBothAtLeast200) {
    struct Case {
        std::int32_t own, neighbour, usable;
        bool grow;
        CrossSizes expected;
    };
    // The step is a sixth of the usable size, 150 for 900. The 200 minimum outranks the direction:
    // in the last case 201 shrinks to 200 although it was asked to grow, because the neighbour has
    // to come up from 199.
    const Case cases[] = {
        {300, 150, 900, true, {250, 200}},   // +150, held back by the neighbour's 200
        {300, 150, 900, false, {200, 250}},  // -150, held up at 200
        {400, 400, 900, true, {550, 250}},
        {400, 400, 900, false, {250, 550}},
        {200, 200, 3, true, {200, 200}},     // a step of at least 1, but no room
        {500, 500, 5, false, {499, 501}},    // 5 / 6 truncates to 0, so 1
        {201, 199, 600, true, {200, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.own << "+" << c.neighbour << " on " << c.usable << (c.grow ? " grow" : " shrink"));
        auto sized = resize_against_neighbour(c.own, c.neighbour, c.usable, c.grow);
        // ASSERT ends the test here, so a failed result is never dereferenced on the next line.
        ASSERT_TRUE(sized) << sized.error().message;
        EXPECT_EQ(*sized, c.expected);
    }
    // The two add up to 399, less than twice 200, so no split can satisfy both and an error is
    // expected in place of sizes.
    auto small = resize_against_neighbour(200, 199, 900, true);
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error().message, "Stack is too small to resize safely");
}

// A step goes to the next preset only when it differs from the current height by more than 5, so a
// window a few points off a preset does not appear stuck on it.
TEST(WindowSizing, HeightPresetsOfAVerticalStrip) {
    struct Case {
        std::int32_t usable, height;
        bool grow;
        std::int32_t expected;
    };
    // Past the ends the height settles on the outermost preset. Growing from 2000 therefore gives
    // 1000, and shrinking from 100 gives 333, which is taller than before.
    const Case cases[] = {
        {1000, 300, true, 333},   // 333 > 305
        {1000, 330, true, 500},   // 333 is not more than 335
        {1000, 500, true, 667},
        {1000, 794, true, 800},
        {1000, 795, true, 1000},  // 800 is not more than 800
        {1000, 796, true, 1000},
        {1000, 2000, true, 1000},
        {1000, 1006, false, 1000},  // taller than the display: all of it
        {1000, 1000, false, 800},
        {1000, 672, false, 500},
        {1000, 505, false, 333},    // 500 is not less than 500
        {1000, 100, false, 333},
        {999, 300, true, 333},      // 332.667 rounds to 333
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.height << " of " << c.usable << (c.grow ? " grow" : " shrink"));
        EXPECT_EQ(step_height(c.usable, c.height, c.grow), c.expected);
    }
}

// Only the strip's own axis is centred; the other coordinate stays at the area's min. A strip
// longer than the area starts before it, as with 1201 in 1000, so it overhangs both sides.
TEST(WindowSizing, CentringAStrip) {
    const Rect usable{{0, 25}, {1000, 825}};
    // The parentheses around Point keep the macro from splitting its arguments at the comma inside
    // the braces.
    EXPECT_EQ(centred_strip_origin(usable, 600, core::LayoutAxis::Horizontal), (Point{200, 25}));
    EXPECT_EQ(centred_strip_origin(usable, 1201, core::LayoutAxis::Horizontal), (Point{-100, 25}));
    EXPECT_EQ(centred_strip_origin(usable, 0, core::LayoutAxis::Horizontal), (Point{500, 25}));
    // The area is 800 high, so the strip starts at 25 + (800 - 400) / 2 = 225.
    EXPECT_EQ(centred_strip_origin(usable, 400, core::LayoutAxis::Vertical), (Point{0, 225}));
    EXPECT_EQ(centred_strip_origin(Rect{{100, 0}, {1100, 800}}, 600, core::LayoutAxis::Horizontal), (Point{300, 0}));
}

}  // namespace
}  // namespace korvix_engine::layout

namespace korvix_engine::layout {
namespace {

TEST(WindowSizing, PreferredSizesAcrossAnAxisTurn) {
    struct Case {
        const char* name;
        std::optional<PreferredExtents> had;
        bool to_vertical;
        AxisTurn expected;
    };
    const Size bounds{640, 480};
    // The extent across the strip is taken from the bounds, and the one along it is kept if known:
    // turning vertical, 100 gives way to 640 while 300 stays. Turning horizontal also hands a
    // known width back as the second value.
    const Case cases[] = {
        {"to vertical, none", std::nullopt, true, {{640, std::nullopt}, std::nullopt}},
        {"to vertical, a height kept", PreferredExtents{100, 300}, true, {{640, 300}, std::nullopt}},
        {"to horizontal, none", std::nullopt, false, {{std::nullopt, 480}, std::nullopt}},
        {"to horizontal, the width back", PreferredExtents{900, 300}, false, {{900, 480}, 900}},
        {"to horizontal, no width", PreferredExtents{std::nullopt, 300}, false, {{std::nullopt, 480}, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preferred_after_axis_turn(c.had, bounds, c.to_vertical), c.expected);
    }
}

}  // namespace
}  // namespace korvix_engine::layout
