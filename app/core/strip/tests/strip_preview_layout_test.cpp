/*
 * Checks the geometry of a strip's miniature with hand-computed numbers: how columns share the
 * length, how a drag shifts them and becomes a move, how spatial frames scale, and how one column
 * is cut into tiles. The layout tests start from the same three columns, whose weights of 100, 200
 * and 300 double as lengths when 600 is left. With a spacing of 4 the columns then start at 0, 104
 * and 308, the base for the drag numbers.
 */
#include "app/core/strip/strip_preview_layout.h"

#include <gtest/gtest.h>

#include "app/core/strip/column_tiles.h"

namespace korvix_app::strip {
namespace {

using Drag = StripPreviewLayout::Drag;
using Move = StripPreviewLayout::Move;

// Column i holds windows 10i + 1 and 10i + 2. The last field is true just for window 2, so the
// drag cases meet one column with a marked window and others without.
StripModel previewColumns() {
    StripModel model;
    for (int i = 0; i < 3; ++i) {
        StripModel::Column c;
        c.id = "c" + std::to_string(i);
        c.weight = 100.0 * (i + 1);
        c.windows = {{10 * i + 1, "b", "macwindow", "A", false}, {10 * i + 2, "b", "macwindow", "B", i == 0}};
        model.columns.push_back(c);
    }
    return model;
}

TEST(StripPreviewLayout, LengthsShareWhatTheSpacingLeaves) {
    StripModel model = previewColumns();
    EXPECT_EQ(StripPreviewLayout::lengths(model, 608, 4), (std::vector<double>{100, 200, 300}));
    // More spacing than extent: columns of no length.
    EXPECT_EQ(StripPreviewLayout::lengths(model, 6, 4), (std::vector<double>{0, 0, 0}));
    // Weights summing below 1 are divided by 1 and leave room unused.
    for (auto& c : model.columns) c.weight = 0.25;
    EXPECT_EQ(StripPreviewLayout::lengths(model, 408, 4), (std::vector<double>{100, 100, 100}));
    // Columns and gaps take 308 of the 408, so 50 stays free at either end and the third column
    // starts at 50 + 104 + 104 = 258.
    auto rects = StripPreviewLayout::flowingRects(model, {408, 50}, 4);
    EXPECT_EQ(rects[0], (geometry::Rect{50, 0, 100, 50}));  // the row is centred
    EXPECT_EQ(rects[2], (geometry::Rect{258, 0, 100, 50}));
    model.vertical = true;
    EXPECT_EQ(StripPreviewLayout::flowingRects(model, {50, 408}, 4)[1], (geometry::Rect{0, 154, 50, 100}));
}

TEST(StripPreviewLayout, DraggingMakesRoomMarksTheGapAndAsksForTheMove) {
    const StripModel model = previewColumns();
    const std::vector<double> lengths{100, 200, 300};
    EXPECT_EQ(StripPreviewLayout::columnCenters(lengths, 4), (std::vector<double>{50, 204, 458}));

    struct Case {
        const char* what;
        Drag drag;
        std::int64_t target;
        std::vector<double> offsets;
        double line;
        std::optional<Move> move;
    };
    // Dragging column 0 by 210 brings its centre to 260, beyond 204 but short of 458, hence target
    // 1. Passed columns shift by the dragged length plus the spacing: 104 for column 0, 304 for
    // column 2. The line lies half a spacing outside the target: 304 + 2 = 306 forward, 104 - 2 =
    // 102 backward. The move names the marked window 2 for column 0 and the first window, 21, for
    // column 2, and counts places from 1.
    const Case cases[] = {
        {"forward from 0 past both others", {0, 520}, 2, {520, -104, -104}, 610, Move{2, 3}},
        {"forward from 0 past one", {0, 210}, 1, {210, -104, 0}, 306, Move{2, 2}},
        {"backward from 2 past both", {2, -520}, 0, {304, 304, -520}, -2, Move{21, 1}},
        {"backward from 2 past one", {2, -310}, 1, {0, 304, -310}, 102, Move{21, 2}},
        {"back on its own place", {1, 40}, 1, {0, 40, 0}, 102, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = StripPreviewLayout::target(c.drag, lengths, 4);
        // A wrong target ends the test here, since the offsets below are computed from it.
        ASSERT_EQ(target, c.target);
        for (std::int64_t i = 0; i < 3; ++i)
            EXPECT_EQ(StripPreviewLayout::dragOffset(i, c.drag, target, lengths, 4), c.offsets[std::size_t(i)]) << i;
        if (c.target != c.drag.index) {
            EXPECT_EQ(StripPreviewLayout::dropLine(c.target, c.drag.index, lengths, 4), c.line);
        }
        EXPECT_EQ(StripPreviewLayout::drop(model, c.drag, lengths, 4), c.move);
    }
    // No drag: nothing moves.
    EXPECT_EQ(StripPreviewLayout::target(std::nullopt, lengths, 4), std::nullopt);
    EXPECT_EQ(StripPreviewLayout::dragOffset(1, std::nullopt, std::nullopt, lengths, 4), 0);
}

TEST(StripPreviewLayout, AColumnWithoutWindowsCanBeDraggedButItsDropAsksNothing) {
    StripModel model = previewColumns();
    // A move names a window of the dragged column, and now there is none; the target needs just
    // the lengths and is still found.
    model.columns[0].windows.clear();
    const std::vector<double> lengths{100, 200, 300};
    EXPECT_EQ(StripPreviewLayout::target(Drag{0, 520}, lengths, 4), 2);
    EXPECT_EQ(StripPreviewLayout::drop(model, Drag{0, 520}, lengths, 4), std::nullopt);
    // An index out of range asks nothing either.
    EXPECT_EQ(StripPreviewLayout::drop(model, Drag{7, -900}, lengths, 4), std::nullopt);
}

TEST(StripPreviewLayout, SpatialColumnsTakeTheirFramesAndOnlyThey) {
    StripModel model = previewColumns();
    EXPECT_FALSE(StripPreviewLayout::isSpatial(model));
    model.columns[0].spatialFrame = geometry::Rect{0.5, 0, 0.5, 1};
    // A width of 0 is raised to 1 in the result. Column 1 stays without a frame, and the model
    // still counts as spatial.
    model.columns[2].spatialFrame = geometry::Rect{0, 0.5, 0, 0.5};
    EXPECT_TRUE(StripPreviewLayout::isSpatial(model));
    auto rects = StripPreviewLayout::spatialRects(model, {200, 100});
    EXPECT_EQ(rects[0], (geometry::Rect{100, 0, 100, 100}));
    EXPECT_EQ(rects[1], std::nullopt);
    EXPECT_EQ(rects[2], (geometry::Rect{0, 50, 1, 50}));  // at least a point wide
}

TEST(ColumnTiles, TabsShowTheFrontWindowWithACountStacksShareTheRoom) {
    StripModel::Column column;
    column.windows = {{1, "", "", "A", false}, {2, "", "", "B", true}, {3, "", "", "C", false}};
    // Two gaps of 3 leave 90 of the 96 in height, 30 a tile, so the tiles start at 20, 53 and 86.
    auto stacked = columnTiles(column, {10, 20, 100, 96}, false, 3);
    ASSERT_EQ(stacked.size(), 3u);
    EXPECT_EQ(stacked[0].rect, (geometry::Rect{10, 20, 100, 30}));
    EXPECT_EQ(stacked[2].rect, (geometry::Rect{10, 86, 100, 30}));
    EXPECT_EQ(stacked[1].window->id, 2);
    EXPECT_FALSE(stacked[1].badge);
    auto sideBySide = columnTiles(column, {0, 0, 96, 40}, true, 3);
    EXPECT_EQ(sideBySide[1].rect, (geometry::Rect{33, 0, 30, 40}));

    column.tabbed = true;
    // The selected id decides the front window here, although window 2 has its flag set.
    column.selectedWindowID = 3;
    auto tabs = columnTiles(column, {0, 0, 50, 50}, false, 3);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].window->id, 3);
    EXPECT_EQ(tabs[0].badge, 3);

    // A tabbed column without windows has no front and no tiles.
    column.windows.clear();
    EXPECT_TRUE(columnTiles(column, {0, 0, 50, 50}, false, 3).empty());
    // Spacing wider than the room: tiles of no size, centred.
    column.tabbed = false;
    column.windows = {{1, "", "", "A", false}, {2, "", "", "B", false}};
    // One gap of 6 in a room of 2 overshoots by 4, half on either side, so the first tile starts
    // at -2.
    auto cramped = columnTiles(column, {0, 0, 50, 2}, false, 6);
    EXPECT_EQ(cramped[0].rect, (geometry::Rect{0, -2, 50, 0}));
}

}  // namespace
}  // namespace korvix_app::strip
