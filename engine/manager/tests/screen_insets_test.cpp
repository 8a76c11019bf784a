// A display's notch and Dock as its screens report them.

#include "engine/manager/screen_insets.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvix_engine::manager::display {
namespace {

using Edge = DockPosition::Edge;

// Takes an origin and a size, while Frame holds two corners.
Frame screen_frame(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return Frame{{x, y}, {x + width, y + height}};
}

TEST(DockFromVisibleFrame, TheRoomTheVisibleFrameLeavesNamesTheDockEdge) {
    // A 1920 x 1080 display with a 24-point menu bar.
    const Display display{1, screen_frame(0, 0, 1920, 1080), 24, std::nullopt, 0};
    struct Case {
        const char* what;
        macos::Rect visible;
        DockPosition expected;
    };
    // The sizes follow from the gaps: 64 - 0 on the left, 1920 - 1840 = 80 on the right, and 1080
    // - 24 - 986 = 70 at the bottom. A visible height of 1056 uses up all the room, so the Dock is
    // hidden.
    const Case cases[] = {
        {"starts 64 points right of the frame", {{64, 0}, {1856, 1056}}, {Edge::Left, 64}},
        {"ends 80 points left of the frame", {{0, 0}, {1840, 1056}}, {Edge::Right, 80}},
        {"70 points shorter than the room below the menu bar", {{0, 70}, {1920, 986}}, {Edge::Bottom, 70}},
        {"fills the room below the menu bar", {{0, 0}, {1920, 1056}}, {Edge::Hidden, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(dock_from_visible_frame(display, c.visible), c.expected) << c.what;

    Display notched = display;
    // The top becomes 38, and 1080 - 38 = 1042 leaves no gap for a Dock.
    notched.notch_height = 38;
    EXPECT_EQ(dock_from_visible_frame(notched, {{0, 0}, {1920, 1042}}), (DockPosition{Edge::Hidden, 0}))
        << "the notch, taller than the menu bar, is the top";
    // 1080 - 50 leaves 1030, which is 30 more than the visible height.
    notched.menubar_height_override = 50;
    EXPECT_EQ(dock_from_visible_frame(notched, {{0, 0}, {1920, 1000}}), (DockPosition{Edge::Bottom, 30}))
        << "the configured menu-bar height counts over the measured one";
}

TEST(SameDock, AHiddenDockIsTheSameWhateverItsSize) {
    EXPECT_TRUE(same_dock({Edge::Hidden, 0}, {Edge::Hidden, 12}));
    EXPECT_TRUE(same_dock({Edge::Left, 64}, {Edge::Left, 64}));
    EXPECT_FALSE(same_dock({Edge::Left, 64}, {Edge::Left, 65}));
    EXPECT_FALSE(same_dock({Edge::Left, 64}, {Edge::Right, 64}));
}

TEST(ScreenInsets, TheNotchAndDockComeFromTheScreenOfThatNumber) {
    // This display starts at x 1920, so its Dock is measured from there: 1984 - 1920 = 64.
    const Display display{2, screen_frame(1920, 0, 1920, 1080), 24, std::nullopt, 0};
    // Screen 1 would imply a Dock at the bottom, so a reading taken from the wrong screen fails
    // the test. The 37.5 on screen 2 checks the rounding to 38.
    const std::vector<macos::ScreenInfo> screens = {
        {1, {{0, 0}, {1920, 1080}}, {{0, 0}, {1920, 1000}}, 0, 1},
        {2, {{1920, 0}, {1920, 1080}}, {{1984, 0}, {1856, 1042}}, 37.5, 2},
    };
    const ScreenInsets insets = read_screen_insets(display, screens);
    EXPECT_EQ(insets.notch_height, 38u);
    EXPECT_EQ(insets.dock, (DockPosition{Edge::Left, 64}));
    // No screen has number 3, so the Dock stays empty, which is different from hidden.
    EXPECT_FALSE(read_screen_insets(Display{3, screen_frame(0, 0, 10, 10), 0, std::nullopt, 0}, screens).dock);
}

}  // namespace
}  // namespace korvix_engine::manager::display
