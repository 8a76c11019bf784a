// Pure maths of the window and display interfaces: frame conversion with its
// rounding and paddings, the sizes written, display bounds and the usable area.

#include <gtest/gtest.h>

#include "engine/manager/display.h"
#include "engine/manager/window_frame.h"

namespace korvix_engine::manager {
namespace {

// Takes two corners, not an origin and a size.
Frame frame(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) { return Frame{{x0, y0}, {x1, y1}}; }

TEST(WindowFrame, OddSizesKeepEveryPointAndPaddingsWidenBothSides) {
    // Padding moves both edges outwards: position 100 with width 200 and a horizontal padding of 8
    // gives 92 to 308. In the negative case -10.5 rounds to -11, away from zero. A width of 3e10
    // is held to the largest 32-bit value instead of overflowing.
    const struct {
        macos::Point position;
        macos::Size size;
        std::int32_t hpad, vpad;
        Frame expected;
    } cases[] = {
        {{0, 0}, {101, 51}, 0, 0, frame(0, 0, 101, 51)},
        {{0, 0}, {1441, 900}, 0, 0, frame(0, 0, 1441, 900)},
        {{10.5, 20.4}, {100.2, 50.5}, 0, 0, frame(11, 20, 111, 71)},  // halves away from zero
        {{-10.5, 0}, {5, 5}, 0, 0, frame(-11, 0, -6, 5)},
        {{100, 50}, {200, 100}, 8, 4, frame(92, 46, 308, 154)},
        {{0, 0}, {3e10, 10}, 0, 0, frame(0, 0, 2147483647, 10)},  // saturates
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_from_ax(c.position, c.size, c.hpad, c.vpad), c.expected)
            << c.position.x << "," << c.position.y << " " << c.size.width << "x" << c.size.height;
}

TEST(WindowFrame, WrittenSizesLoseTwiceThePaddingButNeverReachZero) {
    // The padding counts on both sides: 216 - 2 * 8 = 200 and 108 - 2 * 4 = 100.
    EXPECT_EQ(ax_size_for(216, 108, 8, 4), (macos::Size{200, 100}));
    // 16 - 2 * 8 and 8 - 2 * 4 both come to 0, which is raised to 1; a negative size on the next
    // line ends the same way.
    EXPECT_EQ(ax_size_for(16, 8, 8, 4), (macos::Size{1, 1}));
    EXPECT_EQ(ax_size_for(-5, 0, 0, 0), (macos::Size{1, 1}));
    // The reverse of the padded case in the test above: 92 + 8 = 100 and 46 + 4 = 50.
    EXPECT_EQ(ax_position_for(92, 46, 8, 4), (macos::Point{100, 50}));
}

// A staged frame may leave every display, or stay on the window's own; any
// part of it on another display hands the window over.
TEST(WindowFrame, AFrameReachesAnotherDisplayOnlyBesideTheOneHoldingMostOfTheWindow) {
    // The left display meets the main one at x 0, and the upper one meets it at y 0. The upper one
    // has nothing at negative x, so a window leaving the main display to the left does not touch
    // it.
    const Frame main = frame(0, 0, 1728, 1117), left = frame(-1440, 0, 0, 900), above = frame(0, -1080, 1920, 0);
    const Frame both[] = {left, main};
    const Frame alone[] = {main};
    const Frame stacked[] = {main, above};
    // Overlap has to be real: a staged left edge at -1 reaches the left display, while one at 0
    // only touches it. The home display is the one holding most of the window now: from -1000 to
    // 200 that is the left one, so staging onto the main one counts. A window on no display has no
    // home, and the answer is false even though its staged frame covers both.
    const struct {
        const char* what;
        Frame now, staged;
        std::span<const Frame> displays;
        bool expected;
    } cases[] = {
        {"off the left edge, no display there", frame(1500, 100, 1728, 400), frame(-272, 100, 1728, 400), alone, false},
        {"within its own display", frame(1500, 100, 1728, 400), frame(1328, 100, 1728, 400), both, false},
        {"onto the display on the left", frame(1500, 100, 1728, 400), frame(-272, 100, 1728, 400), both, true},
        {"a point onto it", frame(1500, 100, 1728, 400), frame(-1, 100, 1728, 400), both, true},
        {"edge to edge with it", frame(1500, 100, 1728, 400), frame(0, 100, 1728, 400), both, false},
        {"mostly on the left one, staged onto the main one", frame(-1000, 100, 200, 400), frame(-100, 100, 1000, 400),
         both, true},
        {"beside a display above, below it", frame(1500, 100, 1728, 400), frame(-272, 100, 1728, 400), stacked, false},
        {"on no display", frame(5000, 100, 5200, 400), frame(-272, 100, 1728, 400), both, false},
    };
    for (const auto& c : cases) EXPECT_EQ(reaches_another_display(c.now, c.staged, c.displays), c.expected) << c.what;
}

TEST(DisplayGeometry, BoundsRoundTheOriginAndTheFarEdgeSeparately) {
    EXPECT_EQ(frame_from_rect({{0, 0}, {1441, 900}}), frame(0, 0, 1441, 900));
    // The far edge is rounded from -0.5 + 900 = 899.5 to 900. Adding the height to the already
    // rounded origin would give 899.
    EXPECT_EQ(frame_from_rect({{-1440, -0.5}, {1440, 900}}), frame(-1440, -1, 0, 900));
}

TEST(DisplayGeometry, UsableAreaTakesTheTallerOfMenuBarAndNotchThenPaddingsAndDock) {
    // Top and left paddings come from the options, right and bottom from the separate padding
    // settings, so the results below depend on both sources.
    config::InnerConfig inner;
    inner.options.padding_top = 4;
    inner.options.padding_left = 2;
    inner.padding = config::PaddingOptions{};
    inner.padding->right = 6;
    inner.padding->bottom = 3;
    const config::Config config(inner);

    Display display;
    display.bounds = frame(0, 0, 1728, 1117);
    display.menubar_height = 24;
    display.notch_height = 32;
    // The notch of 32 beats the menu bar of 24, so the top is 32 + 4 = 36. The left is 2 + 70 =
    // 72, the right 1728 - 6 = 1722 and the bottom 1117 - 3 = 1114.
    EXPECT_EQ(actual_display_bounds(display, DockPosition{DockPosition::Edge::Left, 70}, config),
              frame(72, 36, 1722, 1114));

    // The configured 40 now beats the notch, giving a top of 40 + 4 = 44. The Dock below takes 60
    // more off the bottom: 1117 - 3 - 60 = 1054.
    display.menubar_height_override = 40;
    EXPECT_EQ(actual_display_bounds(display, DockPosition{DockPosition::Edge::Bottom, 60}, config),
              frame(2, 44, 1722, 1054));
    EXPECT_EQ(actual_display_bounds(display, DockPosition{DockPosition::Edge::Right, 50}, config).max.x, 1672);
    // A hidden Dock takes no room whatever size it carries, just like having no Dock reading.
    EXPECT_EQ(actual_display_bounds(display, DockPosition{DockPosition::Edge::Hidden, 50}, config),
              actual_display_bounds(display, std::nullopt, config));
}

TEST(DisplayGeometry, TheBandBelowTheTopIsTheTallerOfMenuBarAndNotch) {
    // A configured height replaces the measured menu bar before the comparison with the notch, so
    // a configured 0 drops the 24 and the notch of 38 wins.
    const struct {
        const char* what;
        std::uint32_t menu_bar;
        std::optional<std::uint32_t> configured;
        std::uint32_t notch;
        std::int32_t top;
    } cases[] = {
        {"the menu bar", 24, std::nullopt, 0, 24},
        {"a taller notch", 24, std::nullopt, 38, 38},
        {"the configured height over the measured one", 24, 50, 38, 50},
        {"a configured zero leaves the notch", 24, 0, 38, 38},
        {"no band at all", 0, std::nullopt, 0, 0},
        {"held to the coordinate range", 4'000'000'000u, std::nullopt, 0, INT32_MAX},
    };
    for (const auto& c : cases) {
        Display display;
        // The top edge is at 100 and not 0, so an inset of 24 has to give 124. The sum saturates,
        // which the last case needs.
        display.bounds = frame(-1440, 100, 0, 1000);
        display.menubar_height = c.menu_bar;
        display.menubar_height_override = c.configured;
        display.notch_height = c.notch;
        EXPECT_EQ(display::top_inset(display), c.top) << c.what;
        const Frame below = display::frame_below_menu_bar(display);
        EXPECT_EQ(below.min, (core::Point{-1440, core::add_sat(100, c.top)})) << c.what;
        EXPECT_EQ(below.max, display.bounds.max) << c.what;
    }
}

macos::ManagedSpace space(std::int64_t id) { return macos::ManagedSpace{id}; }

TEST(DisplayGeometry, ManagedSpacesMatchMainOrTheUuidAndSkipBadIds) {
    using Spaces = std::optional<std::vector<macos::SpaceId>>;
    // Only the ids 1 and 3 survive from the first display; the negative id, the text id and the
    // empty one are dropped. An empty list of spaces stays an empty list, while an absent one
    // gives no answer.
    const std::vector<macos::ManagedDisplay> separate = {
        {"AAAA", std::vector<macos::ManagedSpace>{space(1), space(-2), macos::ManagedSpace{std::string("x")},
                                                  macos::ManagedSpace{}, space(3)}},
        {"BBBB", std::vector<macos::ManagedSpace>{}},
        {"CCCC", std::nullopt},
    };
    EXPECT_EQ(display::display_spaces(separate, "AAAA"), (Spaces{{1, 3}}));
    EXPECT_EQ(display::display_spaces(separate, "BBBB"), (Spaces{std::vector<macos::SpaceId>{}}));
    EXPECT_EQ(display::display_spaces(separate, "CCCC"), std::nullopt);
    EXPECT_EQ(display::display_spaces(separate, "aaaa"), std::nullopt);  // exact comparison

    // A single entry named Main answers for whatever identifier is asked.
    const std::vector<macos::ManagedDisplay> shared = {{"Main", std::vector<macos::ManagedSpace>{space(5)}}};
    EXPECT_EQ(display::display_spaces(shared, "ANY"), (Spaces{{5}}));
}

}  // namespace
}  // namespace korvix_engine::manager
