/*
 * Runs the screen choice over tables of cases on two screens standing side by side, the right one
 * larger. group() and stateWith() build engine states holding little more than the fields the
 * choice reads, and results are compared by display id. A missing result becomes an empty
 * optional, so the cases without screens fit into the same tables.
 */
#include "app/core/overlays/overlay_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace korvix_app::overlays {
namespace {

using engine_link::EngineState;
using geometry::Point;
using ports::Screen;

// The two frames meet at x = 1440, which the shared-edge test relies on.
const Screen kLeft{1, "Built-in", {0, 0, 1440, 900}, {0, 0, 1440, 875}, 2};
const Screen kRight{2, "Studio", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1055}, 2};
const std::vector<Screen> kBoth{kLeft, kRight};

// Leaving `visible` out keeps it unset, which the choice treats as shown; a hidden group has to
// pass false.
EngineState::Group group(std::int64_t display, bool focused, std::optional<bool> visible = std::nullopt) {
    EngineState::Group g;
    g.id = "g" + std::to_string(display);
    g.displayId = display;
    g.focused = focused;
    g.visible = visible;
    return g;
}

EngineState stateWith(std::vector<EngineState::Group> groups) {
    EngineState state;
    state.groups = std::move(groups);
    return state;
}

TEST(OverlayScreen, ChoosesTheFocusedStripsDisplayThenThePointerThenMain) {
    const Point onLeft{100, 100};
    const Point onRight{2000, 100};
    const Point nowhere{-500, -500};
    // The focused group comes second, so taking the first group without looking at its focus would
    // fail.
    const EngineState focusedRight = stateWith({group(1, false), group(2, true)});
    // The group on display 2 has the focus but is hidden, and the other has no focus, so the
    // pointer decides.
    const EngineState hiddenFocus = stateWith({group(2, true, false), group(1, false)});
    // No screen has display 9. The second focused group names display 2, so an answer of 2 would
    // mean that later groups were tried.
    const EngineState focusWithoutScreen = stateWith({group(9, true), group(2, true)});
    // Its `groups` stays unset, which is a different case from an empty list.
    const EngineState noGroups;
    struct Case {
        const char* name;
        const EngineState* state;
        std::vector<Screen> screens;
        std::optional<Screen> main;
        Point pointer;
        std::optional<std::uint32_t> expected;
    };
    // In the first four cases every later fallback leads to screen 1, so an answer of 2 shows that
    // the named rule decided.
    const Case cases[] = {
        {"focused strip beats the pointer", &focusedRight, kBoth, kLeft, onLeft, 2},
        {"no state: the pointer's screen", nullptr, kBoth, kLeft, onRight, 2},
        {"state without groups: the pointer's screen", &noGroups, kBoth, kLeft, onRight, 2},
        {"pointer off every screen: main", nullptr, kBoth, kRight, nowhere, 2},
        {"no main either: the first screen", nullptr, kBoth, std::nullopt, nowhere, 1},
        {"a hidden focused group is skipped", &hiddenFocus, kBoth, kLeft, onLeft, 1},
        {"the first focused group without a screen falls to the pointer", &focusWithoutScreen, kBoth, kLeft, onLeft, 1},
        {"no screens: nothing, main or not", &focusedRight, {}, kLeft, onLeft, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto screen = OverlayScreen::target(c.state, c.screens, c.main, c.pointer);
        EXPECT_EQ(screen ? std::optional(screen->displayID) : std::nullopt, c.expected) << c.name;
    }
}

TEST(OverlayScreen, APointerOnASharedEdgeBelongsToOneScreen) {
    // x = 1440 is the right screen's first column; y = 0 is below the left screen.
    EXPECT_EQ(OverlayScreen::target(nullptr, kBoth, std::nullopt, {1440, 50})->displayID, 2u);
    // The point is on the left frame's excluded bottom edge and outside the right frame in x, so
    // the answer comes from the main screen passed in. The first screen would have given 1.
    EXPECT_EQ(OverlayScreen::target(nullptr, kBoth, kRight, {100, 0})->displayID, 2u);
    // Of two screens stacked one above the other, the lower one therefore owns the shared edge, as
    // this is its top.
    EXPECT_TRUE(OverlayScreen::pointerIn({100, 900}, kLeft.frame));
    EXPECT_FALSE(OverlayScreen::pointerIn({100, 0}, kLeft.frame));
}

TEST(OverlayScreen, TheMainScreenIsTheKeyWindowsElseTheFirst) {
    struct Case {
        const char* name;
        std::vector<Screen> screens;
        std::optional<geometry::Rect> key;
        std::optional<std::uint32_t> expected;
    };
    // All overlaps here are 600 high, so the widths decide: the window at x = 1300 has 140 points
    // on the left screen and 660 on the right, the one at x = 800 has 640 and 160.
    const Case cases[] = {
        {"no key window: the first screen", kBoth, std::nullopt, 1},
        {"a key window on the second screen", kBoth, geometry::Rect{1600, 100, 800, 600}, 2},
        {"across both: the screen with more of it", kBoth, geometry::Rect{1300, 100, 800, 600}, 2},
        {"across both, more on the first", kBoth, geometry::Rect{800, 100, 800, 600}, 1},
        {"off every screen: the first", kBoth, geometry::Rect{-3000, -3000, 100, 100}, 1},
        {"no screens: nothing", {}, geometry::Rect{0, 0, 100, 100}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto screen = OverlayScreen::main(c.screens, c.key);
        EXPECT_EQ(screen ? std::optional(screen->displayID) : std::nullopt, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace korvix_app::overlays
