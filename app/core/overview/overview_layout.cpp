/*
 * Maps spans along a strip to canvas rectangles with one scale for both axes and an offset for
 * each. forStrip() turns a model into spans and a viewport for the constructor, which finds the
 * range covering them all, fixes the scale and offsets from it, and then places columns and
 * viewport through the same function. That order matters, since the placing reads the finished
 * scale and offsets.
 */
#include "app/core/overview/overview_layout.h"

#include <algorithm>
#include <cmath>

namespace korvix_app::overview {

OverviewLayout::OverviewLayout(const std::vector<Span>& columns, const strip::StripModel::Viewport& viewport,
                               geometry::Size canvas, bool vertical, double margin) {
    const double mainCanvas = vertical ? canvas.height : canvas.width;
    const double crossCanvas = vertical ? canvas.width : canvas.height;

    // The range starts from the viewport, so a view scrolled beyond the columns still fits on the
    // map.
    double lower = std::min(viewport.start, columns.empty() ? 0.0 : columns.front().start);
    double upper = std::max(viewport.start + viewport.length, columns.empty() ? 0.0 : columns.front().start);
    for (const Span& c : columns) {
        lower = std::min(lower, c.start);
        upper = std::max(upper, c.start + c.length);
    }
    double extent = upper - lower;
    if (!(extent >= 1)) extent = 1;  // also for NaN

    // A canvas of 1000 with margins of 48 and an extent of 2000 gives 904 / 2000 = 0.452.
    const double mainScale = (mainCanvas - 2 * margin) / extent;
    // A cross size below 1 is scaled as if it were 1, which avoids dividing by zero.
    const double crossScale = viewport.cross >= 1 ? (crossCanvas - 2 * margin) / viewport.cross
                                                  : crossCanvas - 2 * margin;
    scale = std::min(mainScale, crossScale);
    if (scale > 1) scale = 1;
    // A canvas smaller than its two margins makes the scale negative; the negated test raises
    // that, and NaN, to the minimum.
    if (!(scale >= 0.0001)) scale = 0.0001;

    const double crossSize = viewport.cross * scale;
    const double mainOffset = (mainCanvas - extent * scale) / 2;
    const double crossOffset = (crossCanvas - crossSize) / 2;
    auto place = [&](double start, double length) {
        // Subtracting `lower` puts the start of the range at the offset, even when strip positions
        // are negative.
        const double position = mainOffset + scale * (start - lower);
        const double size = scale * length;
        return vertical ? geometry::Rect{crossOffset, position, crossSize, size}
                        : geometry::Rect{position, crossOffset, size, crossSize};
    };
    items.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        items.push_back({static_cast<std::int64_t>(i), place(columns[i].start, columns[i].length)});
    screen = place(viewport.start, viewport.length);
}

OverviewLayout OverviewLayout::forStrip(const strip::StripModel& model, geometry::Size canvas, double margin) {
    std::vector<Span> spans;
    spans.reserve(model.columns.size());
    for (const auto& c : model.columns) spans.push_back({c.start, c.weight});
    strip::StripModel::Viewport viewport{0, 1, 900};
    if (model.viewport) {
        viewport = *model.viewport;
    } else if (!spans.empty()) {
        // The length is the distance from the first start to the last end.
        const double lastEnd = spans.back().start + spans.back().length;
        // Takes the first and last spans as the two ends, so the columns are expected in strip
        // order.
        viewport = {spans.front().start, lastEnd - spans.front().start, 900};
    }
    return OverviewLayout(spans, viewport, canvas, model.vertical, margin);
}

}  // namespace korvix_app::overview
