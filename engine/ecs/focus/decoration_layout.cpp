/*
 * Computes sizes, places and opacities from its arguments alone, with no state kept between calls.
 * For a flash message the steps build on each other: a code point count and a text width give the
 * box, and the box's width is needed to place it from the right edge. Absent, zero and
 * not-a-number inputs are settled here.
 */
#include "engine/ecs/focus/decoration_layout.h"

#include <algorithm>
#include <cmath>

namespace korvix_engine::focus {

std::optional<std::size_t> newest_flash(std::span<const FlashCandidate> candidates) {
    std::optional<std::size_t> kept;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!kept) {
            kept = i;
            continue;
        }
        const FlashCandidate& best = candidates[*kept];
        const FlashCandidate& c = candidates[i];
        // On a full tie >= lets the later index win.
        if (c.remaining > best.remaining || (c.remaining == best.remaining && c.added >= best.added)) kept = i;
    }
    return kept;
}

std::size_t code_point_count(std::string_view text) {
    // Continuation bytes have 10 as their top bits: "é" is C3 A9, A9 is skipped, and the count is
    // 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

layout::Size flash_size(std::size_t code_points, double text_width) {
    if (code_points <= short_flash_limit) return {150, 150};
    const double width = std::clamp(text_width + 48.0, 140.0, 780.0);
    // std::clamp hands a NaN through, so it is caught here before rounding.
    return {layout::round_half_away_clamp_i32(std::isnan(width) ? 140.0 : width), 64};
}

layout::Point flash_origin(const layout::Rect& below_menu_bar, layout::Size size) {
    // With a right edge of 1728 and a 150-point box, x is 1728 - 20 - 150 = 1558.
    const std::int32_t right = layout::sub_sat(below_menu_bar.max.x, 20);
    return {layout::sub_sat(right, size.width), layout::add_sat(below_menu_bar.min.y, 20)};
}

float flash_opacity(ecs::Duration elapsed, ecs::Duration duration) {
    const float total = std::chrono::duration<float>(duration).count();
    // 3 s of 4 give 0.75, so opacity 0.25.
    const float fraction = duration.count() <= 0 ? 1.0f : std::chrono::duration<float>(elapsed).count() / total;
    return std::clamp(1.0f - fraction, 0.0f, 1.0f);
}

double border_corner_radius(std::optional<double> rule, std::optional<double> configured,
                            std::optional<double> system) {
    if (rule) return *rule;
    // std::max would return a NaN first argument, hence the check before it.
    if (configured) return std::isnan(*configured) ? 0.0 : std::max(*configured, 0.0);
    if (system) return *system;
    return 10.0;
}

float dim_amount(std::optional<float> configured) {
    if (!configured || std::isnan(*configured)) return 0.0f;
    return std::clamp(*configured, 0.0f, 1.0f);
}

double usable_share(std::int32_t width, std::int32_t usable_width) {
    if (usable_width < 1) return 0.0;
    return static_cast<double>(width) / static_cast<double>(usable_width);
}

}  // namespace korvix_engine::focus
