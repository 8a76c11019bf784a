/*
 * Computes the slot rectangles of the columns and grid layouts. The entry point first limits the
 * gap and the slot count, and both helpers rely on those limits. They work in 64-bit integers, and
 * rect_at saturates the finished corners to 32 bits.
 */
#include "engine/core/fixed_slots.h"

#include <algorithm>

namespace korvix_engine::core {
namespace {

constexpr Rect (*const rect)(std::int64_t, std::int64_t, std::int64_t, std::int64_t) = rect_at;

// Shares the width left after the n - 1 gaps. With n = 3, width 120 and gap 10, 100 points remain
// and the slots span x = 0..33, 43..76 and 86..120.
std::vector<Rect> columns(std::int64_t n, std::int64_t width, std::int64_t height, std::int64_t gap) {
    // Every value here is at least 0, so division is the floor.
    const std::int64_t avail = std::max<std::int64_t>(width - gap * (n - 1), 1);
    std::vector<Rect> slots;
    slots.reserve(static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
        // One slot's end is the next one's start before gaps are added, so the shares sum to
        // exactly avail and no rounding remainder is lost.
        const std::int64_t start = i * avail / n;
        const std::int64_t end = (i + 1) * avail / n;
        slots.push_back(rect(i * gap + start, 0, end - start, std::max<std::int64_t>(height, 1)));
    }
    return slots;
}

std::vector<Rect> grid(std::int64_t n, std::int64_t width, std::int64_t height, std::int64_t gap) {
    if (n == 1) return {rect(0, 0, std::max<std::int64_t>(width, 1), std::max<std::int64_t>(height, 1))};
    // The floor of 2 keeps the left half at least 1 wide. Width 101 with gap 10 gives 45 on the
    // left and 46 from x = 55.
    const std::int64_t left_width = std::max<std::int64_t>(width - gap, 2) / 2;
    const std::int64_t right_x = left_width + gap;
    const std::int64_t right_width = std::max<std::int64_t>(width - right_x, 1);
    const std::int64_t top_height = std::max<std::int64_t>(height - gap, 2) / 2;
    const std::int64_t lower_y = top_height + gap;
    const std::int64_t lower_height = std::max<std::int64_t>(height - lower_y, 1);
    // The full-height halves keep the height as given, not raised to 1.
    if (n == 2) return {rect(0, 0, left_width, height), rect(right_x, 0, right_width, height)};
    if (n == 3) {
        return {rect(0, 0, left_width, height), rect(right_x, 0, right_width, top_height),
                rect(right_x, lower_y, right_width, lower_height)};
    }
    return {rect(0, 0, left_width, top_height), rect(right_x, 0, right_width, top_height),
            rect(0, lower_y, left_width, lower_height),
            rect(right_x, lower_y, right_width, lower_height)};
}

}  // namespace

std::vector<Rect> fixed_rectangles(LayoutMode mode, std::size_t slots, std::int32_t width, std::int32_t height,
                                   std::int32_t gap) {
    // min(W, H) / 8 truncates toward zero, as integer division does.
    const std::int64_t gap_limit = std::max<std::int64_t>(std::min(width, height) / 8, 0);
    // An area of 1000 by 600 allows a gap of up to 75, so 100 becomes 75 and -5 becomes 0.
    const std::int64_t effective_gap = std::min<std::int64_t>(std::max(gap, 0), gap_limit);
    // The count is capped while still unsigned, so a huge one cannot turn negative in the cast.
    const std::int64_t n = slots == 0 ? 1 : static_cast<std::int64_t>(std::min<std::size_t>(slots, 4));
    if (mode == LayoutMode::Columns) return columns(n, width, height, effective_gap);
    return grid(n, width, height, effective_gap);
}

}  // namespace korvix_engine::core
