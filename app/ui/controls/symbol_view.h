#pragma once
// A system symbol as a small picture in a theme colour (hidden from assistive
// technologies), and a plain, borderless button showing one, named by its
// accessible label and tooltip.

#include <QAbstractButton>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QWidget>
#include <string>
#include <string_view>

#include "app/ui/motion/tween.h"
#include "app/ui/theme/design_tokens.h"

namespace korvix_ui::controls {

// Paints a symbol by name through an image of its own at the painter's device
// pixel ratio, so the cut-outs of filled symbols show what lies beneath
// instead of clearing the surface.
void paintSymbolImage(QPainter& painter, std::string_view symbol, const QRectF& rect, const QColor& color);

class SymbolView final : public QWidget {
public:
    // `side`: the symbol's square; the widget is `frame` (at least the side).
    SymbolView(std::string symbol, const theme::DynamicColor& color, double side, QSize frame = {},
               QWidget* parent = nullptr);
    void setSymbol(std::string symbol, const theme::DynamicColor& color);
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

    // The system's bounce: the symbol dips and springs back once (nothing
    // when motion is reduced). With `onArrival` it bounces when first shown,
    // as a mark that has just arrived.
    void bounce();
    void setBouncesOnArrival(bool onArrival) { bouncesOnArrival_ = onArrival; }
    // The symbol's scale now: below 1 while it bounces.
    double bounceScale() const { return bounceScale_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::string symbol_;
    theme::DynamicColor color_;
    double side_;
    QSize frame_;
    bool bouncesOnArrival_ = false;
    bool arrived_ = false;
    double bounceScale_ = 1;
    motion::Tween bounce_;
};

class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(std::string symbol, const theme::DynamicColor& color, double side, QSize frame, const QString& label,
                 QWidget* parent = nullptr);
    const std::string& symbol() const { return symbol_; }
    QSize sizeHint() const override { return frame_; }
    QSize minimumSizeHint() const override { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

private:
    std::string symbol_;
    theme::DynamicColor color_;
    double side_;
    QSize frame_;
};

}  // namespace korvix_ui::controls
