/*
 * Answers whether a window can take an operation by testing its components, and returns the first
 * reason against it; an operation that none of the checks names passes once the window itself
 * exists.
 */
#include "engine/ecs/service/target_check.h"

#include <cmath>

#include "engine/ecs/model/components.h"

namespace korvix_engine::service {

std::optional<std::string> target_refusal(const ecs::World& world, ecs::Entity window, const types::Operation& operation) {
    const auto* api = world.get<model::Window>(window);
    if (api == nullptr || !api->window) return "The window is not managed by the engine.";
    const auto* unmanaged = world.get<model::Unmanaged>(window);
    const bool sized = world.has<model::Position>(window) && world.has<model::Bounds>(window);
    using O = types::Operation;
    if (operation.is<O::Stack>() || operation.is<O::ToggleTabbedDisplay>())
        if (unmanaged) return "The window is not in the strip.";
    if (operation.is<O::Center>() || operation.is<O::Resize>() || operation.is<O::SetWidth>() ||
        operation.is<O::ResizeVertical>() || operation.is<O::FullWidth>())
        if (!sized) return "The window has no known size yet.";
    // isfinite is needed beside the comparison, because infinity is also greater than 0.
    if (const auto* set_width = operation.get_if<O::SetWidth>())
        if (!(std::isfinite(set_width->ratio) && set_width->ratio > 0)) return "The width must be a positive number.";
    if (operation.is<O::Manage>()) {
        // Full screen counts if either the window itself or its Unmanaged marker says so.
        if ((*api)->is_full_screen() || (unmanaged && unmanaged->reason == model::Unmanaged::Fullscreen))
            return "The window is in full screen.";
        // Floating is the one Unmanaged reason that passes, so a floating window can be managed
        // again.
        if (unmanaged && unmanaged->reason != model::Unmanaged::Floating) return "The window is minimised or hidden.";
    }
    return std::nullopt;
}

}  // namespace korvix_engine::service
