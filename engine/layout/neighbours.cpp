/*
 * Answers which window lies in a direction, and measures frames and strip extents for the layout.
 * A direction lookup first splits on the layout mode: a strip is walked by column and row, while
 * the other modes compare the centres of slot rectangles. Free windows take a separate path, which
 * compares centres within a cone. Both centre searches rank by exact squared distance and keep the
 * earlier of two equals. The remaining helpers measure overlaps, step through preset ratios and
 * read extents through callbacks, so sizes stay outside the strip.
 */
#include "engine/layout/neighbours.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace korvix_engine::layout {

namespace {

using Kind = types::Direction::Kind;

// Squared distances of 32-bit coordinate differences need more than 64 bits.
__extension__ using WideUnsigned = unsigned __int128;

// Comparing squares gives the same order as comparing distances, without a root or its rounding.
WideUnsigned squared_distance(std::int64_t dx, std::int64_t dy) {
    const auto ax = static_cast<WideUnsigned>(std::llabs(dx));
    const auto ay = static_cast<WideUnsigned>(std::llabs(dy));
    return ax * ax + ay * ay;
}

std::optional<Entity> row_neighbour(const LayoutStrip& strip, std::size_t column_index, Entity window,
                                    int step) {
    // The index is not checked here; it must come from a successful index_of on the same strip.
    const StripColumn& column = strip.columns()[column_index];
    if (!column.is_stack()) return std::nullopt;
    auto row = stack_row_of(column.entries(), window);
    if (!row) return std::nullopt;
    // Row 0 is refused before the subtraction, because the unsigned row would wrap below zero.
    if (step < 0 && *row == 0) return std::nullopt;
    const std::size_t target = step < 0 ? *row - 1 : *row + 1;
    if (target >= column.entries().size()) return std::nullopt;
    return column.entries()[target].first_window();
}

std::optional<Entity> head_of(const LayoutStrip& strip, std::size_t index) {
    // This bound lets Nth carry an index past the last column and get no window.
    if (index >= strip.columns().size()) return std::nullopt;
    return strip.columns()[index].head();
}

// The diagonals belong to both neighbouring cones: an offset of (5, -5) is North and East alike. A
// zero offset lies in no cone, and neither First, Last nor Nth has one, so they find nothing in
// nearest_in_direction.
bool in_cone(Kind kind, std::int64_t dx, std::int64_t dy) {
    switch (kind) {
        case Kind::North: return dy < 0 && std::llabs(dx) <= std::llabs(dy);
        case Kind::South: return dy > 0 && std::llabs(dx) <= dy;
        case Kind::West: return dx < 0 && std::llabs(dy) <= std::llabs(dx);
        case Kind::East: return dx > 0 && std::llabs(dy) <= dx;
        default: return false;
    }
}

}  // namespace

std::optional<Entity> get_window_in_direction(types::Direction direction, Entity window,
                                              const LayoutStrip& strip) {
    if (strip.layout_mode != core::LayoutMode::Strip) return fixed_neighbour(strip.fixed, direction, window);
    // The window must be in the strip even for First, Last and Nth, which otherwise ignore where
    // it stands.
    auto index = strip.index_of(window);
    if (!index) return std::nullopt;

    // On a vertical strip the columns run from top to bottom, so North and South step between
    // columns while West and East step between the rows of a stack. A horizontal strip swaps the
    // two pairs.
    const bool vertical = strip.axis == core::LayoutAxis::Vertical;
    switch (direction.kind()) {
        case Kind::North:
            return vertical ? strip.left_neighbour(window) : row_neighbour(strip, *index, window, -1);
        case Kind::South:
            return vertical ? strip.right_neighbour(window) : row_neighbour(strip, *index, window, 1);
        case Kind::West:
            return vertical ? row_neighbour(strip, *index, window, -1) : strip.left_neighbour(window);
        case Kind::East:
            return vertical ? row_neighbour(strip, *index, window, 1) : strip.right_neighbour(window);
        case Kind::First: return head_of(strip, 0);
        case Kind::Last:
            return strip.columns().empty() ? std::nullopt : head_of(strip, strip.columns().size() - 1);
        case Kind::Nth: return head_of(strip, direction.index());
    }
    return std::nullopt;
}

// Slots, rects and selected are read by the same index, though their lengths may differ, so each
// is checked before use. The window is looked for among all windows of a slot, but the answer
// comes from selected.
std::optional<Entity> fixed_neighbour(const std::optional<FixedState>& state, types::Direction direction,
                                      Entity window) {
    if (!state || state->slots.empty()) return std::nullopt;
    std::optional<std::size_t> slot;
    for (std::size_t i = 0; i < state->slots.size() && !slot; ++i) {
        for (Entity w : state->slots[i]) {
            if (w == window) {
                slot = i;
                break;
            }
        }
    }
    if (!slot) return std::nullopt;

    const auto& selected = state->selected;
    switch (direction.kind()) {
        case Kind::First:
            return selected.empty() ? std::nullopt : std::optional(selected.front());
        case Kind::Last:
            return selected.empty() ? std::nullopt : std::optional(selected.back());
        case Kind::Nth:
            if (direction.index() >= selected.size()) return std::nullopt;
            return selected[direction.index()];
        default: break;
    }

    if (*slot >= state->rects.size()) return std::nullopt;
    // The corners are added in 64 bits, since two large 32-bit coordinates could overflow. Halving
    // drops the fraction: 0 and 101 give 50.
    auto centre = [](const Rect& r) {
        return std::pair<std::int64_t, std::int64_t>{(static_cast<std::int64_t>(r.min.x) + r.max.x) / 2,
                                                     (static_cast<std::int64_t>(r.min.y) + r.max.y) / 2};
    };
    const auto [sx, sy] = centre(state->rects[*slot]);
    std::optional<std::size_t> best;
    WideUnsigned best_distance = 0;
    for (std::size_t i = 0; i < state->rects.size(); ++i) {
        // Slots beyond the end of selected are passed over, which keeps the final lookup by best
        // in range.
        if (i == *slot || i >= selected.size()) continue;
        const auto [cx, cy] = centre(state->rects[i]);
        bool candidate = false;
        // This tests a half-plane, not the cone used for free windows. From a centre at (100,
        // 100), a slot at (400, 110) counts as South although it lies mostly to the right; its
        // squared distance is 90000 + 100 = 90100.
        switch (direction.kind()) {
            case Kind::North: candidate = cy < sy; break;
            case Kind::South: candidate = cy > sy; break;
            case Kind::West: candidate = cx < sx; break;
            case Kind::East: candidate = cx > sx; break;
            default: break;
        }
        if (!candidate) continue;
        const WideUnsigned distance = squared_distance(cx - sx, cy - sy);
        if (!best || distance < best_distance) {  // the lower slot wins a tie
            best = i;
            best_distance = distance;
        }
    }
    if (!best) return std::nullopt;
    return selected[*best];
}

Point window_centre(Point position, Size size) {
    // Doubling the position before halving keeps the sum whole until the end: position 10 with
    // width 5 gives 25 / 2 = 12.
    return {saturate_i32((2 * static_cast<std::int64_t>(position.x) + size.width) / 2),
            saturate_i32((2 * static_cast<std::int64_t>(position.y) + size.height) / 2)};
}

std::optional<Entity> nearest_in_direction(types::Direction direction, Point from,
                                           std::span<const CentredWindow> candidates) {
    std::optional<Entity> best;
    WideUnsigned best_distance = 0;
    for (const CentredWindow& candidate : candidates) {
        // Widening before subtracting keeps the difference of two far-apart 32-bit coordinates
        // exact.
        const std::int64_t dx = static_cast<std::int64_t>(candidate.centre.x) - from.x;
        const std::int64_t dy = static_cast<std::int64_t>(candidate.centre.y) - from.y;
        if (!in_cone(direction.kind(), dx, dy)) continue;
        const WideUnsigned distance = squared_distance(dx, dy);
        // The test for an empty best is needed because best_distance starts at 0, which no
        // distance can undercut.
        if (!best || distance < best_distance) {
            best = candidate.window;
            best_distance = distance;
        }
    }
    return best;
}

bool overlaps_with_positive_area(const Rect& a, const Rect& b) {
    // The corners are sorted first, so a rectangle given with its corners swapped still works,
    // unlike in overlap_area. Rectangles that merely touch give right equal to left and do not
    // count.
    const std::int64_t left = std::max(std::min(a.min.x, a.max.x), std::min(b.min.x, b.max.x));
    const std::int64_t right = std::min(std::max(a.min.x, a.max.x), std::max(b.min.x, b.max.x));
    const std::int64_t top = std::max(std::min(a.min.y, a.max.y), std::min(b.min.y, b.max.y));
    const std::int64_t bottom = std::min(std::max(a.min.y, a.max.y), std::max(b.min.y, b.max.y));
    return right > left && bottom > top;
}

std::int64_t overlap_area(const Rect& a, const Rect& b) {
    // Negative spans are raised to 0; otherwise two rectangles apart on both axes would multiply
    // two negatives into a positive area.
    const std::int64_t w = std::max<std::int64_t>(
        0, std::int64_t(std::min(a.max.x, b.max.x)) - std::int64_t(std::max(a.min.x, b.min.x)));
    const std::int64_t h = std::max<std::int64_t>(
        0, std::int64_t(std::min(a.max.y, b.max.y)) - std::int64_t(std::max(a.min.y, b.min.y)));
    // Two spans of the whole 32-bit range would overflow the product.
    if (h != 0 && w > std::numeric_limits<std::int64_t>::max() / h) return std::numeric_limits<std::int64_t>::max();
    return w * h;
}

std::optional<std::size_t> most_overlapped(const Rect& frame, std::span<const Rect> areas) {
    if (areas.empty()) return std::nullopt;
    std::size_t best = 0;
    // Starting below zero lets an area with no overlap be chosen. With overlaps of 0, 300 and 300,
    // the >= below moves best to index 2.
    std::int64_t best_area = -1;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const std::int64_t area = overlap_area(frame, areas[i]);
        if (area >= best_area) {
            best = i;
            best_area = area;
        }
    }
    return best;
}

// The tolerance keeps a window already close to a preset from being given that preset again. With
// presets 0.33, 0.5 and 0.67 and a current ratio of 0.48, growing skips 0.5, which is not above
// 0.53, and returns 0.67; shrinking returns 0.33. Past the end, wrap picks the opposite end and
// Cycle wraps regardless. An empty list gives 0.5.
double next_preset_ratio(std::span<const double> presets, types::ResizeDirection direction, bool wrap,
                         double current) {
    constexpr double kTolerance = 0.05;
    const double first = presets.empty() ? 0.5 : presets.front();
    const double last = presets.empty() ? 0.5 : presets.back();
    if (direction == types::ResizeDirection::Shrink) {
        for (auto it = presets.rbegin(); it != presets.rend(); ++it) {
            if (*it < current - kTolerance) return *it;
        }
        return wrap ? last : first;
    }
    for (double preset : presets) {
        if (preset > current + kTolerance) return preset;
    }
    return (wrap || direction == types::ResizeDirection::Cycle) ? first : last;
}

std::vector<ColumnExtent> column_widths(const LayoutStrip& strip, ExtentLookup extent_of) {
    std::vector<ColumnExtent> out;
    out.reserve(strip.columns().size());
    for (const StripColumn& column : strip.columns()) {
        auto head = column.head();
        if (!head) continue;
        // A column whose head has no extent is left out, so the result can be shorter than the
        // strip; the stored head tells which column an entry belongs to.
        if (auto extent = extent_of(*head)) out.push_back(ColumnExtent{*head, *extent});
    }
    return out;
}

std::optional<std::int32_t> strip_far_edge(const LayoutStrip& strip, HeadSpanLookup head_span) {
    // Calling back() on an empty strip would be undefined, so this test must come first.
    if (strip.columns().empty()) return std::nullopt;
    auto head = strip.columns().back().head();
    if (!head) return std::nullopt;
    auto span = head_span(*head);
    if (!span) return std::nullopt;
    return add_sat(span->origin, span->extent);
}

}  // namespace korvix_engine::layout
