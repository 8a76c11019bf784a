/*
 * Turns the store's state into the values that the panel's sections display, and works out the
 * panel's size and place. The make functions read a const store and return plain values, so they
 * can be called again on each redraw. OrientationScope links reading and changing: inForce finds
 * which setting rules the axis, LayoutSection shows it, and writing puts a new axis into that same
 * setting. BlockedState::perform is the one function here that acts on the store.
 */
#include "app/core/menu_panel/panel_sections.h"

#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/menu_panel/menu_popover.h"
#include "app/core/store/app_store.h"
#include "app/core/text/text.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::menu_panel {

using localization::L;

PanelHeader PanelHeader::make(const store::AppStore& store) {
    const bool running = store.live().running();
    const bool ready = store.readiness() == store::Readiness::ready;
    PanelHeader header;
    // Dimmed while off; the blocked state keeps the mark at full strength.
    header.markOpacity = !running && ready ? 0.55 : 1;
    header.statusLine = store.statusLine();
    // The exact opposite of BlockedState::shown, so the switch and the blocked state never appear
    // together for the same store state.
    header.showsSwitch = ready || running;
    header.switchOn = running;
    header.switchEnabled = store.busyOperations() == 0;
    header.switchLabel = running ? L("Pause") : L("Turn On");
    header.switchHelp = running ? L("Stop arranging and put your windows back where they were.") : L("Turn On");
    return header;
}

OrientationScope OrientationScope::inForce(const settings::AppConfiguration& configuration,
                                           const engine_link::EngineState::Display* display) {
    // The most specific entry wins: first the space, then the display, then the global axis.
    // Without a display only the global axis can apply.
    OrientationScope scope{Source::global, {}, configuration.axis};
    if (display == nullptr) return scope;
    if (display->spaceId) {
        // Display 2 with space 5 gives the key "2:5". The key is returned with the scope because
        // writing() needs it to reach the same entry.
        const std::string key = std::to_string(display->id) + ":" + std::to_string(*display->spaceId);
        if (auto found = configuration.workspaceAxes.find(key); found != configuration.workspaceAxes.end())
            return {Source::space, key, found->second};
    }
    const std::string key = std::to_string(display->id);
    if (auto found = configuration.displayAxes.find(key); found != configuration.displayAxes.end())
        return {Source::display, key, found->second};
    return scope;
}

settings::AppConfiguration OrientationScope::writing(settings::AppConfiguration configuration,
                                                     settings::LayoutAxis axis) const {
    // Writes where the axis in force was found. If the entry "2:5" rules, changing the global axis
    // would have no visible effect on that space. The configuration is a copy, so nothing changes
    // until the caller stores the result.
    switch (source) {
        case Source::global: configuration.axis = axis; break;
        case Source::display: configuration.displayAxes[key] = axis; break;
        case Source::space: configuration.workspaceAxes[key] = axis; break;
    }
    return configuration;
}

std::optional<std::string> LayoutSection::nextWindowKeys(const settings::AppConfiguration& configuration,
                                                         settings::LayoutAxis axis) {
    const std::string_view action = axis == settings::LayoutAxis::vertical ? "focus-down" : "focus-right";
    // Takes the first binding for the action, and below only its first group of caps, so a binding
    // with several chords shows one.
    const auto binding = std::find_if(configuration.shortcuts.begin(), configuration.shortcuts.end(),
                                      [&](const settings::ShortcutBinding& b) { return b.action == action; });
    if (binding == configuration.shortcuts.end()) return std::nullopt;
    const auto groups = binding->keycapGroups();
    if (groups.empty()) return std::nullopt;
    std::string keys;
    for (const auto& cap : groups.front()) keys += cap;
    return keys;
}

LayoutSection LayoutSection::make(const store::AppStore& store, bool tipSeen,
                                  const std::function<std::optional<std::string>(std::int64_t)>& screenName) {
    const auto& live = store.live();
    const auto& configuration = store.settings().configuration;
    LayoutSection section;
    if (const auto* inUse = store.displayInUse()) section.activeDisplay = *inUse;
    // Points into the copy that section holds, so it is valid only inside this function and must
    // not be stored in the result.
    const auto* display = section.activeDisplay ? &*section.activeDisplay : nullptr;
    section.layoutIsStrip = display ? configuration.layoutPolicy(display->id, display->spaceId).mode ==
                                          settings::LayoutMode::strip
                                    : configuration.layoutMode == settings::LayoutMode::strip;
    if (display) {
        section.pickerDisplay = display->id;
        section.pickerSpace = display->spaceId;
        // With a single display there is nothing to tell apart, so no name is set. Otherwise the
        // name from screenName is preferred and the engine's own name is the fallback.
        if (live.state()->displays.size() >= 2) {
            auto name = screenName ? screenName(display->id) : std::nullopt;
            section.displayName = name ? *name : display->name;
        }
    }
    // The row, the tip and the panel's next-window keys describe one axis: the one in force here.
    const OrientationScope inForce = OrientationScope::inForce(configuration, display);
    if (section.layoutIsStrip) section.orientation = inForce;
    if (live.running()) {
        auto summary = store.workspaceSummary();
        // A single chip offers nothing to switch to, so the summary is kept only from two chips
        // up.
        if (summary && summary->chipsInUse().size() > 1) section.workspaces = std::move(summary);
        if (!tipSeen) section.tipKeys = nextWindowKeys(configuration, inForce.axis);
    }
    return section;
}

std::string tipSentence(const std::string& keys) {
    return localization::formatText(L("Press %@ to move to the next window."), keys);
}

bool BlockedState::shown(const store::AppStore& store) {
    return store.readiness() != store::Readiness::ready && !store.live().running();
}

BlockedState BlockedState::make(const store::AppStore& store) {
    // The text and button title chosen here must match what perform() does for the same readiness.
    // Ready has neither and falls through to the empty value.
    switch (store.readiness()) {
        case store::Readiness::needsAccessibility:
            return {L("Korvix moves and resizes windows. It reads window titles only to label tabs, and they never "
                      "leave this Mac."),
                    L("Grant Access")};
        case store::Readiness::accessibilityRefused:
            return {L("Reset it, then switch Korvix on again in Accessibility settings."), store.repairActionTitle()};
        case store::Readiness::ready: break;
    }
    return {};
}

void BlockedState::perform(store::AppStore& store) {
    // Readiness is read again at the click, so the action fits the state at that moment even if
    // the text was made earlier.
    switch (store.readiness()) {
        case store::Readiness::needsAccessibility:
            // Before the prompt: management then starts by itself once the permission arrives.
            store.setEnableWhenTrusted(true);
            store.requestAccessibility();
            break;
        case store::Readiness::accessibilityRefused: store.performRepairAction(); break;
        case store::Readiness::ready: break;
    }
}

BannerArea BannerArea::make(const store::AppStore& store, const ids::Uuid& noticeID) {
    // A banner hides a notice, which shows only once the banner is gone. The notice's id comes
    // from the caller, so repeated calls with one id keep the same identity.
    if (store.banner()) return {Kind::banner, store.banner()};
    if (store.notice()) {
        return {Kind::notice, engine_link::StatusBanner{noticeID, engine_link::StatusBanner::Severity::info,
                                                        *store.notice(), engine_link::StatusBanner::Action::none}};
    }
    return {};
}

RowPresentation RowPresentation::make(const MenuPopoverItem& item, const std::optional<std::string>& highlighted) {
    RowPresentation row;
    // An empty highlight equals no id, so no row is lit then. A row that was disabled while
    // highlighted loses its light too.
    row.lit = highlighted == item.id && !item.disabled;
    if (item.symbol) {
        row.leading = Leading::symbol;
        row.leadingIndent = item.nested ? 8 : 0;
    } else if (item.nested) {
        row.leading = Leading::check;
        row.leadingVisible = item.checked;
    }
    // A row that opens a list shows its chevron even if it is also checked, as there is one
    // trailing slot.
    if (item.expanded) {
        row.trailing = Trailing::chevron;
        row.chevronOpen = *item.expanded;
    } else if (item.checked && !(item.nested && !item.symbol)) {
        // A nested row without a symbol shows its check in the leading column.
        row.trailing = Trailing::check;
    }
    if (item.keys) {
        std::string caps;
        for (const auto& cap : *item.keys) caps += cap;
        row.keycaps = caps;
    }
    // The row's own help comes first, then title and caps in the shared format, then the bare
    // title, so the tooltip is set in each case.
    if (item.help) {
        row.tooltip = *item.help;
    } else if (row.keycaps) {
        const std::string_view texts[] = {item.title, *row.keycaps};
        row.tooltip = localization::formatTexts(L(MenuPopover::shortcutHelpFormat), texts);
    } else {
        row.tooltip = item.title;
    }
    row.accessibilityLabel = item.detail ? text::composable(item.title) + ", " + text::composable(*item.detail)
                                       : item.title;
    if (item.expanded) row.accessibilityValue = *item.expanded ? L("Expanded") : L("Collapsed");
    row.identifier = "popover." + item.id;
    return row;
}

double panelMaxHeight(std::optional<double> visibleHeight) {
    if (!visibleHeight) return 740;
    // A visible height of 800 gives 740, the same as when it is unknown; 400 gives 340, raised to
    // 420; 1200 gives 1140, cut to 900.
    return std::clamp(*visibleHeight - 60, 420.0, 900.0);
}

geometry::Rect panelFrame(const geometry::Rect& button, double width, double height, const geometry::Rect& screen,
                          const geometry::Rect& visible) {
    // Vertical coordinates grow upwards, so the panel hangs from the lower of the button's bottom
    // edge and the top of the visible area. With the button's bottom at 876, a visible top of 875
    // and a height of 400, y is 475.
    const double top = button.minY() >= visible.maxY() ? visible.maxY() : button.minY();
    geometry::Rect frame{button.minX(), top - height, width, height};
    // Inside the screen, right edge first so a narrow screen keeps the left edge.
    if (frame.maxX() > screen.maxX()) frame.x = screen.maxX() - width;
    if (frame.x < screen.minX()) frame.x = screen.minX();
    return frame;
}

}  // namespace korvix_app::menu_panel
