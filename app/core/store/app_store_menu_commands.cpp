// The store's side of the command catalog: whether a menu command is enabled
// or ticked now, carrying it out, and the values the menus, the panel's
// command search and its keyboard navigation read.

#include "app/core/catalog/command_request.h"
#include "app/core/catalog/hotkey_plan.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using catalog::CommandEffect;
using logging::Log;

// Answers what the menus ask of the store and turns a chosen command into work. commandContext
// gathers the store's present condition for isEnabled, and perform asks isEnabled again before it
// acts. Engine commands become requests run through startTask, while the others change settings or
// open a panel. displayInUse decides which display a layout command reads and changes, and
// stripColumns with navigationAnchor supply the place from which the previous or next window is
// sought.
catalog::AppHotkeys AppStore::appHotkeys() const {
    const auto unlessFailed = [this](std::string_view id, const std::string& chord) -> std::optional<std::string> {
        // syncHotkeys records refused hot keys in hotkeyFailures_; their chords are left out, so
        // no menu offers a chord that does nothing.
        if (hotkeyFailures_.contains(std::string(id))) return std::nullopt;
        return chord;
    };
    return {unlessFailed(catalog::HotkeyPlan::overviewID, settings_.overviewHotkey),
            unlessFailed(catalog::HotkeyPlan::cheatSheetID, settings_.cheatSheetHotkey),
            unlessFailed(catalog::HotkeyPlan::undoID, settings_.undoHotkey)};
}

catalog::CommandMenus::Context AppStore::commandContext() const {
    // The values are matched to the fields of Context by position, so their order matters.
    return {live_.running(), busyOperations_ > 0, settings_.configuration.shortcuts, appHotkeys(), canUndo()};
}

// Takes the first display marked active, or the first in the list when none is; an absent active
// flag does not count as active. The pointer leads into the live state, so don't keep it across a
// wait or a call to apply.
const engine_link::EngineState::Display* AppStore::displayInUse() const {
    if (!live_.running() || live_.state()->displays.empty()) return nullptr;
    for (const auto& display : live_.state()->displays)
        if (display.active == true) return &display;
    return &live_.state()->displays.front();
}

settings::LayoutMode AppStore::layoutInUse() const {
    const auto* display = displayInUse();
    // Without a running engine or a display, the general layout mode is the one to show.
    if (display == nullptr) return settings_.configuration.layoutMode;
    return settings_.configuration.layoutPolicy(display->id, display->spaceId).mode;
}

std::vector<catalog::StripNavigation::Column> AppStore::stripColumns() const {
    std::vector<catalog::StripNavigation::Column> columns;
    const auto& model = live_.strip(settings_.configuration.gap);
    if (!model) return columns;
    for (const auto& column : model->columns) {
        const auto* front = column.front();
        // A column without a front window has nothing to navigate to and is left out.
        if (front == nullptr) continue;
        catalog::StripNavigation::Column navigable;
        for (const auto& window : column.windows) navigable.windowIDs.push_back(window.id);
        navigable.front = front->id;
        columns.push_back(std::move(navigable));
    }
    return columns;
}

// Prefers the window the engine reports as focused and falls back to the store's window target, so
// navigation can still start when no managed window has the focus.
std::optional<std::int64_t> AppStore::navigationAnchor() const {
    if (live_.state()) {
        for (const auto& window : live_.state()->windows)
            if (window.focused) return window.id;
    }
    if (live_.windowTarget()) return live_.windowTarget()->id;
    return std::nullopt;
}

bool AppStore::isEnabled(const catalog::AppCommand& command) const {
    return catalog::CommandMenus::entry(command, commandContext(), localization::L).enabled;
}

// Layouts are compared with the mode in force on the display in use, not with the general setting.
// A command that is neither a layout nor one of the two toggles is not ticked.
bool AppStore::isChecked(const catalog::AppCommand& command) const {
    if (const auto* layout = std::get_if<CommandEffect::Layout>(&command.effect.value))
        return layout->mode == layoutInUse();
    if (std::holds_alternative<CommandEffect::ToggleAxis>(command.effect.value))
        return settings_.configuration.axis == settings::LayoutAxis::vertical;
    if (std::holds_alternative<CommandEffect::ToggleMinimap>(command.effect.value))
        return settings_.minimapMode != settings::MinimapMode::off;
    return false;
}

void AppStore::perform(const catalog::AppCommand& command) {
    // Asked afresh, because the engine may have stopped or become busy since the menu was drawn.
    if (!isEnabled(command)) return;
    const auto& effect = command.effect.value;
    // Tested first: a command with an engine action goes to the engine and does not reach the
    // branches below.
    if (command.engineAction()) {
        auto request = catalog::CommandRequest::of(command);
        if (!request) {
            Log::app().error("menu command {} has no engine request", command.id);
            return;
        }
        startTask([request = std::move(*request)](AppStore& s) {
            return parts::ignoringResult(request.targeted ? s.windowCommand(request.action, request.args)
                                                          : s.command(request.action, request.args));
        });
    } else if (const auto* layout = std::get_if<CommandEffect::Layout>(&effect)) {
        setLayoutForDisplayInUse(layout->mode);
    } else if (std::holds_alternative<CommandEffect::PreviousWindow>(effect) ||
               std::holds_alternative<CommandEffect::NextWindow>(effect)) {
        const int step = std::holds_alternative<CommandEffect::PreviousWindow>(effect) ? -1 : 1;
        const auto target = catalog::StripNavigation::neighbour(navigationAnchor(), stripColumns(), step);
        // No neighbour in that direction means no request is sent.
        if (!target) return;
        korvix::json::Object args;
        args.set("id", korvix::json::Value(*target));
        startTask([args](AppStore& s) { return parts::ignoringResult(s.command("focus-window", args)); });
    } else if (std::holds_alternative<CommandEffect::Overview>(effect)) {
        overview().toggle(*this);
    } else if (std::holds_alternative<CommandEffect::CheatSheet>(effect)) {
        toggleCheatSheet();
    } else if (std::holds_alternative<CommandEffect::Undo>(effect)) {
        startTask([](AppStore& s) { return parts::ignoringResult(s.undo()); });
    } else if (std::holds_alternative<CommandEffect::TogglePause>(effect)) {
        startTask([](AppStore& s) { return s.togglePause(); });
    } else if (std::holds_alternative<CommandEffect::ToggleMinimap>(effect)) {
        // Whichever mode is on goes to off, and off goes to navigating; a different mode chosen
        // earlier is not brought back by toggling twice.
        updateSettings([](settings::PersistedSettings& s) {
            s.minimapMode = s.minimapMode == settings::MinimapMode::off ? settings::MinimapMode::navigating
                                                                       : settings::MinimapMode::off;
        });
        // Shows or hides the minimap now, without waiting for the next engine state.
        refreshOverlays();
    } else if (std::holds_alternative<CommandEffect::ToggleAxis>(effect)) {
        settings::AppConfiguration configuration = settings_.configuration;
        configuration.axis = configuration.axis == settings::LayoutAxis::horizontal ? settings::LayoutAxis::vertical
                                                                                    : settings::LayoutAxis::horizontal;
        updateConfiguration(configuration);
    }
}

void AppStore::setLayoutForDisplayInUse(settings::LayoutMode mode) {
    settings::AppConfiguration configuration = settings_.configuration;
    // Only the entry that is in force changes; none is created here.
    const auto* display = displayInUse();
    // Replaces the mode alone, so the other values of the entry survive, and reports whether the
    // key existed.
    const auto replaceMode = [mode](std::map<std::string, settings::LayoutPolicy>& entries, const std::string& key) {
        auto entry = entries.find(key);
        if (entry == entries.end()) return false;
        entry->second.mode = mode;
        return true;
    };
    // Goes from the narrowest entry to the widest and stops at the first hit. For display 1 on
    // Space 5 it tries "1:5" among the workspace layouts, then "1" among the display layouts.
    const bool changed =
        display != nullptr &&
        ((display->spaceId &&
          replaceMode(configuration.workspaceLayouts,
                      std::to_string(display->id) + ":" + std::to_string(*display->spaceId))) ||
         replaceMode(configuration.displayLayouts, std::to_string(display->id)));
    // With no entry of its own the display follows the general mode, so that is the one to change.
    // This is also the path taken when no engine is running.
    if (!changed) configuration.layoutMode = mode;
    updateConfiguration(configuration);
}

}  // namespace korvix_app::store
