#pragma once
// Where the practice strip's lane puts things: one item per column along the
// strip's axis (12 points in from the lane's edges and 12 apart), each sized
// from its width share of the lane, a tabbed column's tab row above its one
// tile, stacked windows as smaller tiles, and how far the lane scrolls to keep
// the focused column centred. Coordinates are the lane's content, origin at
// its top left, y down.

#include <cstdint>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/tutorial/practice_strip.h"

namespace korvix_app::tutorial {

struct PracticeStripLayout {
    static constexpr double laneHeight = 220;
    static constexpr double laneRadius = 18;
    static constexpr double inset = 12;        // around the columns
    static constexpr double spacing = 12;      // between columns
    static constexpr double tileSpacing = 6;   // between a column's tab row and tiles, and between tiles

    struct Column {
        std::int64_t id = 0;
        geometry::Rect frame;
        bool tabbed = false;
        std::vector<std::int64_t> tabs;   // a tabbed column's windows, each with a chip
        std::vector<std::int64_t> shown;  // the windows drawn as tiles
        bool compact = false;             // smaller tiles without placeholder bars
        bool sideBySide = false;          // tiles next to each other, not one above the other
        friend bool operator==(const Column&, const Column&) = default;
    };

    std::vector<Column> columns;
    bool vertical = false;
    double contentLength = 0;  // along the axis, insets included
    std::size_t focusedColumn = 0;

    // A column's size in a lane of `view`: its share of the lane's whole
    // length along the axis, the lane less its insets across it, each with a
    // floor (100 x 120 points across a horizontal lane, 72 x 64 down a vertical one).
    static geometry::Size columnSize(double share, bool vertical, geometry::Size view);
    // A tabbed column shows one window: the focused one when it holds it, else
    // its first; any other column all of its windows.
    static std::vector<std::int64_t> shownWindows(const PracticeStrip::Column& column, std::int64_t focused);
    static PracticeStripLayout make(const PracticeStrip& strip, bool vertical, geometry::Size view);

    // The scroll offset along the axis that centres the focused column in a
    // lane `visible` long, as far as the content allows.
    double centredOffset(double visible) const;
    static double clampedOffset(double offset, double contentLength, double visible);

    // The tab row of a tabbed column `tabRowHeight` high (null for others),
    // and the tiles in what is left.
    static geometry::Rect tabRow(const Column& column, double tabRowHeight);
    static std::vector<geometry::Rect> tileFrames(const Column& column, double tabRowHeight);
};

}  // namespace korvix_app::tutorial
