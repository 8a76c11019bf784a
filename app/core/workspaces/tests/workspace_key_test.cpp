/*
 * Pins how a workspace key looks and reads. The look comes from a chip and the hover flag
 * together, while the texts depend on the number, the occupancy or the stored names, never on
 * hovering. A chip is written as its number, whether it is current and whether it has windows.
 */
#include "app/core/workspaces/workspace_key.h"

#include <gtest/gtest.h>

namespace korvix_app::workspaces {
namespace {

using Chip = WorkspaceSummary::Chip;
using K = WorkspaceKey;

TEST(WorkspaceKey, LookFollowsCurrentOccupiedAndHover) {
    struct Case {
        Chip chip;
        bool hovering;
        K::Fill fill;
        K::Ink ink;
        K::Dot dot;
        std::string value;
    };
    // Being current wins over hovering: the second case is hovered and keeps the brand fill. The
    // dot appears only with windows and takes the ink's colour, so it stays visible on that fill.
    const Case cases[] = {
        {{2, true, false}, false, K::Fill::brand, K::Ink::white, K::Dot::none, "Empty"},  // current, no windows
        {{2, true, true}, true, K::Fill::brand, K::Ink::white, K::Dot::white, "Has windows"},
        {{3, false, true}, false, K::Fill::clear, K::Ink::ink, K::Dot::ink, "Has windows"},
        {{3, false, true}, true, K::Fill::hover, K::Ink::ink, K::Dot::ink, "Has windows"},
        {{4, false, false}, false, K::Fill::clear, K::Ink::ink, K::Dot::none, "Empty"},
    };
    for (const Case& c : cases) {
        const K key = K::of(c.chip, c.hovering);
        EXPECT_EQ(key.fill, c.fill) << c.chip.number << (c.hovering ? " hovered" : "");
        EXPECT_EQ(key.ink, c.ink) << c.chip.number;
        EXPECT_EQ(key.dot, c.dot) << c.chip.number;
        EXPECT_EQ(key.selected, c.chip.isCurrent);
        EXPECT_EQ(key.semibold, c.chip.isCurrent);
        EXPECT_EQ(K::value(c.chip), c.value);
    }
}

TEST(WorkspaceKey, ReadsItsNameButShowsItsNumber) {
    // Workspace 4 has no entry, so its label falls back to the number.
    const std::map<std::int64_t, std::string> names{{3, "Mail"}};
    EXPECT_EQ(K::label({3, false, true}, names), "3 \u00b7 Mail");
    EXPECT_EQ(K::label({4, false, true}, names), "Workspace 4");
    EXPECT_EQ(K::tooltip(4), "Switch to workspace 4");
    EXPECT_EQ(K::identifier(3), "workspaces.3");
}

}  // namespace
}  // namespace korvix_app::workspaces
