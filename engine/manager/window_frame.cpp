/*
 * Converts rectangles between the real frame in doubles and the padded integer frame. Reads go
 * through frame_from_rect and then padded_frame, and writes go through ax_position_for and
 * ax_size_for, which take the paddings off again.
 */
#include "engine/manager/window_frame.h"

#include <algorithm>

#include "engine/core/rect_area.h"

namespace korvix_engine::manager {

using core::round_half_away_clamp_i32;
using core::add_sat;
using core::sub_sat;
using core::shared_area;

Frame frame_from_rect(const macos::Rect& rect) {
    // Both edges are rounded, not the width: x 0.4 with width 10.2 gives 0 and 11, as the far edge
    // is 10.6.
    return Frame{{round_half_away_clamp_i32(rect.origin.x), round_half_away_clamp_i32(rect.origin.y)},
                 {round_half_away_clamp_i32(rect.origin.x + rect.size.width),
                  round_half_away_clamp_i32(rect.origin.y + rect.size.height)}};
}

Frame frame_from_ax(macos::Point position, macos::Size size, std::int32_t horizontal_padding,
                    std::int32_t vertical_padding) {
    return padded_frame(frame_from_rect(macos::Rect{position, size}), horizontal_padding, vertical_padding);
}

Frame padded_frame(const Frame& real, std::int32_t horizontal_padding, std::int32_t vertical_padding) {
    return Frame{{sub_sat(real.min.x, horizontal_padding), sub_sat(real.min.y, vertical_padding)},
                 {add_sat(real.max.x, horizontal_padding), add_sat(real.max.y, vertical_padding)}};
}

Frame unpadded_frame(const Frame& padded, std::int32_t horizontal_padding, std::int32_t vertical_padding) {
    // Negated paddings shrink the frame, so there is one formula for both directions. An edge that
    // saturated does not come back exactly.
    return padded_frame(padded, -horizontal_padding, -vertical_padding);
}

macos::Size ax_size_for(std::int32_t width, std::int32_t height, std::int32_t horizontal_padding,
                        std::int32_t vertical_padding) {
    const double w = double(width) - 2.0 * horizontal_padding;
    const double h = double(height) - 2.0 * vertical_padding;
    // A padded width of 15 with padding 10 leaves -5, which is written as 1.
    return macos::Size{std::max(w, 1.0), std::max(h, 1.0)};
}

bool reaches_another_display(const Frame& now, const Frame& staged, std::span<const Frame> displays) {
    const Frame* home = nullptr;
    // Starting at zero with a strict comparison, the earlier display wins a tie, and a window that
    // overlaps none has no home and gets false.
    std::int64_t most = 0;
    for (const Frame& d : displays)
        if (const std::int64_t area = shared_area(now, d); area > most) {
            home = &d;
            most = area;
        }
    if (home == nullptr) return false;
    // The home display is told apart by its address in the span, so equal bounds elsewhere still
    // count as another display.
    return std::any_of(displays.begin(), displays.end(),
                       [&](const Frame& d) { return &d != home && shared_area(staged, d) > 0; });
}

macos::Point ax_position_for(std::int32_t x, std::int32_t y, std::int32_t horizontal_padding,
                             std::int32_t vertical_padding) {
    return macos::Point{double(x) + horizontal_padding, double(y) + vertical_padding};
}

}  // namespace korvix_engine::manager
