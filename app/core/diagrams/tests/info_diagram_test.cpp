// The before-and-after pictures: which tiles look faded for lying mostly off
// the screen, and the frames whose meaning rests on a flag or a pointer.

#include <gtest/gtest.h>

#include "app/core/diagrams/info_diagram_frames.h"

namespace korvix_app::diagrams {
namespace {

using geometry::Rect;

// The screen area of a 112 x 70 surface, as the view draws it.
const Rect screen{8, 8, 96, 54};

Rect onSurface(const DiagramTile& tile) {
    return {screen.x + tile.rect.x * screen.width, screen.y + tile.rect.y * screen.height,
            tile.rect.width * screen.width, tile.rect.height * screen.height};
}

TEST(InfoDiagram, TilesMostlyOffTheScreenAreDrawnFaded) {
    struct Case {
        InfoDiagram diagram;
        bool after;
        std::size_t tile;
        double opacity;
    };
    const Case cases[] = {
        {InfoDiagram::centre, false, 1, 0.5},          // the focused tile, a tenth of it inside
        {InfoDiagram::floating, false, 2, 0.5},        // a sliver in the margin
        {InfoDiagram::newWindowWidth, true, 0, 1},     // most of it inside
        {InfoDiagram::newWindowWidth, false, 0, 0.5},  // its right edge at 0.04
        {InfoDiagram::gap, true, 1, 1},
    };
    for (const auto& c : cases) {
        const auto [before, after] = InfoDiagramFrames::frames(c.diagram);
        const DiagramFrame& frame = c.after ? after : before;
        EXPECT_EQ(InfoDiagramFrames::tileOpacity(onSurface(frame.tiles.at(c.tile)), screen), c.opacity)
            << int(c.diagram) << (c.after ? " after" : " before");
    }
    EXPECT_EQ(InfoDiagramFrames::tileOpacity({7.8, 10, 0.6, 10}, screen), 0.5) << "under a point: half a point inside";
    EXPECT_EQ(InfoDiagramFrames::tileOpacity({7.4, 10, 0.9, 10}, screen), 0.5);
    EXPECT_EQ(InfoDiagramFrames::tileOpacity({7.9, 10, 0.9, 10}, screen), 1);
}

TEST(InfoDiagram, FramesCarryTheirFlagsAndPointers) {
    const auto [floatingBefore, floatingAfter] = InfoDiagramFrames::frames(InfoDiagram::floating);
    int focused = 0;
    for (const auto& tile : floatingAfter.tiles) focused += tile.focused;
    EXPECT_EQ(focused, 2) << "the middle column and the floating window";
    EXPECT_TRUE(floatingAfter.tiles.back().floating) << "drawn last, over the strip";

    const auto [borderBefore, borderAfter] = InfoDiagramFrames::frames(InfoDiagram::focusBorder);
    for (const auto& tile : borderBefore.tiles) EXPECT_FALSE(tile.focused);

    const auto [hoverBefore, hoverAfter] = InfoDiagramFrames::frames(InfoDiagram::focusFollowsMouse);
    EXPECT_EQ(hoverBefore.pointer, hoverAfter.pointer) << "the pointer rests while the focus moves";
    const auto [followBefore, followAfter] = InfoDiagramFrames::frames(InfoDiagram::mouseFollowsFocus);
    EXPECT_NE(followBefore.pointer, followAfter.pointer);
    EXPECT_FALSE(InfoDiagramFrames::frames(InfoDiagram::gap).first.pointer);

    const auto [dimBefore, dimAfter] = InfoDiagramFrames::frames(InfoDiagram::dimInactive);
    EXPECT_TRUE(dimAfter.tiles[0].dimmed && !dimAfter.tiles[1].dimmed && dimAfter.tiles[2].dimmed);
}

}  // namespace
}  // namespace korvix_app::diagrams
