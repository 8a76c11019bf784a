// The arrow keys and activation over plain rows.

#include <gtest/gtest.h>

#include "app/core/menu_panel/panel_keyboard.h"

namespace korvix_app::menu_panel {
namespace {

using Strings = std::vector<std::string>;

// Rows made here capture the address of their log and a copy of their id, so the log must outlive
// them and stay where it is, while the rows can be copied freely.
struct Log {
    Strings events;
    MenuPopoverItem row(std::string id, bool disabled = false, bool closes = false) {
        MenuPopoverItem item;
        item.id = id;
        item.disabled = disabled;
        item.closes = closes;
        item.action = [this, id] { events.push_back("ran " + id); };
        return item;
    }
};

// Walking goes over one flat list of enabled ids, here a, c, d, so group borders do not count:
// down from a skips the disabled b and lands on c in the next group, and down from d wraps to a.
TEST(PanelKeyboard, ArrowsWalkEnabledRowsAcrossGroupsAndWrap) {
    Log log;
    const MenuPopoverGroups groups = {{log.row("a"), log.row("b", true)}, {log.row("c")}, {log.row("d")}};
    EXPECT_EQ(PanelKeyboard::navigable(groups), (Strings{"a", "c", "d"}));
    struct Case {
        HighlightMove move;
        std::optional<std::string> from;
        std::optional<std::string> to;
    };
    using enum HighlightMove;
    for (const Case& c : std::vector<Case>{
             {down, std::nullopt, "a"},
             {up, std::nullopt, "d"},
             {down, "a", "c"},
             {down, "d", "a"},
             {up, "a", "d"},
             {up, "c", "a"},
             {down, "b", "a"},   // disabled: counts as nothing highlighted
             {up, "gone", "d"},  // no longer listed: the same
             {left, "c", "c"},
             {right, std::nullopt, std::nullopt},
         }) {
        EXPECT_EQ(PanelKeyboard::moved(c.move, c.from, groups), c.to)
            << int(c.move) << " from " << c.from.value_or("nothing");
    }
    // With no enabled row the old highlight comes back as it was, even though x itself is
    // disabled.
    EXPECT_EQ(PanelKeyboard::moved(down, "x", {{log.row("x", true)}}), "x") << "nothing to walk: unchanged";
}

TEST(PanelKeyboard, ActivationRunsOnlyAnEnabledRowAndClosesThePanelFirst) {
    Log log;
    // The id stay appears twice on purpose, and off is both disabled and closing, so a wrong
    // activation of it would leave a dismiss in the log as well.
    const MenuPopoverGroups groups = {{log.row("stay"), log.row("off", true, true)}, {log.row("close", false, true)},
                                      {log.row("stay")}};
    const auto dismiss = [&] { log.events.push_back("dismiss"); };
    EXPECT_FALSE(PanelKeyboard::activate(std::nullopt, groups, dismiss)) << "Return with nothing highlighted";
    EXPECT_FALSE(PanelKeyboard::activate("gone", groups, dismiss));
    EXPECT_FALSE(PanelKeyboard::activate("off", groups, dismiss));
    EXPECT_TRUE(log.events.empty());

    EXPECT_TRUE(PanelKeyboard::activate("close", groups, dismiss));
    EXPECT_TRUE(PanelKeyboard::activate("stay", groups, dismiss));
    // Only close asks for the panel to go away, so there is one dismiss, logged before that row's
    // own action.
    EXPECT_EQ(log.events, (Strings{"dismiss", "ran close", "ran stay"})) << "the first row with the id, once";
}

}  // namespace
}  // namespace korvix_app::menu_panel
