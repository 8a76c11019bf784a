/*
 * Paints a symbol centred in its widget, as a plain view that can bounce or as a button. Both go
 * through paintCentred, which resolves the colour at each paint so that it suits the current
 * appearance, and then through paintSymbolImage, which draws the symbol into a pixmap at the
 * device's resolution and places that.
 */
#include "app/ui/controls/symbol_view.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "app/ui/controls/themed_label.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/tool_tip_text.h"

namespace korvix_ui::controls {

namespace {

constexpr double bounceDepth = 0.2;

// Widens the frame where the symbol would not fit: a side of 16.5 with a frame of 10 by 24 gives
// 17 by 24.
QSize frameFor(double side, QSize frame) {
    const int least = int(std::ceil(side));
    return {std::max(frame.width(), least), std::max(frame.height(), least)};
}

}  // namespace

void paintSymbolImage(QPainter& painter, std::string_view symbol, const QRectF& rect, const QColor& color) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels, rounded up so no edge is lost: 16.5 at a ratio of 1.5 is 24.75, so
    // 25. With the ratio set on the pixmap, the symbol is still painted in logical units.
    QPixmap image(QSize(int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio))));
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter imagePainter(&image);
    glyphs::paintSymbol(imagePainter, symbol, QRectF(QPointF(0, 0), rect.size()), color);
    // Painting on the pixmap has to end before the pixmap is drawn elsewhere.
    imagePainter.end();
    painter.drawPixmap(rect.topLeft(), image);
}

namespace {

void paintCentred(QWidget& widget, const std::string& symbol, const theme::DynamicColor& color, double side,
                  double opacity) {
    QPainter painter(&widget);
    // Applies to the finished pixmap as a whole, so overlapping parts of a symbol do not show
    // through each other when it is dimmed.
    painter.setOpacity(opacity);
    QRectF area(0, 0, side, side);
    area.moveCenter(QRectF(widget.rect()).center());
    paintSymbolImage(painter, symbol, area, color.resolve(theme::Appearance::current()));
}

}  // namespace

SymbolView::SymbolView(std::string symbol, const theme::DynamicColor& color, double side, QSize frame,
                       QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), color_(color), side_(side), frame_(frameFor(side, frame)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(std::string symbol, const theme::DynamicColor& color) {
    symbol_ = std::move(symbol);
    color_ = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) { paintCentred(*this, symbol_, color_, side_ * bounceScale_, 1); }

void SymbolView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (bouncesOnArrival_ && !arrived_) bounce();
    // Set whether or not it bounced, so only the first showing counts and later ones stay still.
    arrived_ = true;
}

void SymbolView::bounce() {
    if (motion::motionReduced(this)) return;
    // Down by a fifth and back, along the settle spring: within its frame all the way.
    bounce_.start(motion::animationFor(motion::AnimationKind::settle, false), [this](double p) {
        // The scale goes from 1 at p = 0 to 0.8 at p = 0.5 and back to 1 at p = 1. Without the
        // clamp, a p of 1.1 would make the sine negative and the symbol about 6 % larger than its
        // side.
        bounceScale_ = 1 - bounceDepth * std::sin(M_PI * std::clamp(p, 0.0, 1.0));
        update();
    });
}

SymbolButton::SymbolButton(std::string symbol, const theme::DynamicColor& color, double side, QSize frame,
                           const QString& label, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)), color_(color), side_(side), frame_(frameFor(side, frame)) {
    setAccessibleName(label);
    setToolTip(theme::toolTipText(label.toStdString()));
    // Reached with the Tab key only: a click does not take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    // Being disabled takes precedence over being pressed.
    paintCentred(*this, symbol_, color_, side_, !isEnabled() ? 0.35 : isDown() ? 0.6 : 1);
}

}  // namespace korvix_ui::controls
