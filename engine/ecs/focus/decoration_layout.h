#pragma once
// The numbers behind the engine's own on-screen elements: which flash message
// stays, its size, place and fading, the focus border's corner radius, the dim
// opacity, and the focused window's share of the display for the menu.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ecs/tick.h"
#include "ecs/time.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::focus {

// One live flash message as the choice sees it.
struct FlashCandidate {
    ecs::Duration remaining{};  // duration − elapsed
    ecs::Tick added = 0;        // when the message arrived
};

// The message to keep: the one with the most time left; on a tie the one that
// arrived last, then the one met last (the newest). None for no candidates.
std::optional<std::size_t> newest_flash(std::span<const FlashCandidate> candidates);

// Number of code points of UTF-8 text (continuation bytes are not counted).
std::size_t code_point_count(std::string_view text);

// Up to this many code points a message is drawn as a square.
inline constexpr std::size_t short_flash_limit = 2;
inline constexpr double flash_font_size = 30;

// A message's box: a 150-point square for one or two code points, else the
// measured text width + 48 within 140 … 780, 64 points high.
layout::Size flash_size(std::size_t code_points, double text_width);

// The box's top-left corner (top-left screen coordinates), given the display's
// bounds below its menu bar or notch: 20 points in from the right edge and 20
// points below the top.
layout::Point flash_origin(const layout::Rect& below_menu_bar, layout::Size size);

// 1 − elapsed/duration within 0 … 1; a zero duration is fully faded.
float flash_opacity(ecs::Duration elapsed, ecs::Duration duration);

// The border's corner radius: a window rule's, else the configured one (never
// below 0), else the one the system reports, else 10 points.
double border_corner_radius(std::optional<double> rule, std::optional<double> configured,
                            std::optional<double> system);

// A configured dim opacity within 0 … 1; none or not a number is 0.
float dim_amount(std::optional<float> configured);

// A width as a share of the usable width; 0 for a usable width below 1.
double usable_share(std::int32_t width, std::int32_t usable_width);

}  // namespace korvix_engine::focus
