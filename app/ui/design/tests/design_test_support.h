#pragma once
// Rendering helpers for the design kit's tests: a widget or a painting into
// an image at a device pixel ratio, and colour comparisons with a tolerance.

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cmath>
#include <functional>

namespace korvix_ui::design::probe {

inline QImage renderWidget(QWidget& widget, qreal ratio = 2) {
    QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

inline QImage renderPainting(QSize size, const std::function<void(QPainter&)>& paint, qreal ratio = 2,
                             QColor ground = Qt::transparent) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    QPainter painter(&image);
    paint(painter);
    painter.end();
    return image;
}

// The colour at a point in logical coordinates.
inline QColor pixelAt(const QImage& image, double x, double y) {
    const qreal r = image.devicePixelRatio();
    return image.pixelColor(int(std::floor(x * r)), int(std::floor(y * r)));
}

inline bool near(const QColor& a, const QColor& b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// A view that paints what it is given, for gallery sheets of painted pieces.
class PaintedView : public QWidget {
public:
    PaintedView(QSize size, std::function<void(QPainter&)> paint) : paint_(std::move(paint)) { resize(size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter);
    }

private:
    std::function<void(QPainter&)> paint_;
};

}  // namespace korvix_ui::design::probe
