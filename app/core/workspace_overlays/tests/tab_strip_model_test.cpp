/*
 * Pins the tab strip's layout, its labels and its texts. The layout is a pure function of tab
 * count, selection and width, so its rectangles are compared exactly. The model takes windows and
 * titles through setters, and its label feeds the tooltip, so one test follows a title from the
 * model into the finished tooltip. Text from outside must come through as plain data: it may
 * neither be read as a format nor change the reading direction of the words around it.
 */
#include "app/core/workspace_overlays/tab_strip_model.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::workspace_overlays {
namespace {

using geometry::Rect;
using Tab = TabStripLayout::Tab;

// In the crowded row of 400, the padding takes 4 and the four gaps 8, which leaves 388. Four icons
// use 144, so the selected tab gets 244. It starts at 78, the next tab at 78 + 244 + 2 = 324, and
// the last one ends at 398, just before the right padding.
TEST(TabStripLayout, TabsShareTheRowUntilItIsCrowded) {
    // Two tabs in 300 points: 147 each after the padding and the gap.
    EXPECT_EQ(TabStripLayout::layout(2, 0, 300), (std::vector<Tab>{{{2, 2, 147, 24}, false}, {{151, 2, 147, 24}, false}}));
    // Five in 400 (80 a tab): all but the selected show their icon alone, 36
    // wide, and the selected one takes the rest.
    EXPECT_EQ(TabStripLayout::layout(5, 2, 400), (std::vector<Tab>{{{2, 2, 36, 24}, true},
                                                                   {{40, 2, 36, 24}, true},
                                                                   {{78, 2, 244, 24}, false},
                                                                   {{324, 2, 36, 24}, true},
                                                                   {{362, 2, 36, 24}, true}}));
    // Exactly 96 a tab is not crowded.
    EXPECT_FALSE(TabStripLayout::layout(3, 0, 288)[1].iconOnly);
    // The average is taken from the full width, before padding and gaps: 288 / 3 is 96, 287 / 3 is
    // just under. Tab 1 is read because the selected tab 0 keeps its label either way.
    EXPECT_TRUE(TabStripLayout::layout(3, 0, 287)[1].iconOnly);
    // Without a selected tab every tab is an icon.
    for (const Tab& tab : TabStripLayout::layout(4, std::nullopt, 200)) EXPECT_TRUE(tab.iconOnly);
    // No tabs must give an empty row, as there is no width per tab to work out.
    EXPECT_TRUE(TabStripLayout::layout(0, std::nullopt, 200).empty());
}

TEST(TabStripModel, LabelsFallBackToTheApplicationsName) {
    TabStripModel model;
    using engine_link::testing::window;
    model.setWindows({window(1, "Safari"), window(2, "Notes"), window(3, "Mail")});
    // Covers the three sources of a label: a title, an empty title that counts as missing, and no
    // entry at all for window 3.
    model.setTitles({{1, "Apple"}, {2, ""}});
    EXPECT_EQ(model.label(model.windows()[0]), "Apple");
    EXPECT_EQ(model.label(model.windows()[1]), "Notes");
    EXPECT_EQ(model.label(model.windows()[2]), "Mail");
    EXPECT_EQ(model.accessibilityLabel(model.windows()[0], 0), "Safari, Apple, tab 1 of 3");
    EXPECT_EQ(model.accessibilityLabel(model.windows()[1], 1), "Notes, tab 2 of 3");
    // The placeholders in this title must survive. Filling in the name first and then searching
    // the result for %d would put the position inside the title.
    model.setTitles({{3, "%d%@"}});
    EXPECT_EQ(model.accessibilityLabel(model.windows()[2], 2), "Mail, %d%@, tab 3 of 3") << "a title is data";
}

// A right-to-left override (U+202E) or embedding in a name would reverse
// everything after it: the name loses its controls and is isolated.
TEST(TabStripModel, OutsideTextCannotReorderWhatFollowsIt) {
    struct Case {
        std::string app, title, label, tooltip;
    };
    // Only the text that held controls is isolated, between U+2068 and U+2069; its neighbour stays
    // bare. In the third case the title is empty, so the tooltip shows the cleaned application
    // name instead. The last title is written right to left but holds no controls, so it passes
    // unchanged.
    const std::vector<Case> cases = {
        {"Safari", "\u202Eevil", "Safari, \u2068evil\u2069, tab 1 of 1", "\u2068evil\u2069\nRight-click for more"},
        {"\u202BApp\u202C", "Plan", "\u2068App\u2069, Plan, tab 1 of 1", "Plan\nRight-click for more"},
        {"\u202EApp", "", "\u2068App\u2069, tab 1 of 1", "\u2068App\u2069\nRight-click for more"},
        {"Safari", "\u05E9\u05DC\u05D5\u05DD", "Safari, \u05E9\u05DC\u05D5\u05DD, tab 1 of 1",
         "\u05E9\u05DC\u05D5\u05DD\nRight-click for more"},
    };
    // No key lookup is set, so the tooltip has no shortcut lines, yet the menu hint appears
    // because the pointer is not null.
    const store::TabActions actions;
    for (const Case& c : cases) {
        TabStripModel model;
        model.setWindows({engine_link::testing::window(1, c.app)});
        model.setTitles({{1, c.title}});
        EXPECT_EQ(model.accessibilityLabel(model.windows()[0], 0), c.label) << c.title;
        EXPECT_EQ(TabStripTexts::tooltip(model.label(model.windows()[0]), &actions), c.tooltip) << c.title;
    }
}

TEST(TabStripModel, AnnouncesOnlyChangedFields) {
    TabStripModel model;
    std::vector<TabStripModel::Field> fields;
    auto connection = model.changed.connect([&](TabStripModel::Field f) { fields.push_back(f); });
    EXPECT_TRUE(model.setSelectedWindowID(2));
    EXPECT_FALSE(model.setSelectedWindowID(2));
    // An empty map and false are the values a new model starts with, so neither is announced.
    EXPECT_FALSE(model.setTitles({}));
    EXPECT_FALSE(model.setReducedMotion(false));
    EXPECT_EQ(fields, (std::vector<TabStripModel::Field>{TabStripModel::Field::selectedWindowID}));
}

TEST(TabStripTexts, TooltipAndMenuShowTheShortcutsThatExist) {
    EXPECT_EQ(TabStripTexts::tooltip("Apple", nullptr), "Apple");

    store::TabActions actions;
    // Only one action has a key. The tooltip then leaves out the whole release line, and the menu
    // item "Release Tab" stands without trailing spaces.
    actions.keys = [](const std::string& action) -> std::optional<std::string> {
        if (action == "toggle-tabs") return "\u2303\u2325T";
        return std::nullopt;
    };
    EXPECT_EQ(TabStripTexts::tooltip("Apple", &actions), "Apple\nTabs or stack: \u2303\u2325T\nRight-click for more");
    const auto menu = TabStripTexts::menu(actions);
    ASSERT_EQ(menu.size(), 4U);
    EXPECT_EQ(menu[0], (TabStripTexts::MenuItem{"Show This Tab", ""}));
    EXPECT_EQ(menu[1].action, "-");
    EXPECT_EQ(menu[2], (TabStripTexts::MenuItem{"Release Tab", "unstack"}));
    // U+2066 and U+2069 hold the keys left to right, so their order survives in a right-to-left
    // menu.
    EXPECT_EQ(menu[3], (TabStripTexts::MenuItem{"Show Group as Stack    \u2066\u2303\u2325T\u2069", "toggle-tabs"}));

    actions.keys = [](const std::string&) -> std::optional<std::string> { return "\u2318U"; };
    EXPECT_EQ(TabStripTexts::tooltip("A", &actions),
              "A\nRelease tab: \u2318U\nTabs or stack: \u2318U\nRight-click for more");
}

}  // namespace
}  // namespace korvix_app::workspace_overlays
