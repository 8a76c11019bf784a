/*
 * Turns column weights into lengths along the strip's axis and does the arithmetic of a drag on
 * them. A caller takes the lengths first and passes the same lengths and spacing on to the drag
 * functions, which keep no state between calls, so the lift, the drop line and the resulting move
 * agree. At rest the columns become either a centred row or, when frames are present, rectangles
 * scaled from fractions.
 */
#include "app/core/strip/strip_preview_layout.h"

#include <algorithm>
#include <numeric>

#include "app/core/overlays/panel_policies.h"

namespace korvix_app::strip {

std::vector<double> StripPreviewLayout::lengths(const StripModel& model, double extent, double spacing) {
    double sum = 0;
    for (const auto& c : model.columns) sum += c.weight;
    const double n = double(model.columns.size());
    // n columns have n - 1 gaps. Weights 1, 1 and 2 in an extent of 116 with spacing 8 leave a
    // room of 100 and get 25, 25 and 50. Gaps wider than the extent leave a room of 0, not a
    // negative one.
    const double room = std::max(extent - spacing * (n - 1), 0.0);
    std::vector<double> out;
    out.reserve(model.columns.size());
    for (const auto& c : model.columns) out.push_back(c.weight / std::max(sum, 1.0) * room);
    return out;
}

std::vector<double> StripPreviewLayout::columnCenters(const std::vector<double>& lengths, double spacing) {
    std::vector<double> centers;
    centers.reserve(lengths.size());
    double before = 0;
    for (double length : lengths) {
        centers.push_back(before + length * 0.5);
        before += length + spacing;
    }
    return centers;
}

std::optional<std::int64_t> StripPreviewLayout::target(const std::optional<Drag>& drag,
                                                       const std::vector<double>& lengths, double spacing) {
    if (!drag) return std::nullopt;
    return overlays::StripReorder::target(columnCenters(lengths, spacing), drag->index, drag->offset);
}

double StripPreviewLayout::dragOffset(std::int64_t c, const std::optional<Drag>& drag,
                                      std::optional<std::int64_t> target, const std::vector<double>& lengths,
                                      double spacing) {
    if (!drag || !target) return 0;
    const std::int64_t d = drag->index, t = *target;
    if (c == d) return drag->offset;
    // The index is used on `lengths` just below, so one outside the row moves no other column.
    if (d < 0 || d >= std::int64_t(lengths.size())) return 0;
    const double room = lengths[std::size_t(d)] + spacing;
    // Dragging column 0 of lengths 25, 25, 50 (spacing 8) to target 2 shifts columns 1 and 2 back
    // by 33; dragging towards the leading edge shifts the passed ones forward instead.
    if (d < c && c <= t) return -room;
    if (t <= c && c < d) return room;
    return 0;
}

double StripPreviewLayout::dropLine(std::int64_t target, std::int64_t from, const std::vector<double>& lengths,
                                    double spacing) {
    const auto n = std::int64_t(lengths.size());
    // The inner max keeps the upper bound at 0 for an empty row, since std::clamp needs its bounds
    // in order.
    const std::int64_t t = std::clamp<std::int64_t>(target, 0, std::max<std::int64_t>(n - 1, 0));
    double before = 0;
    for (std::int64_t i = 0; i < t && i < n; ++i) before += lengths[std::size_t(i)] + spacing;
    if (n == 0) return 0;
    // Moving towards the end, the column lands behind the target, so the line goes after it. With
    // lengths 25, 25, 50 and spacing 8, from 0 to 1 gives 33 + 25 + 4 = 62, the middle of the gap
    // 58...66.
    if (from < target) return before + lengths[std::size_t(t)] + spacing * 0.5;
    return before - spacing * 0.5;
}

std::optional<StripPreviewLayout::Move> StripPreviewLayout::drop(const StripModel& model, const Drag& drag,
                                                                 const std::vector<double>& lengths, double spacing) {
    const auto landing = target(drag, lengths, spacing);
    if (!landing || *landing == drag.index) return std::nullopt;
    if (drag.index < 0 || drag.index >= std::int64_t(model.columns.size())) return std::nullopt;
    const auto& windows = model.columns[std::size_t(drag.index)].windows;
    if (windows.empty()) return std::nullopt;
    auto focused = std::find_if(windows.begin(), windows.end(), [](const auto& w) { return w.focused; });
    const auto& moving = focused != windows.end() ? *focused : windows.front();
    // Landing indexes count from 0, the requested position from 1.
    return Move{moving.id, *landing + 1};
}

std::vector<geometry::Rect> StripPreviewLayout::flowingRects(const StripModel& model, geometry::Size size,
                                                            double spacing) {
    const bool vertical = model.vertical;
    const double extent = vertical ? size.height : size.width;
    const double across = vertical ? size.width : size.height;
    const auto lens = lengths(model, extent, spacing);
    double total = std::accumulate(lens.begin(), lens.end(), 0.0);
    // An empty row must skip this, because size() - 1 is unsigned and would wrap to a huge number.
    if (!lens.empty()) total += spacing * double(lens.size() - 1);
    double at = (extent - total) / 2;
    std::vector<geometry::Rect> rects;
    rects.reserve(lens.size());
    for (double length : lens) {
        rects.push_back(vertical ? geometry::Rect{0, at, across, length} : geometry::Rect{at, 0, length, across});
        at += length + spacing;
    }
    return rects;
}

bool StripPreviewLayout::isSpatial(const StripModel& model) {
    return std::any_of(model.columns.begin(), model.columns.end(), [](const auto& c) { return c.spatialFrame; });
}

std::vector<std::optional<geometry::Rect>> StripPreviewLayout::spatialRects(const StripModel& model,
                                                                          geometry::Size size) {
    std::vector<std::optional<geometry::Rect>> rects;
    rects.reserve(model.columns.size());
    for (const auto& c : model.columns) {
        if (!c.spatialFrame) {
            // The empty entry keeps the result parallel to `model.columns`, index by index.
            rects.emplace_back();
            continue;
        }
        const auto f = *c.spatialFrame;
        rects.push_back(geometry::Rect{f.x * size.width, f.y * size.height, std::max(f.width * size.width, 1.0),
                                       std::max(f.height * size.height, 1.0)});
    }
    return rects;
}

}  // namespace korvix_app::strip
