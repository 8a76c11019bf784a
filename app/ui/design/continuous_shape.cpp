#include "app/ui/design/continuous_shape.h"

#include <QPen>
#include <algorithm>
#include <cmath>

namespace korvix_ui::design {

QPainterPath continuousRoundedRect(const QRectF& given, double radius) {
    QRectF r = given.normalized();
    QPainterPath path;
    if (r.isEmpty()) return path;
    // Each corner runs 1.28 radii along its edges; its controls sit nearer the
    // corner than a circle's, so the curve's deepest point matches an arc's.
    double reach = std::min({radius * 1.28, r.width() / 2, r.height() / 2});
    if (reach <= 0) {
        path.addRect(r);
        return path;
    }
    double control = reach * (0.36 / 1.28);
    const double left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    path.moveTo(left + reach, top);
    path.lineTo(right - reach, top);
    path.cubicTo(right - control, top, right, top + control, right, top + reach);
    path.lineTo(right, bottom - reach);
    path.cubicTo(right, bottom - control, right - control, bottom, right - reach, bottom);
    path.lineTo(left + reach, bottom);
    path.cubicTo(left + control, bottom, left, bottom - control, left, bottom - reach);
    path.lineTo(left, top + reach);
    path.cubicTo(left, top + control, left + control, top, left + reach, top);
    path.closeSubpath();
    return path;
}

void paintSoftShadow(QPainter& painter, const QPainterPath& shape, double radius, QPointF offset, const QColor& color) {
    if (radius <= 0 || color.alpha() == 0) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    const QPainterPath moved = shape.translated(offset);
    // A ring per two points of fade, at most three: a short fade needs no steps.
    const int rings = std::clamp(int(std::ceil(radius / 2)), 1, 3);
    QColor each = color;
    // One ring stands for the whole fade: about half the colour on average.
    each.setAlphaF(float(color.alphaF() / (rings == 1 ? 2 : rings)));
    for (int i = rings; i >= 1; --i) {
        // Each ring reaches `radius * i / rings` past the edge and as far inside it, where the
        // shape covers it; an offset larger than that is covered by the wider rings.
        const double reach = std::max(radius * i / rings, std::max(std::abs(offset.x()), std::abs(offset.y())));
        painter.setPen(QPen(each, 2 * reach, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(moved);
    }
    painter.restore();
}

}  // namespace korvix_ui::design
