/*
 * Reacts when a window gains focus: one system centres the window and asks for the strip to be
 * laid out around it, the other moves the mouse pointer onto it. Both judge centring by the same
 * mode, strip extent and display bounds, so that pointer and layout agree. The pointer system
 * reads the window's pending move, so the centring has to be pending by then for the pointer to
 * follow it. Neither keeps state of its own; skip_reshuffle and the restore markers can hold both
 * back from centring.
 */
#include "engine/ecs/focus/focus_centring.h"

#include <algorithm>
#include <string>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/focus_geometry.h"

namespace korvix_engine::focus {

using namespace model;

namespace focus_centring_detail {

// True when some restore marker names this window; such a focus is put back by the engine and must
// not recentre anything.
bool restoring_focus_of(const Restoring& restoring, Entity window) {
    for (const RestoreFocusMarker& marker : restoring)
        if (marker.window == window) return true;
    return false;
}

std::string optional_id(const std::optional<std::int32_t>& id) { return id ? std::to_string(*id) : "none"; }

}  // namespace focus_centring_detail

// Needs exactly one active strip and one active display, else it does nothing. The early returns
// skip both the centring and the reshuffle, while a centring that does not apply skips only the
// first.
void autocenter_window_on_focus(FocusGained gained,
                                ecs::Query<LayoutStrip, ecs::Maybe<ecs::ChildOf>, ecs::With<ActiveWorkspaceMarker>>
                                    active_strips,
                                ecs::Query<Display, ecs::With<ActiveDisplayMarker>> active_displays,
                                ecs::Query<Display> displays, Restoring restoring, std::optional<ecs::Res<Initializing>> initializing,
                                ecs::Res<SkipReshuffle> skip_reshuffle, ecs::Query<Entity, ecs::With<MouseHeldMarker>> held,
                                ecs::Res<config::Config> config, model::ColumnFrames frames,
                                FocusWindowFrames windows, ecs::Commands commands) {
    using namespace focus_centring_detail;
    auto trigger = gained.single();
    if (!trigger) return;
    auto strip_found = active_strips.single();
    auto display_found = active_displays.single();
    if (!strip_found || !display_found) return;
    const Entity w = *trigger;
    const auto& [strip, parent] = *strip_found;
    // The strip's own display counts; the active one stands in when the strip has no parent or the
    // parent is not a display.
    const Display* own = parent ? displays.get(parent->parent) : nullptr;
    const Display& display = own ? *own : **display_found;
    spdlog::debug("autocenter_window_on_focus: trigger={}", w.to_string());

    if (strip.layout_mode != core::LayoutMode::Strip || (strip.fixed && strip.fixed->focus)) return;
    // For initializing the mere presence of the resource counts, and a held mouse button also
    // stops the move so that a window does not slide away under a press.
    if (restoring_focus_of(restoring, w) || initializing || skip_reshuffle->skip || !held.is_empty()) return;
    if (strip.is_tabbed(w)) return;

    if (layout::centring_applies(config->center_mode(), model::strip_far_edge(strip, frames), display.bounds)) {
        auto window = windows.get(w);
        if (!window) {
            spdlog::warn("unable to find window: entity {} is not a window", w.to_string());
        } else {
            const auto& [handle, unmanaged, position, bounds, repositioning, resizing, layout_position] = *window;
            // Only x changes, y stays as it is. Unmanaged windows and those without a position or
            // size are left alone.
            if (!unmanaged && position && bounds)
                reposition_entity(commands, w, {layout::centred_left(display.bounds, bounds->width), position->y});
        }
    }
    // Reached whether or not the window was centred, so the strip still brings it into view.
    reshuffle_around(commands, w);
}

// Works out the frame the window will have once pending moves finish, then aims the pointer at it.
// A window in no strip ends the loop without a warp.
void mouse_follows_focus(FocusGained gained,
                         ecs::Query<Scrolling, ecs::With<LayoutStrip>, ecs::With<ActiveWorkspaceMarker>> active_scrolling,
                         ecs::Res<SkipReshuffle> skip_reshuffle, ecs::Res<FocusFollowsMouseId> focus_follows_mouse_id,
                         ecs::Res<config::Config> config, FocusWindowFrames windows, FollowStrips strips,
                         ecs::Query<Display> displays, Restoring restoring, model::ColumnFrames frames,
                         ecs::Res<WindowManager> window_manager) {
    using namespace focus_centring_detail;
    auto trigger = gained.single();
    if (!trigger) return;
    const Entity w = *trigger;
    spdlog::debug("mouse_follows_focus: trigger={}", w.to_string());
    auto window = windows.get(w);
    if (!window) {
        spdlog::warn("unable to find window: entity {} is not a window", w.to_string());
        return;
    }
    const auto& [handle, unmanaged, position, bounds, repositioning, resizing, layout_position] = *window;
    if (const Scrolling* scrolling = active_scrolling.first(); scrolling && scrolling->is_swiping) {
        spdlog::debug("Suppressing center mouse due to a swipe");
        return;
    }
    const std::int32_t id = handle->id();
    spdlog::trace("window {}, skip_reshuffle {}, ffm flag {}.", id, skip_reshuffle->skip,
                  optional_id(focus_follows_mouse_id->window_id));
    if (!config->options().mouse_follows_focus || skip_reshuffle->skip) return;
    // This window got focus from the pointer, so warping would pull the pointer away from where
    // the user put it.
    if (focus_follows_mouse_id->window_id == id) return;
    if (!position || !bounds) return;

    // Where the window is going: its pending move, else where it stands.
    layout::Rect frame = repositioning
                             ? layout::Rect{{repositioning->x, repositioning->y},
                                            {layout::add_sat(repositioning->x, bounds->width),
                                             layout::add_sat(repositioning->y, bounds->height)}}
                             : layout::spanned_rect({position->x, position->y}, {bounds->width, bounds->height});
    // Applied after the move, as the new size counts from the pending corner: a move to (100, 37)
    // with a resize to 600 x 500 ends at (700, 537).
    if (resizing)
        frame.max = {layout::add_sat(frame.min.x, resizing->width), layout::add_sat(frame.min.y, resizing->height)};

    for (auto [strip, strip_position, strip_target, parent] : strips) {
        if (!strip.contains(w)) continue;
        const Display* display = parent ? displays.get(parent->parent) : nullptr;
        // A strip without a display has no visible area to aim into, so the pointer stays.
        if (display == nullptr) return;
        // When this holds, the frame computed above already is the destination; otherwise the
        // strip's scroll decides it.
        const bool centred = !restoring_focus_of(restoring, w) &&
                             layout::centring_applies(config->center_mode(), model::strip_far_edge(strip, frames),
                                                      display->bounds);
        if (!centred) {
            // The strip is about to scroll the window into view: aim where it will show.
            if (!layout_position || (!strip_target && !strip_position)) return;
            // The strip's pending target is preferred, since its current position is about to be
            // outdated.
            const layout::Point origin = strip_target ? layout::Point{strip_target->x, strip_target->y}
                                                      : layout::Point{strip_position->x, strip_position->y};
            // The layout position is relative to the strip, so x 900 in a strip heading for -300
            // shows at 600. The size is carried over.
            frame = layout::spanned_rect({layout::add_sat(layout_position->x, origin.x),
                                          layout::add_sat(layout_position->y, origin.y)},
                                         {layout::width_of(frame), layout::height_of(frame)});
        }
        // Aims within the area below the menu bar; with no target the pointer is not moved.
        const std::optional<layout::Point> target = layout::pointer_target(frame, manager::display::frame_below_menu_bar(*display));
        if (!target) return;
        spdlog::debug("centering on {} [{}, {}]", id, target->x, target->y);
        if (window_manager->api) window_manager->api->warp_mouse(target->x, target->y);
        return;
    }
}

}  // namespace korvix_engine::focus
