/*
 * Hands focus to the window under the pointer as it moves, while sparing the window server
 * needless queries. Each mouse move passes through a row of tests, and the first that objects
 * drops it; what survives is hit-tested, matched to an entity and focused through the command
 * queue. FocusFollowsMouseId and SkipReshuffle are set together with that request, and the pending
 * id holds back further lookups until it is cleared or its window leaves the model.
 */
#include "engine/ecs/pointer/focus_follows_mouse.h"

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/pointer_geometry.h"
#include "engine/manager/display.h"

namespace korvix_engine::pointer {

using namespace model;
namespace events = platform::events;

namespace focus_follows_detail {

// Edges count on both sides, so a point on the shared edge of two adjoining windows is held by
// both.
bool holds(const layout::Rect& frame, layout::Point p) {
    return p.x >= frame.min.x && p.x <= frame.max.x && p.y >= frame.min.y && p.y <= frame.max.y;
}

bool in_a_dead_corner(const DisplaysWithDock& displays, const config::Config& config, layout::Point p) {
    for (auto [display, dock] : displays) {
        if (!layout::PointerDisplay{display.bounds, manager::display::top_inset(display)}.holds(p)) continue;
        // The corner is measured on the area worked out from the display, its Dock and the
        // configuration, not on the display's full bounds.
        const layout::Rect usable = manager::display::actual_display_bounds(
            display, dock ? std::optional<DockPosition>(*dock) : std::nullopt, config);
        if (layout::in_corner_dead_zone(p, usable)) return true;
    }
    return false;
}

}  // namespace focus_follows_detail

void focus_follows_mouse_handler(ecs::MessageReader<platform::InputEvent> input, ecs::Res<config::Config> config,
                                 ecs::ResMut<SkipReshuffle> skip_reshuffle,
                                 ecs::ResMut<FocusFollowsMouseId> focus_follows_mouse_id,
                                 ecs::Res<WindowManager> window_manager,
                                 ecs::Query<Entity, Window> windows, ecs::Query<Entity, ecs::With<FocusedMarker>> focused,
                                 DisplaysWithDock displays, ecs::Res<ecs::Time> time,
                                 ecs::Local<LastLookup> last_lookup, ecs::Commands commands) {
    using namespace focus_follows_detail;
    auto find = [&](platform::macos::WindowId id) -> std::optional<Entity> {
        for (auto [entity, window] : windows)
            if (window.window && window->id() == id) return entity;
        return std::nullopt;
    };
    for (const platform::InputEvent& event : input.read()) {
        const auto* moved = event.event.get_if<events::MouseMoved>();
        if (moved == nullptr) continue;
        const config::MainOptions options = config->options();
        // Resizing with the pointer must not move focus.
        if (const auto chord = config->mouse_resize_modifier(); chord && config::modifiers_match(*chord, moved->modifiers))
            continue;
        const layout::Point p = layout::whole_point(moved->point.x, moved->point.y);
        if (in_a_dead_corner(displays, *config, p)) {
            spdlog::trace("mouse moved suppressed in corner dead-zone ({}, {})", moved->point.x, moved->point.y);
            continue;
        }
        if (!options.focus_follows_mouse) continue;
        // Once one move in a batch has asked for focus, those after it stop here, because the id
        // it set still finds its window.
        if (const auto pending = focus_follows_mouse_id->window_id) {
            if (find(static_cast<platform::macos::WindowId>(*pending))) {
                spdlog::trace("ffm_window_id > 0");
                continue;
            }
            // The window it was for is gone, so that focus will never land.
            focus_follows_mouse_id->window_id.reset();
            // Switched on together with the id, so it has to go with it; otherwise it would stay
            // on for a focus that never comes.
            skip_reshuffle->skip = false;
        }
        const std::optional<Entity> current = focused.first();
        const Window* current_window = nullptr;
        if (current) {
            if (auto found = windows.get(*current)) current_window = &std::get<1>(*found);
        }
        // Frames do not tell which window is on top, so the hit test can be spared only when no
        // other window's frame holds the point as well.
        if (current_window && current_window->window && holds((*current_window)->frame(), p)) {
            bool overlapped = false;
            for (auto [entity, window] : windows) {
                if (entity == *current || !window.window) continue;
                if (holds(window->frame(), p)) {
                    overlapped = true;
                    break;
                }
            }
            if (!overlapped) {
                spdlog::trace("pointer unambiguously inside focused window.");
                continue;
            }
        }
        // This is the frame clock, so moves read in one run share the same time and at most one of
        // them reaches the hit test. After a lookup at 100 ms, a move at 140 is dropped and one at
        // 150 goes through.
        const ecs::Duration now = time->elapsed();
        if (last_lookup->at && now - *last_lookup->at < kHitTestThrottle) {
            spdlog::trace("find_window_at_point throttled.");
            continue;
        }
        // Stamped before the call, so a failed lookup uses up its 50 ms too.
        last_lookup->at = now;
        if (!window_manager->api) continue;
        manager::WindowManagerApi& api = *window_manager->api;
        const auto id = api.find_window_at_point({double(p.x), double(p.y)});
        if (!id) {
            spdlog::debug("can not find window at point ({}, {})", moved->point.x, moved->point.y);
            continue;
        }
        // Reached, for one, when another window's frame also holds the point but the focused
        // window is the one on top.
        if (current_window && current_window->window && (*current_window)->id() == *id) {
            spdlog::trace("allready focused {}", *id);
            continue;
        }
        // The window server may report a window that the model does not hold; focus then stays
        // where it is.
        const std::optional<Entity> target = find(*id);
        if (!target) {
            spdlog::trace("can not find focused window: {}", *id);
            continue;
        }
        for (const platform::macos::WindowId child : api.get_associated_windows(*id)) {
            const std::optional<Entity> child_entity = find(child);
            if (!child_entity) continue;
            const auto sheet = std::get<1>(*windows.get(*child_entity))->is_drawer_or_sheet();
            if (!sheet) {
                spdlog::warn("getting role {}: {}", child, sheet.error().display());
                continue;
            }
            if (*sheet) {
                spdlog::debug("found child of {}: {}", child, *id);
                break;
            }
        }
        skip_reshuffle->skip = true;
        focus_follows_mouse_id->window_id = static_cast<std::int32_t>(*id);
        focus_entity(commands, *target, false);
    }
}

}  // namespace korvix_engine::pointer
