/*
 * Stores one column width on a window in up to three components, written straight to the world.
 */
#include "engine/ecs/arrange/desk_widths.h"

#include "engine/ecs/model/components.h"

namespace korvix_engine::arrange {

void apply_desk_widths(ecs::World& world, ecs::Entity window, bool keep_frame, std::int32_t width, double ratio) {
    if (!world.is_alive(window)) return;
    if (!keep_frame) {
        if (auto bounds = world.get_mut<model::Bounds>(window)) bounds->width = width;
    }
    world.insert(window, model::WidthRatio{ratio});
    model::PreferredDimensions preferred;
    // Copied first because the insert below replaces the whole component, and a fresh one would
    // lose the stored height.
    if (const auto* existing = world.get<model::PreferredDimensions>(window)) preferred = *existing;
    preferred.width = width;
    world.insert(window, preferred);
}

}  // namespace korvix_engine::arrange
