/*
 * Draws the strip into an offscreen layer first, so that its ends can be made transparent without
 * touching what the target already holds, then copies the layer across at the origin.
 */
#include "app/ui/design/faded_ends.h"

#include <QImage>
#include <QLinearGradient>
#include <cmath>

namespace korvix_ui::design {

void paintWithFadedEnds(QPainter& painter, QSize size, bool vertical, const std::function<void(QPainter&)>& paint) {
    if (size.isEmpty()) return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Sized in device pixels and rounded up: 101 points at a ratio of 1.5 give 152 pixels.
    QImage layer(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter inner(&layer);
        inner.setRenderHints(painter.renderHints());
        paint(inner);
        QLinearGradient mask(QPointF(0, 0), vertical ? QPointF(0, size.height()) : QPointF(size.width(), 0));
        mask.setColorAt(0, Qt::transparent);
        mask.setColorAt(0.09, Qt::black);
        mask.setColorAt(0.91, Qt::black);
        mask.setColorAt(1, Qt::transparent);
        // Keeps the layer's colours and multiplies their alpha by the mask's.
        inner.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Only the ends change: the mask is opaque between them.
        const double length = vertical ? size.height() : size.width();
        const double across = vertical ? size.width() : size.height();
        // Rounded up to cover the whole ramp: a length of 150 gives bands of 14, at 0 to 14 and
        // 136 to 150.
        const double end = std::ceil(length * 0.09);
        for (double from : {0.0, length - end}) {
            const QRectF band = vertical ? QRectF(0, from, across, end) : QRectF(from, 0, end, across);
            inner.fillRect(band, mask);
        }
    }
    painter.drawImage(QPointF(0, 0), layer);
}

}  // namespace korvix_ui::design
