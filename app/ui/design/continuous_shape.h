#pragma once
// Rounded rectangles with continuous corners: the curve begins further along
// each edge than a circular arc would and bends gradually, so the corner
// flows into the sides without a visible joint. Every card, tile and pane of
// the design kit uses this one shape.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace korvix_ui::design {

// A rectangle without room for the corners keeps what fits: corners never
// overlap and a zero radius gives the plain rectangle.
QPainterPath continuousRoundedRect(const QRectF& rect, double radius);

// A soft shadow of `shape` moved by `offset`, fading out over `radius`, for a
// shape painted opaque right after it: only the band around the edge is
// painted (the shape covers the rest), a few widening translucent rings
// standing in for a blur. Cheap enough for every frame.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, double radius, QPointF offset, const QColor& color);

}  // namespace korvix_ui::design
