/*
 * Paints a rounded surface from back to front: an optional shadow, the fill, then an optional
 * border. One rectangle is the base of these three, shortened first when a shadow needs room
 * below. Colours are resolved against the appearance current at each paint.
 */
#include "app/ui/onboarding/plate.h"

#include <QPainter>
#include <QPainterPath>

namespace korvix_ui::onboarding {

namespace {
QColor withOpacity(const theme::DynamicColor& color, double opacity, const theme::Appearance& look) {
    QColor resolved = color.resolve(look);
    // Scales the colour's own alpha: 0.5 at opacity 0.5 gives 0.25.
    resolved.setAlphaF(float(resolved.alphaF() * opacity));
    return resolved;
}
}  // namespace

Plate::Plate(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setAttribute(Qt::WA_StyledBackground, false);
}

void Plate::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto appearance = theme::Appearance::current();
    // The shadow (black at 6 %, 4 points soft, 2 down) stays inside the widget's bottom margin.
    QRectF bounds = QRectF(rect());
    if (look_.shadow) {
        bounds.adjust(0, 0, 0, -shadowRoom);
        // Largest layer first, each at alpha 5 of 255; where the three overlap they add up to
        // about 6 %.
        for (int i = 3; i >= 1; --i) {
            QPainterPath soft;
            soft.addRoundedRect(bounds.translated(0, 2).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0),
                                look_.radius + i / 2.0, look_.radius + i / 2.0);
            painter.fillPath(soft, QColor(0, 0, 0, 5));
        }
    }
    QPainterPath shape;
    shape.addRoundedRect(bounds, look_.radius, look_.radius);
    painter.fillPath(shape, withOpacity(look_.fill, look_.fillOpacity, appearance));
    if (look_.border) {
        QPainterPath border;
        // Half a pixel in, so the 1-wide pen stays inside the fill; the radius shrinks alike, 12
        // to 11.5.
        border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), look_.radius - 0.5, look_.radius - 0.5);
        painter.strokePath(border, QPen(withOpacity(*look_.border, look_.borderOpacity, appearance), 1));
    }
}

}  // namespace korvix_ui::onboarding
