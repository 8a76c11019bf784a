/*
 * Checks the table of bindable actions, its numbered families, its titles and the presets built
 * from it. The order of the rows matters, because default bindings and presets follow it. Default
 * chords are stored in serialised form, and several chords of one action are joined with
 * semicolons in a binding. The table is also held against the automation verbs, so an action that
 * nothing can run is caught here.
 */
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_preset.h"

#include <gtest/gtest.h>

#include <set>

#include "app/core/automation/automation_table.h"
#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {
namespace {

// Identity translator for titles and family summaries.
std::string sameText(std::string_view key) { return std::string(key); }

// Returns the whole key text, which may hold several chords. A missing action records a failure
// before the empty text is returned, so it cannot pass for an unbound action.
std::string keyOf(const std::vector<settings::ShortcutBinding>& bindings, std::string_view action) {
    for (const auto& binding : bindings)
        if (binding.action == action) return binding.key;
    ADD_FAILURE() << "no binding for " << action;
    return {};
}

TEST(ShortcutCatalogActions, RowsInCatalogOrderWithParseableDefaults) {
    const auto& actions = ShortcutCatalog::actions();
    ASSERT_EQ(actions.size(), 53u);
    EXPECT_EQ(actions[0].action, "focus-left");
    EXPECT_EQ(actions[6].action, "focus-1");
    EXPECT_EQ(actions[14].action, "focus-9");
    EXPECT_EQ(actions[15].action, "move-left");
    EXPECT_EQ(actions[16].action, "move-right");
    // From index 35 the two workspace families alternate: workspace-1, move-to-workspace-1,
    // workspace-2 and so on. Nine pairs fill 35 to 52, which gives 53 rows. The command catalog
    // lists the families one after the other instead.
    EXPECT_EQ(actions[35].action, "workspace-1");
    EXPECT_EQ(actions[36].action, "move-to-workspace-1");
    EXPECT_EQ(actions.back(), (ShortcutActionInfo{"move-to-workspace-9", ShortcutGroup::workspaces,
                                                  {"ctrl+alt+cmd+shift+9"}}));
    // The letter chord comes first and the arrow chord second; the vim and arrows presets each
    // keep one of them.
    EXPECT_EQ(actions[16].defaults, (std::vector<std::string>{"ctrl+alt+shift+l", "ctrl+alt+shift+right"}));
    EXPECT_EQ(actions[18].defaults, (std::vector<std::string>{"ctrl+alt+shift+j", "ctrl+alt+shift+down"}));

    std::set<std::string> ids;
    for (const auto& row : actions) {
        ids.insert(row.action);
        for (const auto& text : row.defaults) {
            auto chord = keys::KeyChord::parsing(text);
            ASSERT_TRUE(chord) << text;
            // Parsing and writing back must give the same text, so defaults can be compared with
            // serialised chords as plain strings.
            EXPECT_EQ(chord->serialized(), text);  // stored in serialised form
        }
    }
    EXPECT_EQ(ids.size(), 53u);
    EXPECT_EQ(ShortcutCatalog::knownActions().size(), 53u);
    EXPECT_EQ(ShortcutCatalog::defaultBindings()[0], (settings::ShortcutBinding{"focus-left", "ctrl+alt+h;ctrl+alt+left"}));
    EXPECT_EQ(coding::rawValue(actions[29].group), "Windows");
}

TEST(ShortcutCatalogActions, EveryActionRunsAnAutomationVerb) {
    const auto& shortcuts = automation::AutomationTable::shortcuts();
    // Equal sizes plus the lookup below rule out gaps on either side: no action without a verb and
    // no leftover entry in the table.
    EXPECT_EQ(shortcuts.size(), ShortcutCatalog::actionNames().size());
    for (const auto& action : ShortcutCatalog::actionNames()) EXPECT_TRUE(shortcuts.contains(action)) << action;
}

TEST(ShortcutCatalogLookup, ExactIdsOnly) {
    ASSERT_NE(ShortcutCatalog::info("center"), nullptr);
    EXPECT_EQ(ShortcutCatalog::info("center")->group, ShortcutGroup::layout);
    EXPECT_EQ(ShortcutCatalog::info("Center"), nullptr);
    EXPECT_EQ(ShortcutCatalog::info("zoom"), nullptr);
}

TEST(ShortcutCatalogNumbers, FamiliesAndTheirMembers) {
    using K = ShortcutCatalog::WorkspaceKind;
    EXPECT_EQ(ShortcutCatalog::jumpNumber("focus-3"), 3);
    // Only a single digit from 1 to 9 right after the prefix counts. Signs, blanks, zero and
    // two-digit numbers are refused, not trimmed or clamped.
    for (const char* id : {"focus-left", "focus-", "focus-0", "focus-10", "focus--3", "focus-+3", "focus-3 ", "Focus-3"})
        EXPECT_FALSE(ShortcutCatalog::jumpNumber(id)) << id;
    // The longer prefix has to be told apart from plain "workspace-", since both ids end in
    // "workspace-3".
    EXPECT_EQ(ShortcutCatalog::workspaceNumber("move-to-workspace-3"), (ShortcutCatalog::WorkspaceNumber{3, K::moveTo}));
    EXPECT_EQ(ShortcutCatalog::workspaceNumber("workspace-9"), (ShortcutCatalog::WorkspaceNumber{9, K::switchTo}));
    EXPECT_FALSE(ShortcutCatalog::workspaceNumber("workspace-10"));
    EXPECT_FALSE(ShortcutCatalog::workspaceNumber("workspace-"));
    EXPECT_FALSE(ShortcutCatalog::workspaceNumber("focus-3"));

    EXPECT_EQ(ShortcutCatalog::familySummary("workspace-1", sameText),
              (ShortcutCatalog::FamilySummary{"Switch to workspace 1\u20139", "1\u20139"}));
    EXPECT_EQ(ShortcutCatalog::familySummary("focus-1", sameText)->title, "Jump to window 1\u20139");
    EXPECT_EQ(ShortcutCatalog::familySummary("move-to-workspace-1", sameText)->title,
              "Move window to workspace 1\u20139");
    // Only the first member carries the summary of its family, matching the fold rule below that
    // hides members 2 to 9.
    EXPECT_FALSE(ShortcutCatalog::familySummary("workspace-2", sameText));
    EXPECT_FALSE(ShortcutCatalog::familySummary("center", sameText));

    EXPECT_TRUE(ShortcutCatalog::isFoldedIntoFamily("workspace-2"));
    EXPECT_TRUE(ShortcutCatalog::isFoldedIntoFamily("focus-9"));
    EXPECT_FALSE(ShortcutCatalog::isFoldedIntoFamily("focus-1"));
    EXPECT_FALSE(ShortcutCatalog::isFoldedIntoFamily("move-to-workspace-1"));
    EXPECT_FALSE(ShortcutCatalog::isFoldedIntoFamily("center"));
}

TEST(ShortcutCatalogTitles, PlainAndDisplayTitles) {
    // The plain title is built from the id alone; the display title below uses the translated
    // phrase with the number filled in.
    EXPECT_EQ(ShortcutCatalog::title("focus-left"), "Focus Left");
    EXPECT_EQ(ShortcutCatalog::title("move-to-workspace-3"), "Move To Workspace 3");
    EXPECT_EQ(ShortcutCatalog::displayTitle("focus-4", sameText), "Focus window 4");
    EXPECT_EQ(ShortcutCatalog::displayTitle("resize-shorter", sameText), "Resize Shorter");
    EXPECT_EQ(ShortcutCatalog::displayTitle("move-to-workspace-2", sameText), "Move window to workspace 2");
    EXPECT_EQ(ShortcutCatalog::displayTitle("workspace-7", sameText), "Switch to workspace 7");

    // A translation is filled by substitution, never used as a format.
    auto german = [](std::string_view key) -> std::string {
        // The extra percent signs have to come out unchanged. Passing this text to a printf-style
        // function would read arguments that do not exist.
        if (key == "Focus window %d") return "Fenster %d fokussieren (%s, %n, 100%)";
        return std::string(key);
    };
    EXPECT_EQ(ShortcutCatalog::displayTitle("focus-2", german), "Fenster 2 fokussieren (%s, %n, 100%)");
}

TEST(ShortcutPresets, BindingsOfEachPreset) {
    const auto vim = bindings(ShortcutPreset::vim);
    EXPECT_EQ(keyOf(vim, "focus-left"), "ctrl+alt+h");
    EXPECT_EQ(keyOf(vim, "move-down"), "ctrl+alt+shift+j");
    // Both chords of a direction action are filtered by the preset, but other actions keep their
    // defaults, even when these use an arrow key.
    EXPECT_EQ(keyOf(vim, "focus-first"), "ctrl+alt+cmd+left");  // not a direction action
    const auto arrows = bindings(ShortcutPreset::arrows);
    EXPECT_EQ(keyOf(arrows, "focus-left"), "ctrl+alt+left");
    EXPECT_EQ(keyOf(arrows, "move-right"), "ctrl+alt+shift+right");
    EXPECT_EQ(keyOf(arrows, "center"), "ctrl+alt+c");
    EXPECT_EQ(bindings(ShortcutPreset::vimAndArrows), ShortcutCatalog::defaultBindings());

    // VoiceOver uses control and option for its own commands, so this preset moves chords to
    // option and command.
    const auto safe = bindings(ShortcutPreset::voiceOverSafe);
    ASSERT_EQ(safe.size(), 53u);
    // Unbound actions keep their row with an empty key, so the preset has the same actions in the
    // same order as the catalog.
    for (std::size_t i = 0; i < safe.size(); ++i) EXPECT_EQ(safe[i].action, ShortcutCatalog::actionNames()[i]);
    EXPECT_EQ(keyOf(safe, "focus-left"), "alt+cmd+left");  // alt+cmd+h is "Hide Others"
    // With shift added the letter chord no longer meets "Hide Others", so here both chords remain.
    EXPECT_EQ(keyOf(safe, "move-left"), "alt+cmd+shift+h;alt+cmd+shift+left");
    EXPECT_EQ(keyOf(safe, "focus-6"), "alt+cmd+6");
    EXPECT_EQ(keyOf(safe, "workspace-5"), "");
    for (const auto& binding : safe)
        for (const auto& text : binding.chords()) {
            // An unbound row must yield no chords at all, because an empty text would fail this
            // parse.
            auto chord = keys::KeyChord::parsing(text);
            ASSERT_TRUE(chord);
            EXPECT_FALSE(std::count(chord->modifiers().begin(), chord->modifiers().end(), "ctrl")) << text;
        }
}

TEST(ShortcutPresets, RawValuesAndTitles) {
    EXPECT_EQ(coding::fromRawValue<ShortcutPreset>("vim"), ShortcutPreset::vim);
    EXPECT_FALSE(coding::fromRawValue<ShortcutPreset>("Vim"));
    EXPECT_EQ(coding::fromRawValue<ShortcutPreset>("voiceOverSafe"), ShortcutPreset::voiceOverSafe);
    EXPECT_EQ(title(ShortcutPreset::voiceOverSafe), "Command\u2013Option (VoiceOver safe)");
}

}  // namespace
}  // namespace korvix_app::catalog
