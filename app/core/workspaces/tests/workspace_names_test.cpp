/*
 * Pins the rules for workspace names, from cleaning typed text to the stored map, and how
 * workspace shortcuts give way to chords in use elsewhere. The functions return new values, so
 * each expectation compares a whole result.
 */
#include "app/core/workspaces/workspace_names.h"

#include <gtest/gtest.h>

namespace korvix_app::workspaces {
namespace {

TEST(WorkspaceNames, CleaningAndSanitising) {
    // Each line-break character becomes its own space, so \r\n leaves two; inner runs are not
    // merged.
    EXPECT_EQ(WorkspaceNames::clean("  Mail\nand\r\nchat \t"), "Mail and  chat");
    EXPECT_EQ(WorkspaceNames::clean(" \n\u2028 "), std::nullopt);
    // The 41 characters are cut to 40, which leaves a space at the end for the trim to remove.
    EXPECT_EQ(WorkspaceNames::clean(std::string(39, 'x') + " y"), std::string(39, 'x'));  // cut, then trimmed
    EXPECT_EQ(WorkspaceNames::clean("a  b"), "a  b");

    // Keys are parsed and rewritten, so "+5" becomes "5" and "06" becomes "6". 0, 10, -1, letters
    // and blank names drop out.
    const StoredNames stored = {{"3", "  Mail\nbox  "}, {"10", "Ten"}, {"0", "Zero"}, {"x", "Letters"},
                                {"4", "   "},          {"+5", "Plus"}, {"06", "Six"}, {"-1", "Minus"}};
    EXPECT_EQ(WorkspaceNames::sanitized(stored),
              (StoredNames{{"3", "Mail box"}, {"5", "Plus"}, {"6", "Six"}}));
    EXPECT_EQ(WorkspaceNames::byNumber(stored).at(3), "Mail box");
}

TEST(WorkspaceNames, RenamingAndLabels) {
    const StoredNames stored = {{"1", "Code"}, {"junk", "kept"}};
    EXPECT_EQ(WorkspaceNames::renaming(2, " Mail ", stored),
              (StoredNames{{"1", "Code"}, {"2", "Mail"}, {"junk", "kept"}}));
    // A blank name removes the entry. Unlike sanitized(), renaming leaves the unreadable key
    // alone.
    EXPECT_EQ(WorkspaceNames::renaming(1, "  ", stored), (StoredNames{{"junk", "kept"}}));
    EXPECT_EQ(WorkspaceNames::renaming(10, "Ten", stored), stored);
    EXPECT_EQ(WorkspaceNames::label(3, {{3, "Mail"}}), "3 \u00b7 Mail");
    EXPECT_EQ(WorkspaceNames::label(4, {{3, "Mail"}}), "Workspace 4");
}

TEST(WorkspaceShortcuts, WorkspaceChordsGiveWayToOtherFeatures) {
    const std::vector<settings::ShortcutBinding> bindings = {
        {"workspace-1", "ctrl+alt+1;ctrl+alt+shift+1; weird+1"},
        {"focus-left", "ctrl+alt+1"},
        {"move-to-workspace-2", "ctrl+alt+2"},
        {"workspace-3", "Ctrl + Alt + 3"},
    };
    EXPECT_EQ(WorkspaceShortcuts::yielding({}, bindings), bindings);
    // Chords match whatever the order of their modifiers, so "alt+ctrl+1" removes "ctrl+alt+1".
    // The chords left are joined again without spaces.
    auto yielded = WorkspaceShortcuts::yielding({"alt+ctrl+1", "alt+ctrl+2", "alt+ctrl+9"}, bindings);
    EXPECT_EQ(yielded[0], (settings::ShortcutBinding{"workspace-1", "ctrl+alt+shift+1;weird+1"}));
    EXPECT_EQ(yielded[1], bindings[1]);  // not a workspace action
    // Losing its last chord leaves the binding in the list with empty keys.
    EXPECT_EQ(yielded[2], (settings::ShortcutBinding{"move-to-workspace-2", ""}));
    EXPECT_EQ(yielded[3], bindings[3]);  // nothing removed: the key stays exactly as written
}

}  // namespace
}  // namespace korvix_app::workspaces
