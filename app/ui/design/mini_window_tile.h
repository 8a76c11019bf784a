#pragma once
// The miniature of one window that every strip drawing paints: a rounded card
// with the application's icon, optionally its name and the window-control
// dots, a count badge for a tabbed column, and a brand border, tint and glow
// when the window has focus. A painted value, not a widget: strip drawings
// paint many of them per frame (StripTileButton makes one clickable).
//
//   MiniWindowTile tile{window};
//   tile.showsName = true;
//   tile.paint(painter, rect, Appearance::current());

#include <QPainter>
#include <QRectF>
#include <cstdint>
#include <optional>

#include "app/core/strip/stage_layout.h"
#include "app/core/strip/strip_model.h"
#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::design {

struct MiniWindowTile {
    korvix_app::strip::StripModel::Window window;
    double iconSize = 32;      // the largest icon; smaller tiles shrink it
    bool showsChrome = true;   // the control dots, where the tile has room
    std::optional<std::int64_t> badge;  // windows behind a tabbed tile; shown from 2
    bool showsName = false;    // the application's name, where there is room
    // Along the strip's axis from the tile's leading edge: where the content
    // goes when the tile straddles a screen edge; none for the whole tile.
    std::optional<korvix_app::strip::Segment> segment;
    bool vertical = false;

    // Paints into `rect` (the shadow falls a little outside it).
    void paint(QPainter& painter, const QRectF& rect, const theme::Appearance& appearance) const;
};

}  // namespace korvix_ui::design
