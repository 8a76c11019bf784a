#pragma once
// Rounded rectangles with continuous corners: the curve begins further along
// each edge than a circular arc would and bends gradually, so the corner
// flows into the sides without a visible joint. Every card, tile and pane of
// the design kit uses this one shape.

#include <QPainterPath>
#include <QRectF>

namespace korvix_ui::design {

// A rectangle without room for the corners keeps what fits: corners never
// overlap and a zero radius gives the plain rectangle.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

}  // namespace korvix_ui::design
