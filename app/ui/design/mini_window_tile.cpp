/*
 * Paints one card from back to front: shadow, fill, control dots, icon and name, count badge,
 * border and top highlight. WindowTileLayout works out from the size and the tile's options which
 * parts are shown and how large they are, and the painting follows its flags and insets. Focus
 * selects the colours, the shadow and the border width. The painter's state is saved before the
 * first change and restored at the end, so the caller's pen, brush and font survive.
 */
#include "app/ui/design/mini_window_tile.h"

#include <QFontMetricsF>

#include "app/core/strip/window_tile.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {

using korvix_app::strip::WindowTileLayout;
using theme::Theme;

namespace {

// Scales the colour's own alpha instead of replacing it: 0.5 times 0.28 gives 0.14, so a
// translucent theme colour stays translucent in proportion.
QColor tileWithAlpha(QColor c, double alpha) {
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

QFont tileNameFont(bool focused) {
    QFont f;
    f.setPointSizeF(11);
    f.setWeight(focused ? QFont::DemiBold : QFont::Normal);
    return f;
}

}  // namespace

void MiniWindowTile::paint(QPainter& p, const QRectF& rect, const theme::Appearance& look) const {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const bool focused = window.focused;
    const WindowTileLayout layout = WindowTileLayout::make({rect.width(), rect.height(), vertical, segment, showsName,
                                                            !window.name.empty(), showsChrome, badge, iconSize});
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRect(rect, layout.radius);

    // Shadow, one point down: a brand glow under the focused window.
    paintSoftShadow(p, shape, focused ? 6 : 2, {0, 1},
                    focused ? tileWithAlpha(Theme::brand().resolve(look), 0.28) : QColor::fromRgbF(0, 0, 0, 0.06f));

    // An unfocused card carries a 3 % ink tint, blended here into one opaque fill.
    QColor fill = (focused ? Theme::elevated() : Theme::card()).resolve(look);
    if (!focused) {
        const QColor tint = Theme::ink().resolve(look);
        // For an opaque ink `a` is 0.03, so a channel of 1.0 under black ink becomes 0.97. The
        // fill keeps its own alpha.
        const double a = 0.03 * tint.alphaF();
        fill = QColor::fromRgbF(float(fill.redF() * (1 - a) + tint.redF() * a),
                                float(fill.greenF() * (1 - a) + tint.greenF() * a),
                                float(fill.blueF() * (1 - a) + tint.blueF() * a), fill.alphaF());
    }
    p.fillPath(shape, fill);

    const QColor ink = Theme::ink().resolve(look);
    if (layout.showsDots) {
        // The leading inset follows the strip's axis, down in a vertical strip and to the right
        // otherwise. Three dots of 4 points, 7 apart, take up 18 points.
        const double x0 = rect.left() + 6 + (vertical ? 0 : layout.leadingInset);
        const double y0 = rect.top() + 6 + (vertical ? layout.leadingInset : 0);
        p.setPen(Qt::NoPen);
        p.setBrush(tileWithAlpha(ink, focused ? 0.3 : 0.16));
        for (int j = 0; j < 3; ++j) p.drawEllipse(QRectF(x0 + j * 7, y0, 4, 4));
    }

    // The icon and the name, centred in what the segment leaves.
    {
        QRectF content = vertical ? rect.adjusted(0, layout.leadingInset, 0, -layout.trailingInset)
                                  : rect.adjusted(layout.leadingInset, 0, -layout.trailingInset, 0);
        const QFont font = tileNameFont(focused);
        const QFontMetricsF metrics(font);
        const double nameHeight = layout.showsName ? metrics.height() : 0;
        // Icon and name are centred as one block: a 32-point icon and a 14-point name make 32 + 5
        // + 14 = 51, so the block starts 25.5 above the centre.
        const double total = layout.iconSide + (layout.showsName ? 5 + nameHeight : 0);
        const double top = content.center().y() - total / 2;
        p.save();
        // Multiplied in, because the caller may already be fading the tile: under StripPreview's
        // 0.85 an unfocused icon ends up at about 0.66.
        p.setOpacity(p.opacity() * (focused ? 1 : 0.78));
        const QRectF icon(content.center().x() - layout.iconSide / 2, top, layout.iconSide, layout.iconSide);
        paintAppIcon(p, icon, window.bundleID, window.symbol);
        if (layout.showsName) {
            const QRectF line(content.left() + 4, top + layout.iconSide + 5, std::max(content.width() - 8, 0.0),
                              nameHeight);
            const QString name = metrics.elidedText(QString::fromStdString(window.name), Qt::ElideRight, line.width());
            p.setFont(font);
            p.setPen((focused ? Theme::ink() : Theme::inkMuted()).resolve(look));
            p.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, name);
        }
        p.restore();
    }

    if (layout.showsBadge) {
        QFont font;
        font.setPointSizeF(11);
        font.setBold(true);
        // The interface font's digits are already of equal width, so counts
        // do not shift as they change.
        const QFontMetricsF metrics(font);
        // The layout may set showsBadge only for a tile that has a badge, since the value is read
        // here without a check.
        const QString text = QString::number(*badge);
        const QSizeF size(metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
        const QRectF capsule(rect.right() - 4 - size.width(), rect.bottom() - 4 - size.height(), size.width(),
                             size.height());
        p.setPen(Qt::NoPen);
        p.setBrush(tileWithAlpha(ink, 0.14));
        p.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(capsule, Qt::AlignCenter, text);
    }

    // The border lies inside the edge.
    const double borderWidth = focused ? 1.5 : 1;
    const QColor border = focused ? Theme::brand().resolve(look)
                                  : theme::Elevation::borderColor(look.increasedContrast).resolve(look);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(Qt::NoBrush);
    // A stroke straddles its path, so the path moves in by half the width. A 1.5-point border is
    // inset by 0.75 and its radius shrinks as much, which keeps the corners parallel to the
    // card's.
    const double half = borderWidth / 2;
    p.drawPath(continuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max(layout.radius - half, 0.0)));

    // The top highlight fades out by the middle; unfocused tiles only.
    const QColor highlight = Theme::highlight().resolve(look);
    if (!focused && highlight.alpha() > 0) {
        // The gradient colours the stroke, not an area. Below the centre it continues with its
        // last stop, which is transparent, so the lower half of the outline does not show.
        QLinearGradient mask(rect.topLeft(), QPointF(rect.left(), rect.center().y()));
        mask.setColorAt(0, highlight);
        mask.setColorAt(1, tileWithAlpha(highlight, 0));
        p.setPen(QPen(QBrush(mask), 1));
        p.drawPath(continuousRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(layout.radius - 0.5, 0.0)));
    }
    p.restore();
}

}  // namespace korvix_ui::design
