/*
 * Checks how shortcut bindings become the cheat sheet's columns of rows, and how many columns
 * stand side by side at a given width. The bindings go in with a translator that hands each key
 * back, so titles are compared untranslated. Rows are then looked up by action, whichever column
 * they landed in.
 */
#include "app/core/overlays/cheat_sheet_content.h"

#include <gmock/gmock.h>

namespace korvix_app::overlays {
namespace {

using catalog::ShortcutGroup;

std::string untranslatedKey(std::string_view key) { return std::string(key); }

// The result points into `columns`, which has to outlive it; null means that no column has a row
// for the action.
const CheatSheetContent::Row* cheatSheetRow(const std::vector<CheatSheetContent::Column>& columns, std::string_view action) {
    for (const auto& column : columns)
        for (const auto& row : column.rows)
            if (row.action == action) return &row;
    return nullptr;
}

TEST(CheatSheetContent, ColumnsFollowTheGroupsAndFamiliesStandInOneRow) {
    const std::vector<settings::ShortcutBinding> bindings{
        {"focus-left", "ctrl+alt+h; ctrl+alt+left"},  // only the first chord shows
        {"focus-left", "cmd+j"},                        // a second binding of the action is not read
        {"focus-1", "ctrl+alt+1"},
        {"focus-2", "ctrl+alt+2"},  // a later member of its family
        {"workspace-1", "ctrl+1"},
        {"no-such-action", "ctrl+x"},
        {"focus-right", ""},  // no chord
    };
    const auto columns = CheatSheetContent::columns(bindings, untranslatedKey);
    // The index accesses below need these five columns, so a wrong count stops the test here.
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].group, ShortcutGroup::focus);
    EXPECT_EQ(columns[0].title, "Focus");
    EXPECT_EQ(columns[4].title, "Workspaces");
    EXPECT_TRUE(columns[1].rows.empty()) << "a group without bound actions keeps its header";

    const auto* left = cheatSheetRow(columns, "focus-left");
    ASSERT_NE(left, nullptr);
    // The expected keycaps come from a binding with one chord, so a row built from the chord after
    // the semicolon would fail.
    EXPECT_EQ(left->keycaps, (settings::ShortcutBinding{"focus-left", "ctrl+alt+h"}.keycapGroups().front()));
    const auto* jump = cheatSheetRow(columns, "focus-1");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->title, "Jump to window 1\u20139");
    EXPECT_EQ(jump->keycaps.back(), "1\u20139");
    // The row of focus-1 already stands for 1 to 9, so focus-2 gets none of its own.
    EXPECT_EQ(cheatSheetRow(columns, "focus-2"), nullptr);
    EXPECT_NE(cheatSheetRow(columns, "workspace-1"), nullptr);
    EXPECT_EQ(cheatSheetRow(columns, "no-such-action"), nullptr);
    EXPECT_EQ(cheatSheetRow(columns, "focus-right"), nullptr);
}

TEST(CheatSheetContent, FourGroupsARowFromSevenHundredPoints) {
    EXPECT_EQ(CheatSheetContent::columnsPerRow(760), 4);
    // 700 itself still gives four columns; half a point less drops straight to two.
    EXPECT_EQ(CheatSheetContent::columnsPerRow(700), 4);
    EXPECT_EQ(CheatSheetContent::columnsPerRow(699.5), 2);
}

}  // namespace
}  // namespace korvix_app::overlays
