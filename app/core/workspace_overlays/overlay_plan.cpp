/*
 * Turns one engine state and the overlay inputs into a complete plan. The visible groups are
 * gathered first; the tabbed ones among them become tab strips, and the whole list then decides
 * whether the minimap shows and on which display. Groups and windows are passed between the steps
 * as pointers into the state, while the finished plan holds its own copies of the windows. Nothing
 * is kept between calls.
 */
#include "app/core/workspace_overlays/overlay_plan.h"

#include <unordered_map>

#include "app/core/overlays/overlay_layout.h"
#include "app/core/overlays/tab_strip_placement.h"
#include "app/core/workspaces/workspace_summary.h"

namespace korvix_app::workspace_overlays {

using engine_link::EngineState;
using overlays::OverlayLayout;

// The first match wins. The result points into the caller's vector, so it is valid only while that
// vector lives and is not changed.
const ports::Screen* ScreenLookup::forDisplay(std::int64_t displayID, const std::vector<ports::Screen>& screens) {
    for (const auto& screen : screens)
        if (static_cast<std::int64_t>(screen.displayID) == displayID) return &screen;
    return nullptr;
}

double ScreenLookup::primaryHeight(const std::vector<ports::Screen>& screens) {
    return screens.empty() ? 0 : screens.front().frame.maxY();
}

namespace {

// The first window the state lists under each id.
using WindowIndex = std::unordered_map<std::int64_t, const EngineState::ManagedWindow*>;

// The entries point into state.windows, so the index must not outlive the state. try_emplace
// ignores an id that is already present, which is what keeps the first window of a duplicate.
WindowIndex indexWindows(const EngineState& state) {
    WindowIndex index;
    index.reserve(state.windows.size());
    for (const auto& window : state.windows) index.try_emplace(window.id, &window);
    return index;
}

TabStripPlan planTabs(const EngineState::Group& group, const WindowIndex& index, const OverlayInputs& inputs,
                      double primaryHeight, double padding) {
    TabStripPlan plan;
    plan.groupID = group.id;
    plan.windows.reserve(group.windowIds.size());
    // Ids the state has no window for are skipped, so the plan may list fewer windows than the
    // group: ids 1, 2, 3 with window 2 missing give 1 and 3.
    for (std::int64_t id : group.windowIds)
        if (auto found = index.find(id); found != index.end()) plan.windows.push_back(*found->second);
    plan.selectedWindowID = overlays::TabStripPlacement::selectedWindowID(group, plan.windows);

    // A tab strip whose display is gone leaves the screen rather than stay
    // over whatever now lies at its old place.
    const ports::Screen* screen = ScreenLookup::forDisplay(group.displayId, inputs.screens);
    // The plan returned here still carries its group id, windows and selection; only the frame is
    // unset.
    if (!screen) return plan;
    // The selected window's frame places the band; it may be a window the
    // column does not list, so it is looked up among all of them.
    std::vector<EngineState::ManagedWindow> placing = plan.windows;
    if (plan.selectedWindowID) {
        // The selected window goes in front and may then be in the list twice. This touches only
        // the copy used for placing, so plan.windows keeps the column's own order.
        if (auto found = index.find(*plan.selectedWindowID); found != index.end()) placing.insert(placing.begin(), *found->second);
    }
    const geometry::Rect engine = overlays::TabStripPlacement::rect(group, placing, padding);
    // Converted before it is clipped, because visibleFrame is in screen coordinates and the
    // engine's rectangle is not.
    const geometry::Rect band = overlays::ScreenGeometry::appKitRect(engine, primaryHeight)
                                    .intersection(screen->visibleFrame);
    // The width is judged after clipping and before rounding. A band 200 points wide with 48 of
    // them on the visible frame gets no frame; with 48.5 it gets one.
    if (band.isEmpty() || band.width <= OverlayPlan::minimumTabWidth) return plan;
    plan.frame = band.integral();
    return plan;
}

std::optional<MinimapPlan> planMinimap(const EngineState& state, const std::vector<const EngineState::Group*>& groups,
                                       const OverlayInputs& inputs) {
    if (!inputs.minimapVisible || inputs.cheatSheetVisible || groups.size() < 2) return std::nullopt;
    auto strip = strip::StripModel::make(&state, OverlayPlan::stripGap);
    if (!strip || strip->columns.size() < 2) return std::nullopt;
    const EngineState::Group* anchor = groups.front();
    // The minimap goes on the display of the first focused visible group, or of the first visible
    // group when none is focused. groups.front() is valid because fewer than two groups returned
    // above.
    for (const auto* group : groups) {
        if (group->focused) {
            anchor = group;
            break;
        }
    }
    const ports::Screen* screen = ScreenLookup::forDisplay(anchor->displayId, inputs.screens);
    if (!screen) return std::nullopt;

    MinimapPlan plan;
    plan.clickable = inputs.minimapClickable;
    // The badge needs only the number, so no names are read.
    if (auto summary = workspaces::WorkspaceSummary::make(&state, {}); summary && summary->isInUse())
        plan.workspace = summary->current;
    const geometry::Rect& visible = screen->visibleFrame;
    const bool vertical = strip->vertical;
    double length = OverlayLayout::minimapLength(static_cast<std::int64_t>(strip->columns.size()), MinimapPlan::tile,
                                                 MinimapPlan::gap, MinimapPlan::padding,
                                                 vertical ? visible.height : visible.width);
    // The options button and the badge each add 28 points, so with both the strip is 56 points
    // longer than its tiles need.
    if (inputs.minimapHasControls) length += MinimapPlan::extra;
    if (plan.workspace) length += MinimapPlan::extra;
    std::optional<geometry::Rect> coach;
    // A coach panel that does not touch this screen's visible frame is dropped, so it has no
    // influence on the placing.
    if (inputs.coach && inputs.coach->intersects(visible)) coach = inputs.coach;
    const geometry::Size size = vertical ? geometry::Size{MinimapPlan::thickness, length}
                                         : geometry::Size{length, MinimapPlan::thickness};
    plan.frame = OverlayLayout::minimap(size, vertical, visible, coach);
    // Moved last: the column count and the direction are read from the strip above.
    plan.strip = std::move(*strip);
    return plan;
}

}  // namespace

OverlayPlan OverlayPlan::make(const EngineState* state, const OverlayInputs& inputs) {
    OverlayPlan plan;
    // The default plan is inactive, with no tabs and no minimap, so a missing, stopped or paused
    // engine clears everything.
    if (!state || !state->running || state->paused) return plan;
    plan.active = true;

    std::vector<const EngineState::Group*> groups;
    if (state->groups) {
        groups.reserve(state->groups->size());
        // A group that does not say whether it is visible counts as visible.
        for (const auto& group : *state->groups)
            if (group.visible.value_or(true)) groups.push_back(&group);
    }

    bool anyTabbed = false;
    for (const auto* group : groups) anyTabbed = anyTabbed || (group->tabbed && group->windowIds.size() > 1);
    // The window index is built only when some strip will use it, so a state without tabbed
    // columns skips that work.
    if (anyTabbed) {
        const WindowIndex index = indexWindows(*state);
        const double primaryHeight = ScreenLookup::primaryHeight(inputs.screens);
        const double padding = overlays::TabStripPlacement::windowPadding(*state);
        for (const auto* group : groups) {
            if (group->tabbed && group->windowIds.size() > 1)
                plan.tabs.push_back(planTabs(*group, index, inputs, primaryHeight, padding));
        }
    }
    plan.minimap = planMinimap(*state, groups, inputs);
    return plan;
}

}  // namespace korvix_app::workspace_overlays
