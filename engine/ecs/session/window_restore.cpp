#include "engine/ecs/session/window_restore.h"

#include <algorithm>
#include <unordered_map>

#include "ecs/fan_out.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/task_pool.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/layout/neighbours.h"
#include "engine/manager/display.h"
#include "engine/manager/window_frame.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::session {

namespace {

using namespace model;

// Each display's bounds below its menu bar or notch, in query order.
std::vector<layout::Rect> display_rectangles(ecs::World& world) {
    std::vector<layout::Rect> rectangles;
    for (const Display& display : ecs::Query<Display>(world))
        rectangles.push_back(manager::display::frame_below_menu_bar(display));
    return rectangles;
}

std::int32_t clamp_origin(std::int32_t origin, std::int32_t low, std::int32_t high) {
    return high < low ? low : std::clamp(origin, low, high);
}

}  // namespace

layout::Rect fit_into(const layout::Rect& frame, const layout::Rect& display) {
    const std::int32_t width = std::min(layout::width_of(frame), layout::width_of(display));
    const std::int32_t height = std::min(layout::height_of(frame), layout::height_of(display));
    const std::int32_t x = clamp_origin(frame.min.x, display.min.x, layout::sub_sat(display.max.x, width));
    const std::int32_t y = clamp_origin(frame.min.y, display.min.y, layout::sub_sat(display.max.y, height));
    return {{x, y}, {layout::add_sat(x, width), layout::add_sat(y, height)}};
}

std::optional<layout::Rect> display_for(const layout::Rect& frame, const std::vector<layout::Rect>& displays) {
    const std::optional<std::size_t> index = layout::most_overlapped(frame, displays);
    if (!index) return std::nullopt;
    return displays[*index];
}

bool move_window_to(manager::WindowApi& window, const layout::Rect& frame) {
    if (window.frame() == frame) {
        auto now = window.update_frame();
        if (now && *now == frame) return true;
    }
    // Twice at most: the second time from where the first left it, for an
    // application that moved or sized the window on its own meanwhile.
    std::optional<layout::Rect> now;
    for (int attempt = 0; attempt < 2 && now != frame; ++attempt) {
        window.place(frame);
        auto read = window.update_frame();
        if (!read) return false;  // a window that cannot be read is not known to be back
        now = *read;
    }
    return now == frame;
}

std::vector<bool> put_windows_at(ecs::World& world, const std::vector<WindowPlacement>& placements) {
    // On this thread: the windows' interfaces (each Window marked changed) and
    // one group per application, in list order.
    std::vector<manager::WindowApi*> interfaces(placements.size(), nullptr);
    std::vector<std::vector<std::size_t>> by_application;
    std::unordered_map<ecs::Entity, std::size_t> group_of;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const ecs::Entity entity = placements[i].window;
        if (!world.is_alive(entity)) continue;
        auto window = world.get_mut<Window>(entity);
        if (!window || !window.get().window) continue;
        interfaces[i] = window->window.get();
        const ecs::ChildOf* parent = world.get<ecs::ChildOf>(entity);
        const ecs::Entity owner = parent ? parent->parent : entity;
        auto [group, fresh] = group_of.try_emplace(owner, by_application.size());
        if (fresh) by_application.emplace_back();
        by_application[group->second].push_back(i);
    }

    // Every move is a round trip to the window's application: the applications
    // are asked side by side. The world is not touched meanwhile.
    std::vector<char> there(placements.size(), 0);
    ecs::fan_out(world.resource<ecs::TaskPool>(), by_application.size(), [&](std::size_t group) {
        for (std::size_t i : by_application[group]) there[i] = move_window_to(*interfaces[i], placements[i].frame);
    });

    std::vector<bool> result(placements.size(), false);
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const auto& [entity, frame] = placements[i];
        if (!world.is_alive(entity)) continue;
        result[i] = there[i] != 0;
        world.insert(entity, Bounds{layout::width_of(frame), layout::height_of(frame)},
                     Position{frame.min.x, frame.min.y});
        world.remove<RepositionMarker>(entity);
        world.remove<ResizeMarker>(entity);
    }
    return result;
}

std::vector<std::int32_t> restore_saved_frames(ecs::World& world, const std::vector<ecs::Entity>& windows) {
    std::vector<std::int32_t> restored;
    const auto* state = world.resource<service::ServiceState>();
    if (state == nullptr) return restored;
    const std::vector<layout::Rect> displays = display_rectangles(world);
    if (displays.empty()) return restored;
    std::vector<WindowPlacement> placements;
    std::vector<std::int32_t> ids;
    for (ecs::Entity entity : windows) {
        auto saved = state->saved_frames.find(entity);
        if (saved == state->saved_frames.end()) continue;
        const layout::Rect fitted = fit_into(saved->second, *display_for(saved->second, displays));
        const Window* window = world.get<Window>(entity);
        if (window == nullptr || !window->window) continue;
        // A saved frame is where the window really stood, taken before the
        // engine gave it paddings; the window interface speaks frames with the
        // paddings added, so widen the target by them.
        placements.push_back({entity, manager::padded_frame(fitted, window->window->horizontal_padding(),
                                                            window->window->vertical_padding())});
        ids.push_back(static_cast<std::int32_t>(window->window->id()));
    }
    const std::vector<bool> there = put_windows_at(world, placements);
    for (std::size_t i = 0; i < there.size(); ++i)
        if (there[i]) restored.push_back(ids[i]);
    return restored;
}

std::vector<std::int32_t> restore_all_windows(ecs::World& world) {
    std::vector<ecs::Entity> listed;
    if (const auto* state = world.resource<service::ServiceState>()) {
        const std::vector<layout::Rect> displays = display_rectangles(world);
        // A window the engine floated, or one left where no display shows it,
        // is the engine's doing too: it goes back like a tiled one.
        auto put_aside_by_engine = [&](ecs::Entity entity) {
            if (world.has<RulePlacedWindow>(entity) || world.has<EngineFloated>(entity)) return true;
            const Window* window = world.get<Window>(entity);
            if (window == nullptr || !window->window) return false;
            const layout::Rect frame = window->window->frame();
            return std::none_of(displays.begin(), displays.end(),
                                [&](const layout::Rect& display) { return layout::overlap_area(frame, display) > 0; });
        };
        for (const auto& [entity, frame] : state->saved_frames) {
            if (world.is_alive(entity)) {
                if (world.has<DisabledWindow>(entity) || world.has<FullscreenExclusion>(entity)) continue;
                if (world.has<Unmanaged>(entity) && !put_aside_by_engine(entity)) continue;
            }
            listed.push_back(entity);
        }
    }
    std::sort(listed.begin(), listed.end());  // a stable order, whatever the map's
    std::vector<std::int32_t> restored = restore_saved_frames(world, listed);

    std::vector<platform::macos::WindowId> ids;
    for (const Window& window : ecs::Query<Window>(world))
        if (window.window) ids.push_back(window->id());
    if (const auto* manager = world.resource<WindowManager>(); manager && manager->api)
        manager->api->dim_windows(ids, 0.0f);
    if (const auto* overlays = world.resource<OverlayWindowsHandle>(); overlays && overlays->overlays)
        overlays->overlays->clear();
    return restored;
}

void bring_tiled_windows_on_screen(ecs::World& world) {
    const std::vector<layout::Rect> displays = display_rectangles(world);
    const auto* state = world.resource<service::ServiceState>();
    std::vector<WindowPlacement> moves;
    if (!displays.empty()) {
        for (auto [entity, window] : ecs::Query<ecs::Entity, Window>(world)) {
            if (!window.window || (state && state->saved_frames.contains(entity))) continue;
            if (world.has<Unmanaged>(entity) || world.has<DisabledWindow>(entity) ||
                world.has<FullscreenExclusion>(entity))
                continue;
            auto frame = window->update_frame();
            if (!frame) continue;  // a window that cannot be read cannot be moved either
            const layout::Rect on_screen = fit_into(*frame, *display_for(*frame, displays));
            if (on_screen != *frame) moves.push_back({entity, on_screen});
        }
    }
    (void)put_windows_at(world, moves);
    if (const auto* overlays = world.resource<OverlayWindowsHandle>(); overlays && overlays->overlays)
        overlays->overlays->clear();
}

}  // namespace korvix_engine::session
