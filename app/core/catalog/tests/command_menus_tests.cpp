/*
 * Checks how catalog commands become menu entries and how chords become menu key equivalents. A
 * context carries the engine state, the busy flag, the bindings and the hotkeys; each entry takes
 * its enabled state, title and chord from the command and that context. A section is split in two:
 * plain entries on one side and numbered families as titled groups on the other, so a menu needs
 * both calls to show every command. Key equivalents are built from a parsed chord alone and need
 * no context.
 */
#include "app/core/catalog/command_menus.h"
#include "app/core/catalog/menu_key_equivalent.h"

#include <gtest/gtest.h>

#include <set>

#include "app/core/catalog/shortcut_catalog.h"

namespace korvix_app::catalog {
namespace {

// Identity translator, so titles are compared as untranslated text.
std::string asIs(std::string_view key) { return std::string(key); }

std::vector<std::string> entryIds(const std::vector<CommandMenuEntry>& entries) {
    std::vector<std::string> list;
    for (const auto& entry : entries) list.push_back(entry.id());
    return list;
}

TEST(CommandMenusEntry, OneEnablingRuleForEveryMenu) {
    // The first flag says the engine is running, the second that the store is busy. Undo
    // availability is left at its default, which the undo checks below rely on being false.
    const CommandMenus::Context busy{true, true, ShortcutCatalog::defaultBindings(), {}};
    const CommandMenus::Context stopped{false, false, ShortcutCatalog::defaultBindings(), {}};
    const CommandMenus::Context running{true, false, ShortcutCatalog::defaultBindings(), {}};
    // These are the commands that stay enabled with the engine stopped. A new command that does
    // not need the engine has to be added here.
    const std::set<std::string> withoutEngine = {"layout-strip", "layout-grid",    "layout-columns", "toggle-axis",
                                                 "toggle-minimap", "pause", "cheat-sheet"};
    for (const auto& command : CommandCatalog::all()) {
        SCOPED_TRACE(command.id);
        if (command.id == "undo") continue;
        // Busy wins over everything: even commands that work without the engine are disabled.
        EXPECT_FALSE(CommandMenus::entry(command, busy, asIs).enabled);
        EXPECT_EQ(CommandMenus::entry(command, stopped, asIs).enabled, withoutEngine.contains(command.id));
        EXPECT_TRUE(CommandMenus::entry(command, running, asIs).enabled);
    }
    // Undo needs something to undo and an idle store, not the engine.
    const auto& undo = *CommandCatalog::command("undo");
    EXPECT_FALSE(CommandMenus::entry(undo, running, asIs).enabled);
    // Starts from the stopped context on purpose, so that an enabled undo proves the engine plays
    // no part in it.
    auto undoable = stopped;
    undoable.canUndo = true;
    EXPECT_TRUE(CommandMenus::entry(undo, undoable, asIs).enabled);
    undoable.busy = true;
    EXPECT_FALSE(CommandMenus::entry(undo, undoable, asIs).enabled);

    auto left = CommandMenus::entry(*CommandCatalog::command("focus-left"), running, asIs);
    EXPECT_EQ(left.title, "Focus Left");
    EXPECT_EQ(left.chord->serialized(), "ctrl+alt+h");
    // The default binding "ctrl+alt+h;ctrl+alt+left" has two chords, and the entry shows the
    // first, one keycap for each modifier and one for the key.
    EXPECT_EQ(left.keycaps(), (std::vector<std::string>{"\u2303", "\u2325", "H"}));
    // A command without a chord has no keycap list at all, which differs from an empty list.
    EXPECT_FALSE(CommandMenus::entry(*CommandCatalog::command("layout-grid"), running, asIs).keycaps());
}

TEST(CommandMenusSections, PlainEntriesLeaveTheFamiliesOut) {
    const CommandMenus::Context context{true, false, {}, {}};
    // Navigate has 19 commands; leaving out the nine focus-1 to focus-9 gives these ten, still in
    // catalog order.
    EXPECT_EQ(entryIds(CommandMenus::entries(CommandSection::navigate, context, asIs)),
              (std::vector<std::string>{"previous-window", "next-window", "focus-left", "focus-right", "focus-up",
                                        "focus-down", "focus-first", "focus-last", "overview", "next-display"}));
    // All 18 workspaces commands belong to the two families, so nothing plain is left. Arrange has
    // no family and keeps its full 15.
    EXPECT_TRUE(CommandMenus::entries(CommandSection::workspaces, context, asIs).empty());
    EXPECT_EQ(CommandMenus::entries(CommandSection::arrange, context, asIs).size(), 15u);
}

TEST(CommandMenusSections, NumberedFamiliesAsTitledGroups) {
    const CommandMenus::Context context{true, false, {}, {}};
    auto navigate = CommandMenus::families(CommandSection::navigate, context, asIs);
    ASSERT_EQ(navigate.size(), 1u);
    EXPECT_EQ(navigate[0].title, "Jump to window 1\u20139");
    EXPECT_EQ(entryIds(navigate[0].entries).front(), "focus-1");
    EXPECT_EQ(entryIds(navigate[0].entries).back(), "focus-9");
    EXPECT_EQ(navigate[0].entries.size(), 9u);

    auto workspaces = CommandMenus::families(CommandSection::workspaces, context, asIs);
    ASSERT_EQ(workspaces.size(), 2u);
    EXPECT_EQ(workspaces[0].title, "Switch to workspace 1\u20139");
    EXPECT_EQ(workspaces[1].title, "Move window to workspace 1\u20139");
    ASSERT_EQ(workspaces[1].entries.size(), 9u);
    // Entries count from zero while ids count from one, so index 4 is workspace 5.
    EXPECT_EQ(workspaces[1].entries[4].id(), "move-to-workspace-5");
    EXPECT_EQ(workspaces[0].entries[8].id(), "workspace-9");

    for (CommandSection section : {CommandSection::arrange, CommandSection::tabs, CommandSection::layout,
                                   CommandSection::app})
        EXPECT_TRUE(CommandMenus::families(section, context, asIs).empty()) << coding::rawValue(section);
}

TEST(MenuKeyEquivalentMake, KeysAndModifierFlags) {
    using M = MenuKeyEquivalent;
    // The parse result is dereferenced unchecked, so each text passed in has to be a valid chord.
    auto equivalent = [](std::string_view text) { return M::make(*keys::KeyChord::parsing(text)); };
    // The four flags are control, option, command and shift, in that order.
    EXPECT_EQ(equivalent("ctrl+alt+h"), (M{M::Character{'h'}, true, true, false, false}));
    // A menu equivalent cannot tell left from right modifiers, so sided names collapse into the
    // plain flag.
    EXPECT_EQ(equivalent("lctrl+ralt+h"), equivalent("ctrl+alt+h"));
    EXPECT_EQ(equivalent("rcmd+lshift+7"), (M{M::Character{'7'}, false, false, true, true}));
    EXPECT_EQ(equivalent("cmd+equal"), (M{M::Character{'='}, false, false, true, false}));
    EXPECT_EQ(equivalent("cmd+grave"), (M{M::Character{'`'}, false, false, true, false}));
    EXPECT_EQ(equivalent("cmd+backslash"), (M{M::Character{'\\'}, false, false, true, false}));
    EXPECT_EQ(equivalent("ctrl+return"), (M{M::Special::returnKey, true, false, false, false}));
    EXPECT_EQ(equivalent("ctrl+delete"), (M{M::Special::deleteKey, true, false, false, false}));
    EXPECT_EQ(equivalent("ctrl+pagedown"), (M{M::Special::pageDown, true, false, false, false}));
    EXPECT_EQ(equivalent("shift+space")->key, M::Key{M::Special::space});
    // Function keys have no equivalent here, so make returns nothing and the menu item goes
    // without a key.
    EXPECT_FALSE(equivalent("cmd+f5"));
    EXPECT_FALSE(equivalent("shift+f12"));
    // A hand-made chord with an unknown modifier sets no flag.
    EXPECT_EQ(M::make(keys::KeyChord({"hyper"}, "a")), (M{M::Character{'a'}, false, false, false, false}));
}

}  // namespace
}  // namespace korvix_app::catalog
