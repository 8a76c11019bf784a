/*
 * Picks the Dock and the options that apply to one display and leaves the geometry to
 * actual_display_bounds.
 */
#include "engine/ecs/arrange/display_usable_area.h"

#include <optional>

#include "engine/core/option_handle.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::arrange {

layout::Rect display_usable_area(const ecs::World& world, ecs::Entity display_entity, const model::Display& display) {
    // Stays empty when neither the display nor the world has a Dock.
    std::optional<model::DockPosition> dock;
    if (const auto* own = world.get<model::DockPosition>(display_entity)) {
        dock = *own;
    } else if (const auto* shared = world.resource<model::DockPosition>()) {
        dock = *shared;
    }
    if (const auto* options = world.resource<config::Config>())
        return manager::display::actual_display_bounds(display, dock, *options);
    // A world without a Config resource gets the default options.
    return manager::display::actual_display_bounds(display, dock, config::Config{});
}

}  // namespace korvix_engine::arrange
