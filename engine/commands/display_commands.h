#pragma once
// Sending the focused window to the next display (to_next_display_handler, with
// a size refresh once the new display has settled) and moving the pointer to
// the next display's widest window (mouse_to_next_display).

#include <cstdint>
#include <optional>
#include <span>

#include "engine/commands/command_scene.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::commands {

struct ToNextDisplayCommand {
    static constexpr const char* name = "to_next_display_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct MouseToNextDisplayCommand {
    static constexpr const char* name = "mouse_to_next_display";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::Nothing;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

// How long a window sent to another display waits before its size is refreshed.
inline constexpr double kRefreshWindowSizeSeconds = 0.15;

// The strip that receives a window moved to a display showing `space`: the
// active row of that Space, else its selected row, else its lowest row.
std::optional<Entity> strip_for_space(ecs::World& world, std::uint64_t space);

// The index of the frame with the widest part between `left` and `right`; the
// earliest wins a tie. None for no frames.
std::optional<std::size_t> widest_visible(std::span<const layout::Rect> frames, std::int32_t left, std::int32_t right);

// The display whose frame holds the point (edges included), first in order.
std::optional<std::size_t> display_at(std::span<const layout::Rect> displays, layout::Point point);

}  // namespace korvix_engine::commands
