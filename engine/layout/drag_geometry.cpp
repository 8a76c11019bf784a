/*
 * Works out drag modes, resized spans and drop positions from plain coordinates, without any
 * stored state. Differences are taken in 64 bits, and results that become coordinates or sizes are
 * saturated back to 32.
 */
#include "engine/layout/drag_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace korvix_engine::layout {

DragMode drag_mode(bool secondary_button, std::int32_t pointer, std::int32_t start, std::int32_t end) {
    const std::int64_t from_start = std::int64_t{pointer} - start;
    const std::int64_t to_end = std::int64_t{end} - pointer;
    if (secondary_button) return from_start >= to_end ? DragMode::ResizeEnd : DragMode::ResizeStart;
    // The third leaves a middle part that moves the window: at 60 wide the zone is 20, so offsets
    // 20 to 40 relocate. From 72 wide the zone is 24.
    const std::int64_t zone = std::min<std::int64_t>((std::int64_t{end} - start) / 3, kDragEdgeZone);
    if (from_start < zone) return DragMode::ResizeStart;
    if (to_end < zone) return DragMode::ResizeEnd;
    return DragMode::Relocate;
}

Span drag_resize(DragMode mode, std::int32_t delta, std::int32_t start, std::int32_t end, std::int32_t max_extent) {
    const std::int64_t size0 = std::int64_t{end} - start;
    if (mode == DragMode::Relocate) return {start, saturate_i32(size0)};
    // A window 100 wide at the grab has a least size of 100, so it can grow but not shrink. Since
    // least <= size0 <= most, the clamp bounds are in order.
    const std::int64_t least = std::min<std::int64_t>(size0, kDragMinimumSize);
    const std::int64_t most = std::max<std::int64_t>(max_extent, size0);
    if (mode == DragMode::ResizeEnd) return {start, saturate_i32(std::clamp(size0 + delta, least, most))};
    const std::int64_t size = std::clamp(size0 - delta, least, most);
    // The start is derived from the clamped size: for 100..500 and a delta of 300, the size stops
    // at 160 and the start at 340.
    return {saturate_i32(std::int64_t{end} - size), saturate_i32(size)};
}

bool carried_far_enough(Point origin, Point now) {
    const std::int64_t dx = std::llabs(std::int64_t{now.x} - origin.x);
    const std::int64_t dy = std::llabs(std::int64_t{now.y} - origin.y);
    return std::max(dx, dy) >= kDragCarry;
}

bool size_differs(Size frame, Size recorded) {
    const std::int64_t dw = std::llabs(std::int64_t{frame.width} - recorded.width);
    const std::int64_t dh = std::llabs(std::int64_t{frame.height} - recorded.height);
    return std::max(dw, dh) > kDragSizeTolerance;
}

std::int32_t midpoint(std::int32_t a, std::int32_t b) { return saturate_i32((std::int64_t{a} + b) / 2); }

std::size_t drop_index(std::span<const std::optional<std::int32_t>> column_centres, std::size_t own,
                       std::int32_t centre) {
    std::size_t before = 0;
    for (std::size_t i = 0; i < column_centres.size(); ++i)
        if (i != own && column_centres[i] && *column_centres[i] < centre) ++before;
    return before;
}

std::optional<std::size_t> slot_at(std::span<const Rect> slots, Point point) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Rect& r = slots[i];
        // A point on an edge shared by two slots belongs to the one listed first.
        if (point.x >= r.min.x && point.x <= r.max.x && point.y >= r.min.y && point.y <= r.max.y) return i;
    }
    return std::nullopt;
}

}  // namespace korvix_engine::layout
