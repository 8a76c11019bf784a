/*
 * Checks the list of app commands and what is derived from it: effects, titles, chords, search
 * results and the folding of numbered rows. Commands are fetched by id and then compared with the
 * shortcut catalog, or resolved against bindings and hotkeys that the test passes in. Titles and
 * search take a translator function, so a test can change the language without touching global
 * state. Counts and positions are written out by hand, so adding or moving a command means
 * updating them here.
 */
#include "app/core/catalog/command_catalog.h"

#include <gtest/gtest.h>

#include <set>

#include "app/core/catalog/shortcut_catalog.h"

namespace korvix_app::catalog {
namespace {

using Binding = settings::ShortcutBinding;
// Stands in for a translation by returning the key itself, so expected titles can be written as
// the untranslated text.
std::string plainText(std::string_view key) { return std::string(key); }

std::vector<std::string> ids(const std::vector<AppCommand>& commands) {
    std::vector<std::string> list;
    for (const auto& command : commands) list.push_back(command.id);
    return list;
}

// Throws on an unknown id instead of returning null, so a mistyped id fails its test by name
// rather than through a null dereference.
const AppCommand& commandNamed(std::string_view id) {
    const AppCommand* command = CommandCatalog::command(id);
    if (!command) throw std::runtime_error("no command " + std::string(id));
    return *command;
}

TEST(CommandCatalogAll, SixtyThreeCommandsInSectionOrder) {
    const auto& all = CommandCatalog::all();
    ASSERT_EQ(all.size(), 63u);
    std::set<std::string> distinct;
    constexpr auto sections = coding::allCases<CommandSection>();
    // The index only moves forward. If a navigate command came after a workspaces one, the search
    // would start past navigate, run to the end of the list and fail the assertion.
    std::size_t section = 0;
    for (const auto& command : all) {
        distinct.insert(command.id);
        while (section < sections.size() && sections[section] != command.section) ++section;
        ASSERT_LT(section, sections.size()) << command.id << " is out of section order";
    }
    EXPECT_EQ(distinct.size(), 63u);
    // The counts add up to the total: 19 + 18 + 15 + 3 + 5 + 3 = 63. A command moved to another
    // section keeps the total but breaks two of these rows.
    const std::pair<CommandSection, std::size_t> counts[] = {
        {CommandSection::navigate, 19}, {CommandSection::workspaces, 18}, {CommandSection::arrange, 15},
        {CommandSection::tabs, 3},      {CommandSection::layout, 5},      {CommandSection::app, 3}};
    for (const auto& [s, count] : counts) EXPECT_EQ(CommandCatalog::commands(s).size(), count) << coding::rawValue(s);
    EXPECT_EQ(ids(CommandCatalog::commands(CommandSection::tabs)),
              (std::vector<std::string>{"stack", "unstack", "toggle-tabs"}));
    EXPECT_EQ(ids(CommandCatalog::commands(CommandSection::layout)),
              (std::vector<std::string>{"layout-strip", "layout-grid", "layout-columns", "toggle-axis",
                                        "toggle-minimap"}));
    // Navigate fills indexes 0 to 18 and workspaces 19 to 36, so index 28 is the tenth workspaces
    // command, where the second numbered family begins.
    EXPECT_EQ(all[17].id, "overview");
    EXPECT_EQ(all[28].id, "move-to-workspace-1");
    EXPECT_EQ(all.back().id, "cheat-sheet");
}

TEST(CommandCatalogAll, EveryEngineCommandIsABindableAction) {
    for (const auto& command : CommandCatalog::all()) {
        auto action = command.engineAction();
        if (!action) continue;
        // The command id and the shortcut action are one and the same string. Renaming either side
        // alone breaks the link between the two catalogs.
        EXPECT_EQ(*action, command.id);
        EXPECT_TRUE(ShortcutCatalog::knownActions().contains(*action)) << *action;
        EXPECT_EQ(command.shortcut, (CommandShortcutSource{CommandShortcutSource::Action{command.id}}));
        EXPECT_TRUE(command.needsRunning);
        // Without a title key the title has to come from the action id, which keeps menus and
        // shortcut settings on the same wording.
        EXPECT_FALSE(command.titleKey);
    }
}

TEST(CommandCatalogLookup, EffectsAndExactIds) {
    using E = CommandEffect;
    EXPECT_EQ(commandNamed("center").effect, (E{E::Targeted{"center"}}));
    EXPECT_EQ(commandNamed("center").engineAction(), "center");
    // Equality covers the kind of effect as well as its text, so the same action name as Targeted
    // and as Engine gives two different effects.
    EXPECT_NE((E{E::Targeted{"center"}}), (E{E::Engine{"center"}}));
    EXPECT_EQ(commandNamed("focus-1").effect, (E{E::Engine{"focus-1"}}));
    EXPECT_EQ(commandNamed("focus-1").symbol, "1.square");
    EXPECT_EQ(commandNamed("layout-grid").effect, (E{E::Layout{settings::LayoutMode::grid}}));
    EXPECT_FALSE(commandNamed("layout-grid").engineAction());
    EXPECT_FALSE(commandNamed("undo").engineAction());
    EXPECT_FALSE(commandNamed("pause").needsRunning);
    // The menus do not decide by this flag for undo: their tests expect it enabled with the engine
    // stopped, as long as there is something to undo.
    EXPECT_TRUE(commandNamed("undo").needsRunning);
    EXPECT_EQ(CommandCatalog::command("Focus-1"), nullptr);
    EXPECT_EQ(CommandCatalog::targetedActions().size(), 9u);
    EXPECT_EQ(coding::fromRawValue<CommandSection>("tabs"), CommandSection::tabs);
    EXPECT_FALSE(coding::fromRawValue<CommandSection>("Tabs"));
}

TEST(CommandCatalogTitles, FromKeysOrFromTheId) {
    EXPECT_EQ(commandNamed("focus-left").title(plainText), "Focus Left");
    // Members of a numbered family put their number into a shared phrase, while focus-left above
    // is just its id split at the hyphen and capitalised.
    EXPECT_EQ(commandNamed("focus-3").title(plainText), "Focus window 3");
    EXPECT_EQ(commandNamed("workspace-2").title(plainText), "Switch to workspace 2");
    EXPECT_EQ(commandNamed("move-to-workspace-4").title(plainText), "Move window to workspace 4");
    EXPECT_EQ(commandNamed("overview").title(plainText), "Strip Overview");
    // The brackets show that the title really passed through the translator, and only once.
    auto shouting = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    EXPECT_EQ(commandNamed("layout-strip").title(shouting), "<Scroll>");
    EXPECT_EQ(CommandCatalog::layoutTitle(settings::LayoutMode::columns), "Columns");
    EXPECT_EQ(title(CommandSection::app), "Korvix");
}

TEST(CommandCatalogChord, FirstBindingFirstChordOrTheHotKey) {
    // The three places are the overview, cheat sheet and undo hotkeys, in that order: one valid,
    // one unparseable and one absent.
    const AppHotkeys hotkeys{"ctrl+alt+space", "nonsense", std::nullopt};
    EXPECT_EQ(commandNamed("overview").chord({}, hotkeys)->serialized(), "ctrl+alt+space");
    EXPECT_FALSE(commandNamed("cheat-sheet").chord({}, hotkeys));  // does not parse
    EXPECT_FALSE(commandNamed("undo").chord({}, hotkeys));         // absent
    EXPECT_FALSE(commandNamed("layout-grid").chord(ShortcutCatalog::defaultBindings(), hotkeys));
    EXPECT_EQ(commandNamed("pause").chord(ShortcutCatalog::defaultBindings(), hotkeys)->serialized(), "ctrl+alt+q");

    // Covers a bad first chord, an empty key, and an action bound twice with several chords. For
    // unstack the first chord of the first row wins, and its "Alt+Ctrl+U" comes back in serialised
    // order as "ctrl+alt+u".
    const std::vector<Binding> bindings = {
        {"center", "junk;ctrl+alt+c"}, {"stack", ""}, {"unstack", "Alt+Ctrl+U;cmd+u"}, {"unstack", "cmd+y"}};
    EXPECT_FALSE(commandNamed("center").chord(bindings, hotkeys));  // a later chord does not stand in
    EXPECT_FALSE(commandNamed("stack").chord(bindings, hotkeys));
    EXPECT_EQ(commandNamed("unstack").chord(bindings, hotkeys)->serialized(), "ctrl+alt+u");
    EXPECT_FALSE(commandNamed("toggle-tabs").chord(bindings, hotkeys));
}

TEST(CommandCatalogMatching, EveryWordSomewhereInTitleSectionOrKeycaps) {
    const auto& defaults = ShortcutCatalog::defaultBindings();
    const AppHotkeys hotkeys{"ctrl+alt+space", "ctrl+alt+slash", "ctrl+alt+z"};
    auto find = [&](std::string_view query) {
        return ids(CommandCatalog::matching(query, defaults, hotkeys, plainText));
    };
    // A query without words has nothing to fail on, so it keeps the whole list; blanks alone count
    // as no words.
    EXPECT_EQ(find("").size(), 63u);
    EXPECT_EQ(find("   ").size(), 63u);
    EXPECT_EQ(find("move left"), (std::vector<std::string>{"move-left"}));
    EXPECT_EQ(find("  LEFT   move "), (std::vector<std::string>{"move-left"}));
    EXPECT_EQ(find("\xc3\xa9qual"), (std::vector<std::string>{"equalize"}));         // diacritics
    EXPECT_EQ(find("\xef\xbd\x85qualize"), (std::vector<std::string>{"equalize"}));  // fullwidth e
    // The titles of these commands only say "workspace", so the plural is found through the
    // section title, which brings in the whole section.
    EXPECT_EQ(find("workspaces").size(), 18u);
    EXPECT_TRUE(find("xyzzy").empty());
    EXPECT_TRUE(find("move\tleft").empty());  // only the space separates words
    // Keycap symbols find the commands whose chord shows them.
    auto controlOptionH = find("\u2303\u2325H");
    EXPECT_EQ(controlOptionH, (std::vector<std::string>{"focus-left"}));
    // The section title is searched in the user's language.
    auto german = [](std::string_view key) -> std::string {
        return key == "Tabs and stacks" ? "Tabs und Stapel" : std::string(key);
    };
    EXPECT_EQ(ids(CommandCatalog::matching("stapel", defaults, hotkeys, german)),
              (std::vector<std::string>{"stack", "unstack", "toggle-tabs"}));
}

// The first member of a family stays visible and stands for the other eight. Ids outside the
// families are not folded.
TEST(CommandCatalogFolding, OnlyFamilyMembersAfterTheFirst) {
    const std::pair<const char*, bool> cases[] = {{"focus-1", false},  {"focus-2", true},
                                                  {"workspace-9", true}, {"move-to-workspace-1", false},
                                                  {"focus-left", false}, {"undo", false}};
    for (const auto& [id, folded] : cases) EXPECT_EQ(CommandCatalog::isFoldedInList(commandNamed(id)), folded) << id;
}

}  // namespace
}  // namespace korvix_app::catalog
