#pragma once
// The one-line description of a window that the print-state command writes,
// one line per window:
//   "\tid: 41, 7v0, 12:37, 800x700, focused, Floating, bundle: com.apple.mail, role: AXWindow,
//    subrole: AXStandardWindow, title: 'Inbox'"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ecs/entity.h"
#include "ecs/world.h"
#include "engine/manager/window_api.h"

namespace korvix_engine::commands {

// `parent`: the window's application entity; `reason`: its Unmanaged reason,
// if any. The title is cut to its first 70 characters.
std::string describe_window(const ecs::World& world, const manager::WindowApi& window, ecs::Entity entity,
                            ecs::Entity parent, std::optional<ecs::Entity> focused,
                            std::optional<std::uint8_t> reason);

// The lines of every window not already described (those printed as members
// of strips), in the model's order.
std::vector<std::string> describe_other_windows(ecs::World& world, const std::unordered_set<ecs::Entity>& described,
                                                std::optional<ecs::Entity> focused);

}  // namespace korvix_engine::commands
