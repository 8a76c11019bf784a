/*
 * Works out window frames for a horizontal strip, computing in 64 bits and saturating the results
 * to 32. place_window adds the strip offset to the layout position, moves a window found beyond an
 * edge to its sliver, limits the top, then lets parking_place shift a frame that another display
 * would mostly show. The kind of move is chosen last, because it depends on the final position.
 * keeps_parked_frame and columns_in_reach tell which windows a sideways move leaves alone, so
 * their edge tests must stay in step with side_of. No state is kept between calls.
 */
#include "engine/layout/strip_positioning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/rect_area.h"

namespace korvix_engine::layout {

namespace {

struct HorizontalSpan {
    std::int64_t left;
    std::int64_t right;
};

// A negative width makes the span extend left of the position: x 100 with width -30 gives 70 to
// 100 before the strip offset.
HorizontalSpan span_at(Point layout_position, Size bounds, std::int64_t strip_x) {
    const std::int64_t lx = layout_position.x, w = bounds.width;
    return {std::min(lx, lx + w) + strip_x, std::max(lx, lx + w) + strip_x};
}

// Both tests include equality, so a span that only touches the edge is already parked. Padding
// pulls the edges inward: with a usable 0 to 1000 and p 8, a span ending at 8 is Left and one
// starting at 992 is Right. Left wins if both hold.
ParkedSide side_of(HorizontalSpan span, const Rect& u, std::int64_t p) {
    if (span.right <= u.min.x + p) return ParkedSide::Left;
    if (span.left >= u.max.x - p) return ParkedSide::Right;
    return ParkedSide::None;
}

}  // namespace

// Each other display is compared on its own, not their sum, and must hold strictly more: a tie, or
// an empty list, leaves the frame with `display`.
bool lies_mostly_on_another_display(const Rect& frame, const Rect& display, std::span<const Rect> others) {
    const std::int64_t own = core::shared_area(frame, display);
    return std::any_of(others.begin(), others.end(),
                       [&](const Rect& other) { return core::shared_area(frame, other) > own; });
}

Point parking_place(Point wanted, Size size, const ParkingRoom& room) {
    const Rect& d = room.display;
    if (room.others.empty() || width_of(d) <= 0 || height_of(d) <= 0) return wanted;
    // Widened before taking the absolute value, since the smallest 32-bit integer has no positive
    // 32-bit counterpart.
    const std::int64_t w = std::llabs(std::int64_t(size.width)), h = std::llabs(std::int64_t(size.height));
    const auto shows_elsewhere = [&](std::int64_t x, std::int64_t y) {
        return lies_mostly_on_another_display(
            rect_at(saturate_i32(x), saturate_i32(y), saturate_i32(w), saturate_i32(h)), d, room.others);
    };
    if (!shows_elsewhere(wanted.x, wanted.y)) return wanted;
    const std::int64_t bottom_edge = std::int64_t(d.max.y) - kBottomGuard;
    // With a display from 0 to 1000, a sliver of 5 and a width of 300, `right` is 995 and `left`
    // is -295, so five points stay inside at either edge.
    const std::int64_t right = std::int64_t(d.max.x) - room.sliver;
    const std::int64_t left = std::int64_t(d.min.x) + room.sliver - w;
    // The window's middle decides which corner counts as the near one; the far corner is tried
    // first.
    const bool left_half = wanted.x + w / 2 < (std::int64_t(d.min.x) + d.max.x) / 2;
    const std::int64_t other_side = left_half ? right : left, this_side = left_half ? left : right;
    const std::pair<std::int64_t, std::int64_t> places[] = {{wanted.x, bottom_edge},  {other_side, bottom_edge},
                                                            {this_side, bottom_edge}, {right, room.usable.min.y},
                                                            {left, room.usable.min.y}};
    for (const auto& [x, y] : places)
        if (!shows_elsewhere(x, y)) return {saturate_i32(x), saturate_i32(y)};
    return wanted;
}

ParkedSide parked_side(Point layout_position, Size bounds, std::int32_t strip_x, const Rect& usable,
                       std::int32_t horizontal_padding) {
    return side_of(span_at(layout_position, bounds, strip_x), usable, horizontal_padding);
}

bool keeps_parked_frame(Point layout_position, Size bounds, std::int32_t old_x, std::int32_t new_x,
                        const Rect& usable, std::int32_t horizontal_padding) {
    const ParkedSide before = parked_side(layout_position, bounds, old_x, usable, horizontal_padding);
    // Needed because two visible ends would otherwise compare equal as None and pass for a parked
    // window.
    if (before == ParkedSide::None) return false;
    // The side test is monotonic in the offset, so the same side at both ends
    // means the same side all the way between them.
    return parked_side(layout_position, bounds, new_x, usable, horizontal_padding) == before;
}

std::optional<ColumnRange> columns_in_reach(std::size_t count, ColumnLeft left_of, std::int32_t old_x,
                                            std::int32_t new_x, const Rect& usable) {
    // Strip-relative: a span ending at or left of `low` is beyond the left edge
    // at both offsets, one starting at or right of `high` beyond the right edge.
    const std::int64_t low = static_cast<std::int64_t>(usable.min.x) - std::max(old_x, new_x);
    const std::int64_t high = static_cast<std::int64_t>(usable.max.x) - std::min(old_x, new_x);
    if (high <= low) return std::nullopt;  // no usable width to measure against
    // Shared by both searches: one unknown edge ends the first and keeps the second from reading
    // anything.
    bool known = true;
    // The number of leading columns whose left edge satisfies `before`.
    const auto count_leading = [&](auto before) {
        // Bisection needs `before` to hold for a leading run of columns and fail for the rest,
        // which non-decreasing left edges ensure.
        std::size_t lo = 0, hi = count;
        while (lo < hi && known) {
            const std::size_t mid = lo + (hi - lo) / 2;
            const std::optional<std::int32_t> left = left_of(mid);
            if (!left) known = false;
            else if (before(static_cast<std::int64_t>(*left))) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    // The last column starting at or left of `low` may still reach past it.
    const std::size_t starting_by_low = count_leading([&](std::int64_t left) { return left <= low; });
    const std::size_t starting_before_high = count_leading([&](std::int64_t left) { return left < high; });
    // Must come before the counts are used, as an interrupted search returns a meaningless `lo`.
    if (!known) return std::nullopt;
    // The zero case keeps the unsigned subtraction from wrapping; with no columns the range is 0
    // to 0.
    const std::size_t first = starting_by_low == 0 ? 0 : starting_by_low - 1;
    return ColumnRange{first, starting_before_high};
}

std::optional<WindowPlacement> place_window(const WindowPlacementInput& in,
                                            const PositioningOptions& options) {
    const Rect& u = in.usable;
    const std::int64_t height = static_cast<std::int64_t>(u.max.y) - u.min.y;
    // Vertical moves of up to 80% of the usable height count as moves within a row: 800 points for
    // a height of 1000.
    const std::int64_t jump = height * 8 / 10;
    if (jump < 0) return std::nullopt;

    const std::int64_t ly = in.layout_position.y;
    const std::int64_t h = in.bounds.height;
    const std::int64_t p = in.horizontal_padding;
    const HorizontalSpan span = span_at(in.layout_position, in.bounds, in.strip_position.x);
    std::int64_t left = span.left;
    std::int64_t top = std::min(ly, ly + h) + in.strip_position.y;
    std::int64_t bottom = std::max(ly, ly + h) + in.strip_position.y;
    const std::int64_t width = std::llabs(static_cast<std::int64_t>(in.bounds.width));

    const ParkedSide side = side_of(span, u, p);
    const bool parked = side != ParkedSide::None;
    if (side == ParkedSide::Left) {
        // Off the left side: leave a sliver at the display's outer left edge.
        left = static_cast<std::int64_t>(u.min.x) + options.sliver_width + p - options.padding_left - width;
    } else if (side == ParkedSide::Right) {
        // Padding is added back so the sliver is measured from the outer edge: usable right 992,
        // padding_right 8, p 0 and a sliver of 5 give 995.
        left = static_cast<std::int64_t>(u.max.x) - p + options.padding_right - options.sliver_width;
    }
    const std::int64_t right = left + width;

    if (parked && !in.strip_scrolling && !in.in_stack) {
        double ratio = options.sliver_height.value_or(1.0);
        // std::clamp would pass a NaN through, so it is replaced first.
        ratio = std::isnan(ratio) ? 1.0 : std::clamp(ratio, 0.1, 1.0);
        const std::int64_t inset =
            round_half_away_clamp_i32((1.0 - ratio) * static_cast<double>(height) * 0.5);
        // Top and bottom shift together, so the window moves down without shrinking: ratio 0.5 and
        // height 1000 give an inset of 250.
        top += inset;
        bottom += inset;
    }

    const std::int64_t guard = static_cast<std::int64_t>(u.max.y) - kBottomGuard;
    // Only the position uses the limited `t`; the height below still comes from the unlimited
    // `top`, so the guard never squeezes a window.
    std::int64_t t = std::min(top, guard);

    WindowPlacement out;
    out.position = {saturate_i32(left), saturate_i32(t)};
    out.bounds = {saturate_i32(right - left), saturate_i32(bottom - top)};
    out.parked = parked;
    // A window that would show on another display waits where it shows on none.
    const Point waiting = parking_place(out.position, {saturate_i32(width), out.bounds.height},
                                        {in.display, u, in.other_displays, options.sliver_width});
    if (waiting != out.position) {
        out.position = waiting;
        out.parked = true;
        // The choice of move below compares `t`, so it has to follow the new place.
        t = waiting.y;
    }
    // Leaves `move` at None, while the bounds and the parked flag are still reported.
    if (out.position == in.current_position) return out;

    const bool at_once = in.strip_scrolling || in.snapped;
    const MoveKind far_move = options.virtual_workspace_animations ? MoveKind::Animate : MoveKind::Instant;
    // Distance matters only when both ends lie above the guard; a window entering or leaving the
    // bottom edge takes the far move, however short the way.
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
