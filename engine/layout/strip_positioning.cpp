#include "engine/layout/strip_positioning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvix_engine::layout {

std::optional<WindowPlacement> place_window(const WindowPlacementInput& in,
                                            const PositioningOptions& options) {
    const Rect& u = in.usable;
    const std::int64_t height = static_cast<std::int64_t>(u.max.y) - u.min.y;
    const std::int64_t jump = height * 8 / 10;
    if (jump < 0) return std::nullopt;

    const std::int64_t lx = in.layout_position.x, ly = in.layout_position.y;
    const std::int64_t w = in.bounds.width, h = in.bounds.height;
    const std::int64_t p = in.horizontal_padding;
    std::int64_t left = std::min(lx, lx + w) + in.strip_position.x;
    std::int64_t right = std::max(lx, lx + w) + in.strip_position.x;
    std::int64_t top = std::min(ly, ly + h) + in.strip_position.y;
    std::int64_t bottom = std::max(ly, ly + h) + in.strip_position.y;
    const std::int64_t width = std::llabs(w);

    bool parked = false;
    if (right <= u.min.x + p) {
        // Off the left side: leave a sliver at the display's outer left edge.
        left = static_cast<std::int64_t>(u.min.x) + options.sliver_width + p - options.padding_left - width;
        parked = true;
    } else if (left >= u.max.x - p) {
        left = static_cast<std::int64_t>(u.max.x) - p + options.padding_right - options.sliver_width;
        parked = true;
    }
    right = left + width;

    if (parked && !in.strip_scrolling && !in.in_stack) {
        double ratio = options.sliver_height.value_or(1.0);
        ratio = std::isnan(ratio) ? 1.0 : std::clamp(ratio, 0.1, 1.0);
        const std::int64_t inset =
            round_half_away_clamp_i32((1.0 - ratio) * static_cast<double>(height) * 0.5);
        top += inset;
        bottom += inset;
    }

    const std::int64_t guard = static_cast<std::int64_t>(u.max.y) - kBottomGuard;
    const std::int64_t t = std::min(top, guard);

    WindowPlacement out;
    out.position = {saturate_i32(left), saturate_i32(t)};
    out.bounds = {saturate_i32(right - left), saturate_i32(bottom - top)};
    out.parked = parked;
    if (out.position == in.current_position) return out;

    const bool at_once = in.strip_scrolling || in.snapped;
    const MoveKind far_move = options.virtual_workspace_animations ? MoveKind::Animate : MoveKind::Instant;
    if (t < guard && in.current_position.y < guard) {
        const std::int64_t distance = std::llabs(t - in.current_position.y);
        if (at_once) {
            out.move = MoveKind::Instant;
        } else if (distance <= jump) {
            out.move = MoveKind::Animate;
        } else {
            out.move = far_move;  // a jump between workspace rows
        }
    } else {
        out.move = at_once ? MoveKind::Instant : far_move;
    }
    return out;
}

}  // namespace korvix_engine::layout
