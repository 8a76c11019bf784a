/*
 * Resolves, edits and describes the window layout of one scope: the default, a display or a Space.
 * A LayoutScope turns its ids into map keys, reads the policy in force from a configuration and
 * returns edited copies of it. LayoutPickerModel::make builds everything the picker shows from
 * that policy and the engine's state, without changing either. LayoutPickerActions hands the
 * edited copies to the store, and sends the Focus commands in a task of their own.
 */
#include "app/core/layout_picker/workspace_layout_picker.h"

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/menu_panel/panel_tasks.h"
#include "app/core/store/app_store.h"

namespace korvix_app::layout_picker {

using localization::L;
using settings::LayoutMode;

// Ids that play no part in the scope are left at 0, so two scopes for the same place compare
// equal. A Space id without a display is dropped.
LayoutScope LayoutScope::make(std::optional<std::int64_t> displayID, std::optional<std::int64_t> spaceID) {
    if (!displayID) return {};
    if (!spaceID) return {Kind::display, *displayID, 0};
    return {Kind::space, *displayID, *spaceID};
}

// Becomes part of the row and card identifiers, so changing its form changes those too.
std::string LayoutScope::identifier() const {
    switch (kind) {
        case Kind::defaultLayout: return "default";
        case Kind::display: return "display." + displayKey();
        case Kind::space: return "space." + displayKey() + "." + std::to_string(spaceID);
    }
    // Reached only if kind holds a value outside the enumeration.
    return "default";
}

// Looks from the narrowest entry outwards: a Space takes its own entry, else its display's, else
// the default. An entry is used whole, so mode and slots come from the same place. For Space 2:8
// with no entry of its own, display 2's grid with 2 slots applies.
settings::LayoutPolicy LayoutScope::effective(const settings::AppConfiguration& configuration) const {
    if (kind == Kind::space) {
        if (auto found = configuration.workspaceLayouts.find(spaceKey()); found != configuration.workspaceLayouts.end())
            return found->second;
    }
    if (kind != Kind::defaultLayout) {
        if (auto found = configuration.displayLayouts.find(displayKey()); found != configuration.displayLayouts.end())
            return found->second;
    }
    return {configuration.layoutMode, configuration.layoutSlots};
}

// Takes the configuration by value and returns the edited copy, so the caller's own stays as it
// was until the result is stored. An existing entry is overwritten and a missing one is created.
settings::AppConfiguration LayoutScope::choosing(settings::AppConfiguration configuration, LayoutMode mode,
                                                 std::int64_t slots) const {
    switch (kind) {
        case Kind::space: configuration.workspaceLayouts[spaceKey()] = {mode, slots}; break;
        case Kind::display: configuration.displayLayouts[displayKey()] = {mode, slots}; break;
        case Kind::defaultLayout:
            configuration.layoutMode = mode;
            configuration.layoutSlots = slots;
            break;
    }
    return configuration;
}

// Erasing a key that is not there does nothing, so inheriting twice is harmless. Removing a
// display's entry also changes what its Spaces without entries get, as they fall back to it.
settings::AppConfiguration LayoutScope::inheriting(settings::AppConfiguration configuration) const {
    if (kind == Kind::space) configuration.workspaceLayouts.erase(spaceKey());
    if (kind == Kind::display) configuration.displayLayouts.erase(displayKey());
    return configuration;
}

// Fixed words for identifiers, never translated, unlike title().
std::string_view LayoutPickerModel::word(LayoutMode mode) {
    switch (mode) {
        case LayoutMode::strip: return "strip";
        case LayoutMode::grid: return "grid";
        case LayoutMode::columns: return "columns";
    }
    return "strip";
}

std::string LayoutPickerModel::title(LayoutMode mode) {
    switch (mode) {
        case LayoutMode::strip: return L("Scroll");
        case LayoutMode::grid: return L("Grid");
        case LayoutMode::columns: return L("Columns");
    }
    return {};
}

// Depends on its arguments and the current language alone, so it can be called without a store.
// The state may be null, which leaves the fixed layouts enabled but gives no Focus button.
LayoutPickerModel LayoutPickerModel::make(const settings::AppConfiguration& configuration,
                                          const engine_link::EngineState* state, bool running, bool hasWindowTarget,
                                          LayoutScope scope, bool compact) {
    LayoutPickerModel model;
    model.scope = scope;
    model.compact = compact;
    model.policy = scope.effective(configuration);
    // Without a state nothing says the engine lacks them.
    model.fixedLayoutsSupported = state == nullptr || state->supportsFixedLayouts();
    const std::string scopeID = scope.identifier();
    constexpr std::array<LayoutMode, 3> modes = {LayoutMode::strip, LayoutMode::grid, LayoutMode::columns};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        ModeCard& card = model.cards[i];
        card.mode = modes[i];
        card.title = title(modes[i]);
        card.word = word(modes[i]);
        // Selected and enabled are independent: a configured grid stays marked as selected on an
        // engine that can't offer it.
        card.selected = model.policy.mode == modes[i];
        // Strip needs no support for fixed layouts, so one card can be chosen whatever the engine
        // reports.
        card.enabled = modes[i] == LayoutMode::strip || model.fixedLayoutsSupported;
        switch (scope.kind) {
            case LayoutScope::Kind::defaultLayout: card.accessibilityLabel = card.title; break;
            case LayoutScope::Kind::display:
                card.accessibilityLabel = localization::formatText(L("%@, for this display"), card.title);
                break;
            case LayoutScope::Kind::space:
                card.accessibilityLabel = localization::formatText(L("%@, for this Space"), card.title);
                break;
        }
        // Uses the word and not the title, so the identifier is the same in every language.
        card.identifier = "layout.mode." + scopeID + "." + card.word;
    }
    switch (scope.kind) {
        case LayoutScope::Kind::defaultLayout: model.rowLabel = L("Default layout"); break;
        case LayoutScope::Kind::display: model.rowLabel = L("Layout for this display"); break;
        case LayoutScope::Kind::space: model.rowLabel = L("Layout for this Space"); break;
    }
    model.rowIdentifier = "layout.scope." + scopeID;
    // Follows the policy in force, which may be inherited, and not just the scope's own entry.
    model.showsSlots = model.policy.mode != LayoutMode::strip;
    if (model.showsSlots && !compact)
        model.slotsFootnote =
            L("New windows fill the available spaces, then become tabs. Close one and the others make room.");
    // The title names the next wider scope. It is offered whether or not the scope has an entry of
    // its own.
    if (!compact && scope.kind == LayoutScope::Kind::space) model.inheritTitle = L("Use display layout");
    if (!compact && scope.kind == LayoutScope::Kind::display) model.inheritTitle = L("Use default layout");
    // The null check must come before the capability call, which reads through the pointer.
    if (!compact && running && state != nullptr && state->supportsLayoutFocus()) {
        const bool focused = state->focusWindowId.has_value();
        // Focus can always be left, but only entered with a window to focus.
        model.focus = FocusButton{focused ? L("Leave Focus") : L("Focus window"), focused || hasWindowTarget, focused};
    }
    return model;
}

// Gathers the arguments from the store for the other overload; a store without an engine state
// passes null.
LayoutPickerModel LayoutPickerModel::make(const store::AppStore& store, LayoutScope scope, bool compact) {
    const auto& live = store.live();
    return make(store.settings().configuration, live.state() ? &*live.state() : nullptr, live.running(),
                live.windowTarget().has_value(), scope, compact);
}

// Starts from the store's current configuration, so changes made since the picker was drawn are
// kept.
void LayoutPickerActions::choose(store::AppStore& store, const LayoutScope& scope, LayoutMode mode,
                                 std::int64_t slots) {
    store.updateConfiguration(scope.choosing(store.settings().configuration, mode, slots));
}

void LayoutPickerActions::inherit(store::AppStore& store, const LayoutScope& scope) {
    // The default scope has nothing to inherit from, so the store is not asked for an update that
    // changes nothing.
    if (scope.kind == LayoutScope::Kind::defaultLayout) return;
    store.updateConfiguration(scope.inheriting(store.settings().configuration));
}

// Splits the work between two moments: the window is fixed at the press, while the choice between
// entering and leaving is made when the task runs.
void LayoutPickerActions::toggleFocus(store::AppStore& store) {
    // The window shown when the button was pressed, not whichever is the target later.
    std::optional<std::int64_t> window;
    if (const auto& target = store.live().windowTarget()) window = target->id;
    // The id is captured by value because the local is gone by the time the task runs. The store
    // is passed as a weak pointer, so this call adds no owner to it.
    menu_panel::startStoreTask(store.weak_from_this(), [window](store::AppStore& s) -> runtime::Task<void> {
        const auto& state = s.live().state();
        // Leaving comes first and needs no window, so a pinned id is ignored once Focus is on.
        if (state && state->focusWindowId) return menu_panel::ignoring(s.command("exit-focus"));
        if (window) return menu_panel::ignoring(s.commandForWindow(*window, "toggle-focus"));
        // No window was the target at the press, so there is no id to pin.
        return menu_panel::ignoring(s.windowCommand("toggle-focus"));
    });
}

}  // namespace korvix_app::layout_picker
