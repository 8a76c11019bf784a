#include "app/ui/design/app_icon_tile.h"

#include <QCache>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>

#include "app/core/icons/app_icon_tile_metrics.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/glyphs/glyph_painter.h"

namespace korvix_ui::design {

using korvix_app::icons::AppIconKind;
using korvix_app::icons::AppIconTileMetrics;

namespace {

// Takes a colour as 0xRRGGBB: 0x2B3640 gives 43, 54 and 64, each over 255. Bits above the low 24
// are ignored, so opacity comes only from `alpha`.
QColor tileRgb(unsigned rgb, double alpha = 1) {
    return QColor::fromRgbF(float(((rgb >> 16) & 0xff) / 255.0), float(((rgb >> 8) & 0xff) / 255.0),
                            float((rgb & 0xff) / 255.0), float(alpha));
}

// A top-to-bottom gradient across `rect`.
QLinearGradient tileVertical(const QRectF& rect, unsigned top, unsigned bottom) {
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, tileRgb(top));
    g.setColorAt(1, tileRgb(bottom));
    return g;
}

QBrush tileBackground(AppIconKind kind, const QRectF& r) {
    switch (kind) {
        case AppIconKind::code: return tileVertical(r, 0x2B3640, 0x11171C);
        case AppIconKind::notes: return QColor::fromRgbF(1.0f, 253 / 255.0f, 245 / 255.0f);
        case AppIconKind::browser: return tileVertical(r, 0xF4F9FF, 0xD3E5FA);
        case AppIconKind::music: return tileVertical(r, 0xFF6A88, 0xD61F4F);
        case AppIconKind::terminal: return tileVertical(r, 0x3A3A3C, 0x1C1C1E);
        case AppIconKind::mail: return tileVertical(r, 0x5AC8FA, 0x0A84FF);
        case AppIconKind::research:
        case AppIconKind::write:
        case AppIconKind::app: return tileVertical(r, 0x8E8E93, 0x5A5A60);
    }
    // Reached only by a value outside the listed kinds; a new kind without a case above would turn
    // out plain gray.
    return QColor(Qt::gray);
}

// The terminal and code prompt: a chevron and an underscore.
void tilePrompt(QPainter& p, double s, const QColor& chevron, QPointF origin, double k) {
    // `k` scales the strokes and the line width but not the origin. With the code tile's origin
    // (0.27, 0.36) and k = 1, the chevron's tip is at (0.42, 0.50) and the underscore runs from
    // 0.50 to 0.72 at height 0.64.
    QPen pen(chevron, s * 0.085 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double ox = origin.x() * s, oy = origin.y() * s;
    p.drawPolyline(QPolygonF({{ox, oy}, {ox + 0.15 * k * s, oy + 0.14 * k * s}, {ox, oy + 0.28 * k * s}}));
    // The painter holds its own copy of the pen, so the new colour needs a second setPen.
    pen.setColor(Qt::white);
    p.setPen(pen);
    p.drawLine(QPointF(ox + 0.23 * k * s, oy + 0.28 * k * s), QPointF(ox + 0.45 * k * s, oy + 0.28 * k * s));
}

void tileNotes(QPainter& p, double s) {
    QRectF band(0, 0, s, 0.3 * s);
    p.fillRect(band, tileVertical(band, 0xFFD84D, 0xF5B91F));
    // The floor of 0.75 takes over below a side of 25, where 0.03 of the side would be thinner
    // than that.
    QPen dots(QColor::fromRgbF(227 / 255.0f, 192 / 255.0f, 96 / 255.0f), std::max(s * 0.03, 0.75), Qt::CustomDashLine,
              Qt::RoundCap, Qt::MiterJoin);
    // Dash lengths are in line widths: a dot and a gap of 0.06 of the side.
    const double w = dots.widthF();
    // The dash itself is almost without length; the round caps turn it into a dot as wide as the
    // pen. With s = 100 the width is 3 and the gap entry is 2, which makes 6 units.
    dots.setDashPattern({0.01 / w, s * 0.06 / w});
    p.setPen(dots);
    p.drawLine(QPointF(0.06 * s, 0.3 * s), QPointF(0.94 * s, 0.3 * s));
    QPen lines(QColor::fromRgbF(201 / 255.0f, 195 / 255.0f, 181 / 255.0f), s * 0.045, Qt::SolidLine, Qt::RoundCap);
    p.setPen(lines);
    p.drawLine(QPointF(0.18 * s, 0.48 * s), QPointF(0.82 * s, 0.48 * s));
    p.drawLine(QPointF(0.18 * s, 0.62 * s), QPointF(0.82 * s, 0.62 * s));
    p.drawLine(QPointF(0.18 * s, 0.76 * s), QPointF(0.58 * s, 0.76 * s));
}

void tileCompass(QPainter& p, double s, bool ticks) {
    const QPointF c(0.5 * s, 0.5 * s);
    const double dial = 0.38 * s;
    QRectF dialRect(c.x() - dial, c.y() - dial, 2 * dial, 2 * dial);
    p.setPen(Qt::NoPen);
    // The gradient is built on the dial's own rectangle, so its full colour range falls within the
    // dial and not across the whole tile.
    p.setBrush(tileVertical(dialRect, 0x4FC3F7, 0x1E6FD9));
    p.drawEllipse(dialRect);
    if (ticks) {
        for (int i = 0; i < 12; ++i) {
            bool major = i % 3 == 0;
            // Ticks are centred 0.305 of the side from the middle, so a major one spans 0.27 to
            // 0.34 and stays inside the dial's 0.38.
            double w = std::max(s * 0.014, 0.5), h = (major ? 0.07 : 0.045) * s;
            // Each tick is drawn at twelve o'clock in a turned frame; without the save and restore
            // the rotations would add up.
            p.save();
            p.translate(c);
            p.rotate(i * 30.0);
            p.setBrush(QColor::fromRgbF(1, 1, 1, major ? 0.9f : 0.55f));
            QRectF tick(-w / 2, -0.305 * s - h / 2, w, h);
            p.drawRoundedRect(tick, w / 2, w / 2);
            p.restore();
        }
    }
    const double rim = std::max(s * 0.028, 0.75);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, rim));
    // Inset by half the rim, so the stroke's outer edge meets the dial's edge instead of reaching
    // past it.
    p.drawEllipse(dialRect.adjusted(rim / 2, rim / 2, -rim / 2, -rim / 2));
    // The needle, turned 45 degrees; its shadow falls straight down.
    QTransform turn;
    // Applied to a point in reverse order: centre to origin, turn, then back. The north tip at
    // (0.5, 0.2) ends near (0.71, 0.29), at the upper right.
    turn.translate(c.x(), c.y());
    turn.rotate(45);
    turn.translate(-c.x(), -c.y());
    QPainterPath north, south;
    north.addPolygon(QPolygonF({{0.5 * s, 0.2 * s}, {0.57 * s, 0.5 * s}, {0.43 * s, 0.5 * s}}));
    north.closeSubpath();
    south.addPolygon(QPolygonF({{0.43 * s, 0.5 * s}, {0.57 * s, 0.5 * s}, {0.5 * s, 0.8 * s}}));
    south.closeSubpath();
    // The paths are turned rather than the painter, since a turned painter would turn the shadow's
    // offset too.
    north = turn.map(north);
    south = turn.map(south);
    // Both halves go into one path to cast a single shadow, not two that overlap where they meet.
    QPainterPath needle = north;
    needle.addPath(south);
    paintSoftShadow(p, needle, s * 0.02, {0, s * 0.01}, QColor::fromRgbF(0, 0, 0, 0.22f));
    p.fillPath(north, QColor::fromRgbF(1.0f, 59 / 255.0f, 48 / 255.0f));
    p.fillPath(south, Qt::white);
}

void tileEighthNotes(QPainter& p, double s) {
    QPainterPath notes;
    auto head = [&](QPointF at) {
        QPainterPath ellipse;
        // Centred on the origin so that the turn of about -20.6 degrees tilts the head in place,
        // right side up, before it moves to `at`.
        ellipse.addEllipse(QRectF(-0.105 * s, -0.075 * s, 0.21 * s, 0.15 * s));
        QTransform t;
        t.translate(at.x() * s, at.y() * s);
        t.rotate(-0.36 * 180 / M_PI);
        notes.addPath(t.map(ellipse));
    };
    head({0.35, 0.7});
    head({0.65, 0.63});
    notes.addRect(QRectF(0.432 * s, 0.3 * s, 0.052 * s, 0.39 * s));
    notes.addRect(QRectF(0.732 * s, 0.23 * s, 0.052 * s, 0.39 * s));
    notes.addPolygon(QPolygonF({{0.432 * s, 0.285 * s}, {0.784 * s, 0.215 * s}, {0.784 * s, 0.325 * s},
                                {0.432 * s, 0.395 * s}}));
    notes.closeSubpath();
    // Heads, stems and beam overlap and all run clockwise, so winding fills them as one shape. The
    // default odd-even rule would leave holes at the overlaps.
    notes.setFillRule(Qt::WindingFill);
    paintSoftShadow(p, notes, s * 0.02, {0, s * 0.012}, QColor::fromRgbF(0, 0, 0, 0.2f));
    p.fillPath(notes, Qt::white);
}

void tileSymbol(QPainter& p, double s, std::string_view symbol, double share) {
    // A share of 0.5 on a side of 100 gives a frame from 25 to 75. The symbol is painted twice,
    // first in faint black slightly lower as its shadow, then in white.
    const double side = s * share;
    QRectF frame((s - side) / 2, (s - side) / 2, side, side);
    // Semibold: a heavier line than the regular glyphs.
    glyphs::paintSymbol(p, symbol, frame.translated(0, s * 0.01), QColor::fromRgbF(0, 0, 0, 0.15f), 1.9);
    glyphs::paintSymbol(p, symbol, frame, Qt::white, 1.9);
}

}  // namespace

void AppIconTile::paint(QPainter& p, const QRectF& frame) const {
    if (size <= 0) return;
    // The same tile is drawn over and over (every strip miniature on every
    // frame): drawn once per kind, symbol, size and pixel density, then copied.
    const QTransform& device = p.deviceTransform();
    // Transform types are ordered, so this admits moves and scales but no rotation or shear. A
    // mirrored painter also counts as a scale, hence the sign tests.
    const bool plainScale = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    const double density = std::max(device.m11(), device.m22());
    // Size 32 at density 2 gives 64 pixels. The 512 limit keeps the largest image at 1 MiB, well
    // within the cache's total below.
    const int pixels = int(std::ceil(size * density));
    if (!plainScale || pixels <= 0 || pixels > 512) {
        draw(p, frame);
        return;
    }
    // Everything that changes the pixels has to be in the key. The symbol's length is passed
    // because a string_view need not end in a null.
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(int(kind))
                            .arg(QLatin1String(symbol.data(), qsizetype(symbol.size())))
                            .arg(size)
                            .arg(density);
    // The limit is in bytes, matching the cost given at insert; the least recently used tiles are
    // dropped beyond it.
    static QCache<QString, QImage> drawn(32 * 1024 * 1024);
    QImage image;
    if (const QImage* kept = drawn.object(key)) {
        image = *kept;  // shared, not copied
    } else {
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(density);
        // A new QImage holds undefined pixels, and the area around the rounded shape must stay
        // clear.
        image.fill(Qt::transparent);
        QPainter inner(&image);
        draw(inner, QRectF(0, 0, size, size));
        inner.end();
        // The cache owns the new QImage, while `image` shares its pixels and stays valid whatever
        // the cache drops.
        drawn.insert(key, new QImage(image), pixels * pixels * 4);
    }
    const QRectF target(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
    p.drawImage(target, image);
}

void AppIconTile::draw(QPainter& p, const QRectF& frame) const {
    const AppIconTileMetrics m = AppIconTileMetrics::forSize(size);
    const double s = m.side;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(frame.center().x() - s / 2, frame.center().y() - s / 2);
    const QRectF square(0, 0, s, s);
    const QPainterPath shape = continuousRoundedRect(square, m.radius);

    // Painted before the clip is set, because the shadow lies outside the shape.
    paintSoftShadow(p, shape, m.shadowRadius, {0, m.shadowOffsetY}, QColor::fromRgbF(0, 0, 0, 0.25f));
    p.save();
    p.setClipPath(shape);
    p.fillRect(square, tileBackground(kind, square));
    QLinearGradient gloss(square.topLeft(), square.bottomLeft());
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.3f));
    // The last stop's colour continues to the bottom, so the gloss leaves the lower 55 percent of
    // the ground unchanged.
    gloss.setColorAt(0.45, QColor::fromRgbF(1, 1, 1, 0));
    p.fillRect(square, gloss);
    switch (kind) {
        case AppIconKind::code:
            tilePrompt(p, s, QColor::fromRgbF(31 / 255.0f, 211 / 255.0f, 154 / 255.0f), {0.27, 0.36}, 1);
            break;
        case AppIconKind::terminal: tilePrompt(p, s, Qt::white, {0.24, 0.32}, 0.9); break;
        case AppIconKind::notes: tileNotes(p, s); break;
        case AppIconKind::browser: tileCompass(p, s, m.compassTicks); break;
        case AppIconKind::music: tileEighthNotes(p, s); break;
        case AppIconKind::mail: tileSymbol(p, s, "envelope.fill", 0.54); break;
        case AppIconKind::research: tileSymbol(p, s, "doc.text.magnifyingglass", 0.5); break;
        case AppIconKind::write: tileSymbol(p, s, "pencil", 0.5); break;
        case AppIconKind::app: tileSymbol(p, s, symbol, 0.5); break;
    }
    p.restore();
    const double lw = m.borderWidth;
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), lw));
    p.setBrush(Qt::NoBrush);
    // The radius shrinks by the same half line width as the rectangle, keeping the border parallel
    // to the tile's edge.
    p.drawPath(continuousRoundedRect(square.adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2), m.radius - lw / 2));
    p.restore();
}

}  // namespace korvix_ui::design
