/*
 * Gathers what the status item shows and hands it over in one refresh call. The active strip
 * supplies the current row and the id by which the other strips are matched. The focused window,
 * if there is one, adds whether it is managed and how much of the display it takes. Without a
 * single active display and strip the run ends in a reported error.
 */
#include "engine/ecs/service/menu_bar_refresh.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/ecs/focus/decoration_layout.h"
#include "engine/manager/display.h"
#include "engine/platform/menu_bar.h"

namespace korvix_engine::service {

void update_menu_bar(
    ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>
        active_display,
    ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active_strip,
    ecs::Query<model::LayoutStrip> strips,
    ecs::Query<model::Bounds, ecs::Maybe<model::Unmanaged>, ecs::With<model::FocusedMarker>> focused,
    ecs::Res<config::Config> config, ecs::Res<model::MenuBarHandle> menu_bar, ecs::Commands commands) {
    auto display = active_display.single();
    auto strip = active_strip.single();
    // Both are needed before anything is read; when both are missing, only the display's error is
    // reported.
    if (!display || !strip) {
        std::string message = "update_menu_bar: " + (!display ? display.error().message : strip.error().message);
        commands.queue([message = std::move(message)](ecs::World& world) { world.report_error(message); });
        return;
    }
    if (!menu_bar->menu_bar) return;
    const model::LayoutStrip& current = **strip;

    platform::MenuBarState state;
    state.active_index = current.virtual_index;
    for (const model::LayoutStrip& other : strips)
        if (other.id == current.id) state.indices.push_back(other.virtual_index);
    // unique drops only neighbouring duplicates, so the sort has to come first: rows 2, 0, 2
    // become 0, 2, 2 and then 0, 2.
    std::sort(state.indices.begin(), state.indices.end());
    state.indices.erase(std::unique(state.indices.begin(), state.indices.end()), state.indices.end());

    if (auto window = focused.first()) {
        const auto& [bounds, unmanaged] = *window;
        state.has_focus = true;
        state.focused_managed = unmanaged == nullptr;
        // An unmanaged window still counts as focus, but its width fraction keeps its default.
        if (state.focused_managed) {
            const auto& [screen, dock] = *display;
            const std::optional<model::DockPosition> dock_position = dock ? std::optional(*dock) : std::nullopt;
            const layout::Rect usable = manager::display::actual_display_bounds(screen, dock_position, *config);
            state.focused_width_fraction = focus::usable_share(bounds.width, layout::width_of(usable));
        }
    }
    menu_bar->menu_bar->refresh(*config, state);
}

}  // namespace korvix_engine::service
