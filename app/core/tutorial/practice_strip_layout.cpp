/*
 * Turns a practice strip and a lane size into frames. make walks the columns once, advancing a
 * running position along the axis, and records each column's frame, its drawn windows and the
 * content length. centredOffset, tabRow and tileFrames then work from those results, so they need
 * a layout or column filled in first. Both directions share the walk, with width and height
 * trading places in a vertical lane.
 */
#include "app/core/tutorial/practice_strip_layout.h"

#include <algorithm>

namespace korvix_app::tutorial {

using geometry::Rect;
using geometry::Size;

Size PracticeStripLayout::columnSize(double share, bool vertical, Size view) {
    // Computed per direction because the floors win over the share: 0.33 of a 300 point tall lane
    // is 99 and stays, but in a horizontal lane 300 wide it becomes 100.
    if (vertical) return {std::max(view.width - 2 * inset, 72.0), std::max(share * view.height, 64.0)};
    return {std::max(share * view.width, 100.0), std::max(view.height - 2 * inset, 120.0)};
}

std::vector<std::int64_t> PracticeStripLayout::shownWindows(const PracticeStrip::Column& column,
                                                            std::int64_t focused) {
    if (!column.tabbed) return column.windows;
    if (std::ranges::find(column.windows, focused) != column.windows.end()) return {focused};
    return {column.windows.front()};
}

PracticeStripLayout PracticeStripLayout::make(const PracticeStrip& strip, bool vertical, Size view) {
    PracticeStripLayout layout;
    layout.vertical = vertical;
    layout.focusedColumn = strip.focusedColumn();
    const double cross = vertical ? view.width : view.height;
    double along = inset;
    for (const auto& source : strip.columns()) {
        Column column;
        column.id = source.id;
        column.tabbed = source.tabbed;
        if (source.tabbed) column.tabs = source.windows;
        column.shown = shownWindows(source, strip.focused());
        column.compact = vertical || column.shown.size() > 1;
        column.sideBySide = vertical && !source.tabbed;
        const Size size = columnSize(source.width, vertical, view);
        const double length = vertical ? size.height : size.width;
        const double across = vertical ? size.width : size.height;
        // Centred across the lane, never closer to its edge than the inset.
        const double start = std::max(inset, (cross - across) / 2);
        column.frame = vertical ? Rect{start, along, across, length} : Rect{along, start, length, across};
        // In a 600 x 220 horizontal lane two 0.5 columns start at 12 and 324, each 300 long.
        along += length + spacing;
        layout.columns.push_back(std::move(column));
    }
    // Swaps the trailing spacing for the closing inset; that example gives 12 + 300 + 12 + 300 +
    // 12 = 636.
    layout.contentLength = layout.columns.empty() ? 2 * inset : along - spacing + inset;
    return layout;
}

double PracticeStripLayout::clampedOffset(double offset, double contentLength, double visible) {
    // The inner max keeps the upper bound from dropping below 0, as std::clamp needs ordered
    // bounds; content shorter than the lane stays at 0.
    return std::clamp(offset, 0.0, std::max(0.0, contentLength - visible));
}

double PracticeStripLayout::centredOffset(double visible) const {
    if (focusedColumn >= columns.size()) return 0;
    const Rect& frame = columns[focusedColumn].frame;
    const double centre = vertical ? frame.midY() : frame.midX();
    // With 636 of content in 600, the second column's centre 474 asks for 174 and gets 36, the
    // furthest scroll.
    return clampedOffset(centre - visible / 2, contentLength, visible);
}

Rect PracticeStripLayout::tabRow(const Column& column, double tabRowHeight) {
    if (!column.tabbed) return Rect::null();
    return {column.frame.x, column.frame.y, column.frame.width, tabRowHeight};
}

std::vector<Rect> PracticeStripLayout::tileFrames(const Column& column, double tabRowHeight) {
    Rect area = column.frame;
    if (column.tabbed) {
        const double used = tabRowHeight + tileSpacing;
        area.y += used;
        area.height = std::max(0.0, area.height - used);
    }
    const auto count = static_cast<double>(column.shown.size());
    std::vector<Rect> frames;
    // Returns before the divisions by count below.
    if (count == 0) return frames;
    if (column.sideBySide) {
        const double width = std::max(0.0, (area.width - tileSpacing * (count - 1)) / count);
        for (std::size_t i = 0; i < column.shown.size(); ++i)
            frames.push_back({area.x + static_cast<double>(i) * (width + tileSpacing), area.y, width, area.height});
    } else {
        // Two tiles in 196 points are (196 - 6) / 2 = 95 high, the second starting 101 below the
        // first's top.
        const double height = std::max(0.0, (area.height - tileSpacing * (count - 1)) / count);
        for (std::size_t i = 0; i < column.shown.size(); ++i)
            frames.push_back({area.x, area.y + static_cast<double>(i) * (height + tileSpacing), area.width, height});
    }
    return frames;
}

}  // namespace korvix_app::tutorial
