#include "engine/ecs/session/window_restore.h"

#include <algorithm>

#include "ecs/query.h"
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

bool put_window_at(ecs::World& world, ecs::Entity entity, const layout::Rect& frame) {
    if (!world.is_alive(entity)) return false;
    bool there = false;
    if (auto window = world.get_mut<Window>(entity); window && window.get().window) {
        manager::WindowApi& api = *window->window;  // marks the component changed
        // The moves below skip what the cached frame says is done already; the
        // user may have moved the window since it was last read.
        (void)api.update_frame();
        api.resize(layout::width_of(frame), layout::height_of(frame));
        api.reposition(frame.min.x, frame.min.y);
        auto actual = api.update_frame();
        // A size write stops at the far edge of the display the window stood on
        // (a column parked at the edge): size it again where it is now.
        if (actual && (layout::width_of(*actual) != layout::width_of(frame) ||
                       layout::height_of(*actual) != layout::height_of(frame))) {
            api.resize(layout::width_of(frame), layout::height_of(frame));
            actual = api.update_frame();
        }
        there = actual && *actual == frame;
    }
    world.insert(entity, Bounds{layout::width_of(frame), layout::height_of(frame)}, Position{frame.min.x, frame.min.y});
    world.remove<RepositionMarker>(entity);
    world.remove<ResizeMarker>(entity);
    return there;
}

std::vector<std::int32_t> restore_saved_frames(ecs::World& world, const std::vector<ecs::Entity>& windows) {
    std::vector<std::int32_t> restored;
    const auto* state = world.resource<service::ServiceState>();
    if (state == nullptr) return restored;
    const std::vector<layout::Rect> displays = display_rectangles(world);
    if (displays.empty()) return restored;
    for (ecs::Entity entity : windows) {
        auto saved = state->saved_frames.find(entity);
        if (saved == state->saved_frames.end()) continue;
        const layout::Rect fitted = fit_into(saved->second, *display_for(saved->second, displays));
        const Window* window = world.get<Window>(entity);
        if (window == nullptr || !window->window) continue;
        // A saved frame is where the window really stood, taken before the
        // engine gave it paddings; the window interface speaks frames with the
        // paddings added, so widen the target by them.
        if (put_window_at(world, entity,
                          manager::padded_frame(fitted, window->window->horizontal_padding(),
                                                window->window->vertical_padding())))
            restored.push_back(static_cast<std::int32_t>(world.get<Window>(entity)->window->id()));
    }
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
    std::vector<std::pair<ecs::Entity, layout::Rect>> moves;
    if (!displays.empty()) {
        for (auto [entity, window] : ecs::Query<ecs::Entity, Window>(world)) {
            if (!window.window || (state && state->saved_frames.contains(entity))) continue;
            if (world.has<Unmanaged>(entity) || world.has<DisabledWindow>(entity) ||
                world.has<FullscreenExclusion>(entity))
                continue;
            auto frame = window->update_frame();
            if (!frame) continue;  // a window that cannot be read cannot be moved either
            const layout::Rect on_screen = fit_into(*frame, *display_for(*frame, displays));
            if (on_screen != *frame) moves.emplace_back(entity, on_screen);
        }
    }
    for (const auto& [entity, frame] : moves) (void)put_window_at(world, entity, frame);
    if (const auto* overlays = world.resource<OverlayWindowsHandle>(); overlays && overlays->overlays)
        overlays->overlays->clear();
}

}  // namespace korvix_engine::session
