/*
 * Builds a fixed table of commands once and answers lookups and searches over it. The table holds
 * no chords, only where each command's chord is to be found; AppCommand::chord resolves that on
 * each call from the bindings and hot keys the caller passes in. CommandCatalog::matching joins
 * title, section and keycaps into one folded text per command and looks for the query's words in
 * it. Results keep the order in which buildCommands adds the commands.
 */
#include "app/core/catalog/command_catalog.h"

#include <unordered_map>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/text/text.h"

namespace korvix_app::catalog {

namespace {

using Effect = CommandEffect;
using Source = CommandShortcutSource;

// Engine commands share one shape: the title comes from the id, the effect
// targets a window for the targeted actions, the chord is the action's own.
AppCommand engineCommand(std::string id, std::string symbol, CommandSection section) {
    // The effect and the source copy the id here, before the return statement moves it away.
    // targetedActions has a static of its own, so asking it while all() is still being initialised
    // does not re-enter that initialisation.
    Effect effect = CommandCatalog::targetedActions().contains(id) ? Effect{Effect::Targeted{id}}
                                                                   : Effect{Effect::Engine{id}};
    Source source{Source::Action{id}};
    // The missing title key is what makes AppCommand::title derive the title from the id; the
    // final true is needsRunning.
    return AppCommand{std::move(id), std::nullopt, std::move(symbol), section, std::move(effect), std::move(source), true};
}

AppCommand appCommand(std::string id, std::string titleKey, std::string symbol, CommandSection section,
                      Effect effect, std::optional<Source> source, bool needsRunning) {
    return AppCommand{std::move(id), std::move(titleKey), std::move(symbol), section, std::move(effect),
                      std::move(source),  needsRunning};
}

std::vector<AppCommand> buildCommands() {
    using S = CommandSection;
    std::vector<AppCommand> all;
    // Without a shortcut source, chord() has nothing to resolve and reports none for this command.
    all.push_back(appCommand("previous-window", "Previous Window", "chevron.backward", S::navigate,
                             {Effect::PreviousWindow{}}, std::nullopt, true));
    all.push_back(appCommand("next-window", "Next Window", "chevron.forward", S::navigate, {Effect::NextWindow{}},
                             std::nullopt, true));
    all.push_back(engineCommand("focus-left", "arrow.left", S::navigate));
    all.push_back(engineCommand("focus-right", "arrow.right", S::navigate));
    all.push_back(engineCommand("focus-up", "arrow.up", S::navigate));
    all.push_back(engineCommand("focus-down", "arrow.down", S::navigate));
    all.push_back(engineCommand("focus-first", "arrow.left.to.line", S::navigate));
    all.push_back(engineCommand("focus-last", "arrow.right.to.line", S::navigate));
    // Gives the ids "focus-1" to "focus-9" with the symbols "1.square" to "9.square".
    for (int n = 1; n <= 9; ++n)
        all.push_back(engineCommand("focus-" + std::to_string(n), std::to_string(n) + ".square", S::navigate));
    // The chord of this command comes from the app's hot keys, not from the action bindings.
    all.push_back(appCommand("overview", "Strip Overview", "square.grid.2x2", S::navigate, {Effect::Overview{}},
                             Source{Source::OverviewHotkey{}}, true));
    all.push_back(engineCommand("next-display", "display.2", S::navigate));

    for (int n = 1; n <= 9; ++n)
        all.push_back(engineCommand("workspace-" + std::to_string(n), std::to_string(n) + ".square", S::workspaces));
    for (int n = 1; n <= 9; ++n)
        all.push_back(engineCommand("move-to-workspace-" + std::to_string(n), "arrow.up.right.square", S::workspaces));

    // Pairs of command id and symbol name; the order of the rows is the order in the table.
    const std::pair<const char*, const char*> arrange[] = {
        {"move-left", "arrow.left.square"},
        {"move-right", "arrow.right.square"},
        {"move-up", "arrow.up.square"},
        {"move-down", "arrow.down.square"},
        {"move-first", "arrow.left.to.line.square"},
        {"move-last", "arrow.right.to.line.square"},
        {"center", "rectangle.center.inset.filled"},
        {"resize-grow", "plus.rectangle"},
        {"resize-shrink", "minus.rectangle"},
        {"resize-taller", "arrow.up.and.down.square"},
        {"resize-shorter", "arrow.down.forward.and.arrow.up.backward.square"},
        {"cycle-width", "arrow.left.and.right.square"},
        {"full-width", "arrow.left.and.right"},
        {"equalize", "equal.square"},
        {"toggle-floating", "macwindow.on.rectangle"},
    };
    for (const auto& [id, symbol] : arrange) all.push_back(engineCommand(id, symbol, S::arrange));

    all.push_back(engineCommand("stack", "square.split.1x2", S::tabs));
    all.push_back(engineCommand("unstack", "square.split.2x1", S::tabs));
    all.push_back(engineCommand("toggle-tabs", "rectangle.stack", S::tabs));

    // One command for each layout mode, its id formed from the mode's raw value. A mode added to
    // the enum would take the last symbol here and the fallback title in layoutTitle until both
    // are extended.
    for (settings::LayoutMode mode : coding::allCases<settings::LayoutMode>()) {
        const char* symbol = mode == settings::LayoutMode::strip  ? "rectangle.split.3x1"
                             : mode == settings::LayoutMode::grid ? "square.grid.2x2"
                                                                  : "rectangle.split.3x1.fill";
        all.push_back(appCommand("layout-" + std::string(coding::rawValue(mode)),
                                 std::string(CommandCatalog::layoutTitle(mode)), symbol, S::layout,
                                 {Effect::Layout{mode}}, std::nullopt, false));
    }
    all.push_back(appCommand("toggle-axis", "Vertical", "arrow.up.and.down", S::layout, {Effect::ToggleAxis{}},
                             std::nullopt, false));
    all.push_back(appCommand("toggle-minimap", "Show minimap", "map", S::layout, {Effect::ToggleMinimap{}},
                             std::nullopt, false));

    all.push_back(appCommand("undo", "Undo layout change", "arrow.uturn.backward", S::app, {Effect::Undo{}},
                             Source{Source::UndoHotkey{}}, true));
    // Mixes the two kinds: the effect is the app's own, so engineAction() reports none, yet the
    // chord is looked up in the bindings under the action "pause".
    all.push_back(appCommand("pause", "Pause and restore", "pause.circle", S::app, {Effect::TogglePause{}},
                             Source{Source::Action{"pause"}}, false));
    all.push_back(appCommand("cheat-sheet", "Shortcut cheat sheet", "keyboard", S::app, {Effect::CheatSheet{}},
                             Source{Source::CheatSheetHotkey{}}, false));
    return all;
}

// A hot key that is unset and one whose text does not parse both come out as no chord.
std::optional<keys::KeyChord> hotkeyChord(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return keys::KeyChord::parsing(*text);
}

// Query and search texts both pass through this one form, so they can be compared byte by byte.
std::string searchFolded(std::string_view text) { return text::trimmed(text::fold(text)); }

// The search texts hardly change between keystrokes, and folding is the
// costly part of a search, so each thread keeps the folded forms it made.
const std::string& cachedSearchFolded(const std::string& text) {
    // Being per thread, the cache needs no lock. The key is the text before folding, so a changed
    // title, language or chord simply misses and makes a new entry.
    thread_local std::unordered_map<std::string, std::string> folded;
    if (auto found = folded.find(text); found != folded.end()) return found->second;
    // Clearing invalidates references returned earlier, so a caller must be done with one before
    // asking for the next. The clear happens only on a miss, which lets the map reach 1025
    // entries.
    if (folded.size() > 1024) folded.clear();  // bounded: languages and bindings change rarely
    return folded.emplace(text, searchFolded(text)).first->second;
}

}  // namespace

// The returned text also serves as a localization key: matching passes it through localize.
std::string_view title(CommandSection section) {
    switch (section) {
        case CommandSection::navigate: return "Navigate";
        case CommandSection::workspaces: return "Workspaces";
        case CommandSection::arrange: return "Arrange";
        case CommandSection::tabs: return "Tabs and stacks";
        case CommandSection::layout: return "Layout";
        case CommandSection::app: return "Korvix";
    }
    // Reached only by a value outside the enum, for which the switch has no case.
    return "Navigate";
}

// Engine and targeted commands both carry an action name; the other effects belong to the app and
// yield none.
std::optional<std::string> AppCommand::engineAction() const {
    if (const auto* engine = std::get_if<Effect::Engine>(&effect.value)) return engine->action;
    if (const auto* targeted = std::get_if<Effect::Targeted>(&effect.value)) return targeted->action;
    return std::nullopt;
}

std::string AppCommand::title(const Localize& localize) const {
    if (titleKey) return localize(*titleKey);
    return ShortcutCatalog::displayTitle(id, localize);
}

std::optional<keys::KeyChord> AppCommand::chord(const std::vector<settings::ShortcutBinding>& bindings,
                                                const AppHotkeys& hotkeys) const {
    if (!shortcut) return std::nullopt;
    if (std::holds_alternative<Source::OverviewHotkey>(shortcut->value)) return hotkeyChord(hotkeys.overview);
    if (std::holds_alternative<Source::CheatSheetHotkey>(shortcut->value)) return hotkeyChord(hotkeys.cheatSheet);
    if (std::holds_alternative<Source::UndoHotkey>(shortcut->value)) return hotkeyChord(hotkeys.undo);
    // The three hot key sources are ruled out above, so an action must be left; std::get throws
    // for any other alternative, and a new kind of source needs its own test before this line.
    const auto& action = std::get<Source::Action>(shortcut->value).name;
    for (const auto& binding : bindings) {
        if (binding.action != action) continue;
        // Only the first binding of the action, and only its first chord, count.
        auto chords = binding.chords();
        // An empty first binding ends the search, so a later binding of the same action is no
        // fallback.
        if (chords.empty()) return std::nullopt;
        return keys::KeyChord::parsing(chords.front());
    }
    return std::nullopt;
}

// Built on the first call and never changed afterwards, so pointers and references into the table
// stay valid while the program runs. The language initialises the static safely even if threads
// race to the first call.
const std::vector<AppCommand>& CommandCatalog::all() {
    static const std::vector<AppCommand> commands = buildCommands();
    return commands;
}

// Ids listed here get a Targeted effect from engineCommand instead of an Engine one, so they must
// match the ids in buildCommands letter for letter. The transparent comparator allows lookups
// without building a string.
const std::set<std::string, std::less<>>& CommandCatalog::targetedActions() {
    static const std::set<std::string, std::less<>> actions = {
        "toggle-floating", "full-width", "cycle-width", "resize-taller", "resize-shorter",
        "stack",           "unstack",    "toggle-tabs", "center"};
    return actions;
}

// Scans the table and returns a pointer into it, or null for an unknown id.
const AppCommand* CommandCatalog::command(std::string_view id) {
    for (const auto& command : all())
        if (command.id == id) return &command;
    return nullptr;
}

// Returns copies in table order, which the caller may keep or change without touching the table.
std::vector<AppCommand> CommandCatalog::commands(CommandSection section) {
    std::vector<AppCommand> found;
    for (const auto& command : all())
        if (command.section == section) found.push_back(command);
    return found;
}

std::vector<AppCommand> CommandCatalog::matching(std::string_view query,
                                                 const std::vector<settings::ShortcutBinding>& bindings,
                                                 const AppHotkeys& hotkeys, const Localize& localize) {
    std::vector<std::string> words;
    const std::string folded = searchFolded(query);
    std::size_t start = 0;
    // The last word ends at the end of the text, after which start becomes size + 1 and the loop
    // stops. An empty text makes one pass that adds nothing.
    while (start <= folded.size()) {
        std::size_t space = folded.find(' ', start);
        if (space == std::string::npos) space = folded.size();
        // Skips the empty stretch between neighbouring blanks: "tab  left" with two blanks gives
        // "tab" and "left".
        if (space > start) words.push_back(folded.substr(start, space - start));
        start = space + 1;
    }
    // A blank query filters nothing and returns the full table.
    if (words.empty()) return all();

    std::vector<AppCommand> found;
    for (const auto& command : all()) {
        // Keycaps are joined without blanks, so a chord typed as one run of symbols can match as a
        // single word.
        std::string keycaps;
        if (auto chord = command.chord(bindings, hotkeys))
            for (const auto& cap : chord->keycaps()) keycaps += cap;
        // The blanks between title, section and keycaps keep a word from matching across two of
        // them. The reference is used up within this pass, before the next call can clear the
        // cache.
        const std::string& haystack =
            cachedSearchFolded(command.title(localize) + " " + localize(title(command.section)) + " " + keycaps);
        bool everyWord = true;
        // Each word may match anywhere, even inside a longer word, and the order of the words does
        // not matter.
        for (const auto& word : words) everyWord = everyWord && haystack.find(word) != std::string::npos;
        if (everyWord) found.push_back(command);
    }
    return found;
}

bool CommandCatalog::isFoldedInList(const AppCommand& command) {
    return ShortcutCatalog::isFoldedIntoFamily(command.id);
}

// The texts double as title keys for the layout commands; the mode called strip is shown as
// "Scroll", so id and title differ.
std::string_view CommandCatalog::layoutTitle(settings::LayoutMode mode) {
    switch (mode) {
        case settings::LayoutMode::strip: return "Scroll";
        case settings::LayoutMode::grid: return "Grid";
        case settings::LayoutMode::columns: return "Columns";
    }
    return "Scroll";
}

}  // namespace korvix_app::catalog
