/*
 * Builds the menu-bar panel's rows as plain data and routes arrow keys and activation to them.
 * groups() reads the store and the panel state and asks one builder per group; move() and
 * activate() call groups() again, so a row is found by its id and not by a kept index or pointer.
 * A row's action changes either the shared PanelState, to open a list, or the store, and the next
 * call to groups() shows the result. Children are appended only while their opener's flag is set,
 * so the keyboard cannot reach rows of a closed list.
 */
#include "app/core/menu_panel/menu_popover.h"

#include <array>
#include <algorithm>

#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/command_menus.h"
#include "app/core/catalog/hotkey_plan.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/strip_navigation.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/menu_panel/panel_sections.h"
#include "app/core/menu_panel/panel_tasks.h"
#include "app/core/store/app_store.h"

namespace korvix_app::menu_panel {

using catalog::CommandEffect;
using localization::L;
using Item = MenuPopover::Item;

namespace {

// These caps are display text for the chord that actionRows gives the undo row through
// keyEquivalent('z', true). Change both together, or the panel shows keys that the row does not
// answer to.
const std::vector<std::string>& undoFallbackCaps() {
    static const std::vector<std::string> caps = {"\u2325", "\u2318", "Z"};
    return caps;
}

// Command is set on each equivalent and Option only on request: ('z', true) gives
// Option-Command-Z, (',', false) gives Command-comma.
catalog::MenuKeyEquivalent keyEquivalent(char key, bool option) {
    catalog::MenuKeyEquivalent equivalent{catalog::MenuKeyEquivalent::Character{key}};
    equivalent.command = true;
    equivalent.option = option;
    return equivalent;
}

// No separator is put between caps, so the three undo caps read as one run of symbols.
std::string joined(const std::vector<std::string>& caps) {
    std::string text;
    for (const auto& cap : caps) text += cap;
    return text;
}

// The title fills the first placeholder and the caps the second. texts holds views, so the joined
// caps need the named local keys; a view of the temporary would dangle before formatTexts reads
// it.
std::string shortcutHelp(const std::string& title, const std::vector<std::string>& caps) {
    const std::string keys = joined(caps);
    const std::string_view texts[] = {title, keys};
    return localization::formatTexts(L(MenuPopover::shortcutHelpFormat), texts);
}

// Whether a command row leaves the panel open: focusing, walking the strip
// and the layout and view switches keep it, so the user sees the result.
bool keepsPanelOpen(const catalog::AppCommand& command) {
    const auto& effect = command.effect.value;
    // An engine action is judged by its name alone, and the effect kinds below count only for
    // commands without one. An action named "focus-left" keeps the panel open; one with another
    // prefix closes it.
    if (auto action = command.engineAction()) return action->starts_with("focus");
    return std::holds_alternative<CommandEffect::PreviousWindow>(effect) ||
           std::holds_alternative<CommandEffect::NextWindow>(effect) ||
           std::holds_alternative<CommandEffect::Layout>(effect) ||
           std::holds_alternative<CommandEffect::ToggleMinimap>(effect) ||
           std::holds_alternative<CommandEffect::ToggleAxis>(effect);
}

// Members 2 to 9 of a numbered family are left out of the unsearched list.
bool foldedWithoutQuery(const catalog::AppCommand& command) {
    // Number 1 stays as the row that stands for its family, and an id in neither family falls
    // through to false. commandRows skips this test during a search, so typing can still bring up
    // number 5.
    if (auto jump = catalog::ShortcutCatalog::jumpNumber(command.id)) return *jump != 1;
    if (auto workspace = catalog::ShortcutCatalog::workspaceNumber(command.id)) return workspace->number != 1;
    return false;
}

bool isBlank(std::string_view text) {
    // An empty text has no such character either, so it counts as blank along with one made of
    // spaces.
    return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos;
}

}  // namespace

// The store must not be null, since the methods dereference it unchecked. The functions in
// services may be empty; they are tested before each call.
MenuPopover::MenuPopover(std::shared_ptr<store::AppStore> store, Services services)
    : store_(std::move(store)), services_(std::move(services)) {}

std::optional<settings::LayoutProfile> MenuPopover::profileInUse() const {
    const auto& settings = store_->settings();
    // Stored order decides when several profiles count as applied. profileRows tests each profile
    // by itself, so two rows can carry a check while the opener names just the first.
    for (const auto& profile : settings.profiles)
        if (settings.configuration.isApplied(profile)) return profile;
    return std::nullopt;
}

std::vector<std::string> MenuPopover::undoKeys() const {
    // The failure list is asked before the chord is parsed: a chord can be well formed and still
    // have failed, and its caps would then advertise a hot key that does not work.
    if (store_->hotkeyFailures().contains(std::string(catalog::HotkeyPlan::undoID))) return undoFallbackCaps();
    if (auto chord = keys::KeyChord::parsing(store_->settings().undoHotkey)) return chord->keycaps();
    return undoFallbackCaps();
}

// Uses the same order of tests as undoKeys but has no fallback, because the rows that call it,
// overview and cheat sheet, set no key equivalent of their own to show instead.
std::optional<std::vector<std::string>> MenuPopover::hotkeyCaps(std::string_view id, const std::string& chord) const {
    if (store_->hotkeyFailures().contains(std::string(id))) return std::nullopt;
    if (auto parsed = keys::KeyChord::parsing(chord)) return parsed->keycaps();
    return std::nullopt;
}

std::optional<std::vector<std::string>> MenuPopover::directionKeys(bool next) const {
    if (store_->layoutInUse() != settings::LayoutMode::strip) return std::nullopt;
    // Along the strip in use, as the Layout section's orientation row shows it.
    const bool vertical = OrientationScope::inForce(store_->settings().configuration, store_->displayInUse()).axis ==
                          settings::LayoutAxis::vertical;
    // The order of the strip is mapped to a screen direction by the axis: on a vertical strip next
    // is "focus-down" and previous "focus-up"; on a horizontal one they are "focus-right" and
    // "focus-left".
    const char* id = vertical ? (next ? "focus-down" : "focus-up") : (next ? "focus-right" : "focus-left");
    const auto* command = catalog::CommandCatalog::command(id);
    if (command == nullptr) return std::nullopt;
    auto chord = command->chord(store_->settings().configuration.shortcuts, store_->appHotkeys());
    // Without a chord the step rows in navigation() show no caps and get no shortcut tooltip, but
    // they can still be used.
    if (!chord) return std::nullopt;
    return chord->keycaps();
}

std::vector<Item> MenuPopover::profileRows() const {
    const auto& settings = store_->settings();
    // A local copy lets the closures capture the shared pointer by value. Naming state_ inside a
    // lambda would capture this and tie the row to the panel's lifetime.
    const auto state = state_;
    std::vector<Item> rows;
    Item profiles{.id = "profiles", .glyph = RowGlyph::profiles, .title = L("Profiles")};
    if (!settings.profiles.empty()) {
        // "Custom" means that profiles exist but none matches the current configuration. With no
        // profiles at all the row has no detail.
        auto inUse = profileInUse();
        profiles.detail = inUse ? inUse->displayName() : L("Custom");
    }
    profiles.expanded = state->profilesExpanded;
    profiles.action = [state] { state->profilesExpanded = !state->profilesExpanded; };
    rows.push_back(std::move(profiles));
    if (!state->profilesExpanded) return rows;

    const std::weak_ptr<store::AppStore> weak = store_;
    if (settings.profiles.empty()) {
        // The placeholder is disabled, so PanelKeyboard::navigable leaves it out and the arrow
        // keys go straight on to the row for editing profiles.
        rows.push_back(Item{.id = "no-profiles", .glyph = RowGlyph::layout, .title = L("No profiles yet"),
                            .disabled = true, .closes = true, .nested = true, .action = [] {}});
    }
    for (const auto& profile : settings.profiles) {
        // The id comes from the profile's own id and not from its name. Two profiles with the same
        // name stay distinct, which matters because activation runs the first row with a matching
        // id.
        Item row{.id = "profile-" + profile.id.text(), .glyph = RowGlyph::layout, .title = profile.displayName()};
        row.checked = settings.configuration.isApplied(profile);
        row.nested = true;
        // The profile is captured by value, so the action does not depend on the settings list,
        // which may change while the row exists.
        row.action = [weak, profile] {
            if (auto store = weak.lock()) store->applyProfile(profile, false);
        };
        rows.push_back(std::move(row));
    }
    Item manage{.id = "manage-profiles", .glyph = RowGlyph::general, .title = L("Edit Profiles\u2026")};
    manage.closes = true;
    manage.nested = true;
    manage.action = [weak] {
        auto store = weak.lock();
        if (!store) return;
        // The section is chosen before the settings are presented, so that they can open on it.
        // Without a presentSettings callback only the choice of section takes effect.
        store->openSection(settings_index::SettingsSectionID::profiles);
        if (store->presentSettings) store->presentSettings();
    };
    rows.push_back(std::move(manage));
    return rows;
}

std::vector<Item> MenuPopover::actionRows() const {
    const std::weak_ptr<store::AppStore> weak = store_;
    std::vector<Item> rows;
    // While nothing runs the pause row is left out, whereas the overview row below stays in place
    // and is only disabled.
    if (store_->live().running()) {
        rows.push_back(Item{.id = "pause", .glyph = RowGlyph::pauseCircle, .title = L("Pause and restore"),
                            .action = [weak] {
                                // The store decides by the state when the task runs.
                                startStoreTask(weak, [](store::AppStore& s) { return s.togglePause(); });
                            }});
    }
    Item undo{.id = "undo", .glyph = RowGlyph::undo, .title = L("Undo layout change")};
    undo.keys = undoKeys();
    undo.disabled = !store_->canUndo();
    undo.closes = true;
    // The equivalent is fixed, while the caps from undoKeys follow the configured hot key. The two
    // differ when the user has set another chord that works.
    undo.shortcut = keyEquivalent('z', true);
    undo.action = [weak] { startStoreTask(weak, [](store::AppStore& s) { return ignoring(s.undo()); }); };
    rows.push_back(std::move(undo));

    Item overview{.id = "overview", .glyph = RowGlyph::overview, .title = L("Strip Overview")};
    overview.keys = hotkeyCaps(catalog::HotkeyPlan::overviewID, store_->settings().overviewHotkey);
    overview.disabled = !store_->live().running();
    overview.closes = true;
    overview.action = [weak] {
        if (auto store = weak.lock()) store->overview().toggle(*store);
    };
    rows.push_back(std::move(overview));
    return rows;
}

// Both step rows and the check in the window list work from one reading of the columns and the
// anchor, so they agree on which window is current.
std::vector<Item> MenuPopover::navigation() const {
    const auto& live = store_->live();
    const auto columns = store_->stripColumns();
    const auto anchor = store_->navigationAnchor();
    const std::weak_ptr<store::AppStore> weak = store_;

    // The strip's windows in column order; ids the state does not list are left out.
    std::vector<const engine_link::EngineState::ManagedWindow*> windows;
    // Without an engine state the list stays empty, which disables its opener below.
    if (live.state()) {
        // The first window of each id, found by a search over the ids sorted once.
        using Entry = std::pair<std::int64_t, const engine_link::EngineState::ManagedWindow*>;
        std::vector<Entry> byID;
        byID.reserve(live.state()->windows.size());
        for (const auto& window : live.state()->windows) byID.emplace_back(window.id, &window);
        // The sort must be stable so that equal ids keep the state's order. Ids 7, 3, 7 become 3,
        // 7, 7, and lower_bound then lands on the 7 that was listed first.
        std::stable_sort(byID.begin(), byID.end(),
                         [](const Entry& a, const Entry& b) { return a.first < b.first; });
        windows.reserve(byID.size());
        for (const auto& column : columns) {
            for (std::int64_t id : column.windowIDs) {
                auto found = std::lower_bound(byID.begin(), byID.end(), id,
                                              [](const Entry& entry, std::int64_t value) { return entry.first < value; });
                // lower_bound returns the first entry that is not smaller, so equality has to be
                // tested as well. With ids 3 and 7, a search for 5 lands on 7 and must be dropped.
                if (found != byID.end() && found->first == id) windows.push_back(found->second);
            }
        }
    }

    std::vector<Item> rows;
    const auto step = [&](const char* id, bool next) {
        const auto* command = catalog::CommandCatalog::command(id);
        Item row{.id = id, .glyph = RowGlyph::arrowRight};
        if (command == nullptr) return row;
        row.symbol = command->symbol;
        row.title = command->title(L);
        row.keys = directionKeys(next);
        if (row.keys) row.help = shortcutHelp(row.title, *row.keys);
        // The row is disabled when neighbour finds no window one step from the anchor: 1 for next,
        // -1 for previous.
        row.disabled = !catalog::StripNavigation::neighbour(anchor, columns, next ? 1 : -1);
        // The command is copied into the closure, so the action does not rely on the pointer into
        // the catalog.
        row.action = [weak, command = *command] {
            if (auto store = weak.lock()) store->perform(command);
        };
        return row;
    };
    rows.push_back(step("previous-window", false));
    rows.push_back(step("next-window", true));

    const auto state = state_;
    Item list{.id = "windows", .glyph = RowGlyph::rules, .title = L("Windows on This Strip")};
    // Counts the windows matched above, not those in the state, so the number equals the child
    // rows the open list shows.
    if (!windows.empty()) list.detail = std::to_string(windows.size());
    list.expanded = state->windowsExpanded;
    // An empty list cannot be toggled. If it was open when its last window went, the flag stays
    // set and the list fills again once windows return.
    list.disabled = windows.empty();
    list.action = [state] { state->windowsExpanded = !state->windowsExpanded; };
    rows.push_back(std::move(list));
    if (!state->windowsExpanded) return rows;

    const auto& titles = store_->titles();
    rows.reserve(rows.size() + windows.size());
    for (const auto* window : windows) {
        Item row{.id = "window-" + std::to_string(window->id), .glyph = RowGlyph::app};
        auto title = titles.find(window->id);
        // A missing or empty title falls back to the application's name, which then becomes the
        // row's title and is not repeated as its detail.
        if (title != titles.end() && !title->second.empty()) {
            row.title = title->second;
            row.detail = window->appName;
        } else {
            row.title = window->appName;
        }
        row.checked = anchor && *anchor == window->id;
        row.nested = true;
        // Only the id is captured. The window pointer leads into the engine state, which may have
        // been replaced by the time the action runs.
        row.action = [weak, id = window->id] {
            startStoreTask(weak, [id](store::AppStore& s) {
                korvix::json::Object args;
                args.set("id", korvix::json::Value(id));
                return ignoring(s.command("focus-window", std::move(args)));
            });
        };
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Item> MenuPopover::commandRows() const {
    const auto state = state_;
    std::vector<Item> rows;
    Item opener{.id = "commands", .glyph = RowGlyph::search, .title = L("All Commands")};
    opener.expanded = state->commandsExpanded;
    opener.action = [state] {
        state->commandsExpanded = !state->commandsExpanded;
        // Closing the list drops the search text, so opening it again starts from the folded list
        // and not from an old query.
        if (!state->commandsExpanded) state->commandQuery.clear();
    };
    rows.push_back(std::move(opener));
    if (!state->commandsExpanded) return rows;

    // One context for every row: the same rule as the store's isEnabled.
    const auto context = store_->commandContext();
    const bool searching = !isBlank(state->commandQuery);
    const std::weak_ptr<store::AppStore> weak = store_;
    const catalog::Localize localize = [](std::string_view key) { return L(key); };
    for (const auto& command :
         catalog::CommandCatalog::matching(state->commandQuery, context.bindings, context.hotkeys, localize)) {
        if (!searching && foldedWithoutQuery(command)) continue;
        const auto entry = catalog::CommandMenus::entry(command, context, localize);
        Item row{.id = "command-" + command.id, .glyph = RowGlyph::app, .title = entry.title};
        // The symbol also moves the check: for a nested row with a symbol, RowPresentation::make
        // puts the symbol in the leading slot and the check at the trailing edge.
        row.symbol = command.symbol;
        row.keys = entry.keycaps();
        row.checked = store_->isChecked(command);
        row.disabled = !entry.enabled;
        row.nested = true;
        row.closes = !keepsPanelOpen(command);
        row.action = [weak, command] {
            if (auto store = weak.lock()) store->perform(command);
        };
        rows.push_back(std::move(row));
    }
    // A size of 1 means that only the opener is there, so nothing matched. Adding another fixed
    // row before the loop would break this test.
    if (rows.size() == 1) {
        rows.push_back(Item{.id = "commands-none", .glyph = RowGlyph::search, .title = L("No matching commands"),
                            .disabled = true, .closes = true, .nested = true, .action = [] {}});
    }
    return rows;
}

std::vector<Item> MenuPopover::moreRows() const {
    const auto state = state_;
    const std::weak_ptr<store::AppStore> weak = store_;
    // The opposite of the blocked test in groups(). When it is false an open More list still
    // offers updates, if configured, and feedback.
    const bool usable = store_->readiness() == store::Readiness::ready || store_->live().running();
    std::vector<Item> rows;
    Item more{.id = "more", .glyph = RowGlyph::more, .title = L("More")};
    more.expanded = state->moreExpanded;
    more.action = [state] { state->moreExpanded = !state->moreExpanded; };
    rows.push_back(std::move(more));

    if (state->moreExpanded) {
        if (usable) {
            Item minimap{.id = "minimap", .glyph = RowGlyph::minimap, .title = L("Show minimap")};
            minimap.checked = store_->settings().minimapMode != settings::MinimapMode::off;
            minimap.action = [weak] {
                auto store = weak.lock();
                if (!store) return;
                store->updateSettings([](settings::PersistedSettings& s) {
                    // The mode is read inside the update, so the toggle acts on the current value
                    // and not on the one the row showed. Any mode other than off becomes off, and
                    // switching on again gives navigating, whichever mode was set before.
                    s.minimapMode = s.minimapMode == settings::MinimapMode::off ? settings::MinimapMode::navigating
                                                                               : settings::MinimapMode::off;
                });
                // Comes after the settings update so that the overlays are refreshed with the new
                // mode.
                store->refreshOverlays();
            };
            rows.push_back(std::move(minimap));

            Item tutorial{.id = "tutorial", .glyph = RowGlyph::tutorial, .title = L("Five moves tutorial")};
            tutorial.closes = true;
            tutorial.action = [weak] { startStoreTask(weak, &runTutorialRow); };
            rows.push_back(std::move(tutorial));

            Item cheat{.id = "cheat", .glyph = RowGlyph::cheatSheet, .title = L("Shortcut cheat sheet")};
            cheat.keys = hotkeyCaps(catalog::HotkeyPlan::cheatSheetID, store_->settings().cheatSheetHotkey);
            cheat.closes = true;
            cheat.action = [weak] {
                if (auto store = weak.lock()) store->toggleCheatSheet();
            };
            rows.push_back(std::move(cheat));

            // The action only raises a flag in the panel state and leaves the Dock alone. The row
            // does not set closes, so the panel stays open for the question.
            if (store_->dockBackupDate()) {
                rows.push_back(Item{.id = "restore-dock", .glyph = RowGlyph::dock,
                                    .title = L("Restore My Original Dock"),
                                    .action = [state] { state->confirmDockRestore = true; }});
            }
        }
        // A missing updates function yields the default value, whose configured is false, and the
        // row is left out.
        const UpdateAvailability updates = services_.updates ? services_.updates() : UpdateAvailability{};
        if (updates.configured) {
            Item row{.id = "updates", .glyph = RowGlyph::updates, .title = L("Check for Updates\u2026")};
            row.disabled = !updates.canCheck;
            row.closes = true;
            row.action = [check = services_.checkForUpdates] {
                if (check) check();
            };
            rows.push_back(std::move(row));
        }
        Item feedback{.id = "feedback", .glyph = RowGlyph::feedback, .title = L("Send Feedback\u2026")};
        feedback.closes = true;
        feedback.action = [weak] {
            if (auto store = weak.lock(); store && store->presentFeedback) store->presentFeedback();
        };
        rows.push_back(std::move(feedback));
    }

    // Added outside the expanded block, so the way to the settings is there even while More is
    // closed.
    Item settingsRow{.id = "settings", .glyph = RowGlyph::general, .title = L("Settings\u2026")};
    settingsRow.keys = std::vector<std::string>{"\u2318", ","};
    settingsRow.closes = true;
    // Must stay in step with the caps set above, which are separate display text for the same
    // Command-comma.
    settingsRow.shortcut = keyEquivalent(',', false);
    settingsRow.action = [weak] {
        if (auto store = weak.lock(); store && store->presentSettings) store->presentSettings();
    };
    rows.push_back(std::move(settingsRow));
    return rows;
}

MenuPopoverGroups MenuPopover::groups() const {
    MenuPopoverGroups groups;
    // There is one group when blocked, four when ready but off, and five while running. Because
    // navigation() comes and goes in the middle, rows should be looked up by id and not by group
    // index.
    const bool running = store_->live().running();
    // Nothing can run: only the way to settings, help and feedback.
    if (store_->readiness() != store::Readiness::ready && !running) {
        groups.push_back(moreRows());
        return groups;
    }
    groups.push_back(profileRows());
    groups.push_back(actionRows());
    if (running) groups.push_back(navigation());
    groups.push_back(commandRows());
    groups.push_back(moreRows());
    return groups;
}

void MenuPopover::move(HighlightMove move) {
    // The rows are rebuilt before the step, so a highlight on a row that has since vanished or
    // been disabled starts again from an end of the list.
    state_->highlighted = PanelKeyboard::moved(move, state_->highlighted, groups());
}

bool MenuPopover::activate(const std::optional<std::string>& id) const {
    // The temporary groups live until the call returns, so the action can run while the row's list
    // still exists. The method is const, yet an action can change the panel state through the
    // shared pointer it holds.
    return PanelKeyboard::activate(id, groups(), services_.dismiss);
}

}  // namespace korvix_app::menu_panel
