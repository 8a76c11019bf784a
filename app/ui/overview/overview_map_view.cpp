/*
 * Draws a strip's windows as tiles inside a screen outline and turns clicks into a chosen window
 * or a close. The layout is cached: map() builds it from the model and the widget's size when
 * painting or a click first needs it, and invalidate() or a resize drops it. The view does not
 * watch the model, so its owner must call invalidate() when the strip or titles change and
 * moveHighlight() when the selection does. The highlight runs on its own progress between two
 * window ids, which painting turns into a weight for each tile, while the reveal fades and scales
 * the whole map.
 */
#include "app/ui/overview/overview_map_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include "app/core/text/text.h"
#include "app/ui/design/app_icons.h"
#include "app/ui/design/continuous_shape.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::overview {

namespace core = korvix_app;
using core::overview::OverviewMap;
using theme::Appearance;
using theme::Theme;

namespace {

QRectF toQt(const core::geometry::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// Multiplies the colour's own alpha instead of replacing it: a colour at 0.5 with 0.25 ends at
// 0.125.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// At most two centred lines, the second cut with an ellipsis; a title's own
// line breaks are spaces, so it never runs past the tile.
void paintTitle(QPainter& painter, const QRectF& box, const QString& title, const QFont& font) {
    const QString text = QString::fromStdString(core::text::lineBreaksToSpaces(title.toStdString()));
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // A long word with no space in it is broken inside the word, where plain word wrapping would
    // let it run out of the box.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width must be set before the line's start and length are read, since it decides how
        // much text the line takes.
        line.setLineWidth(box.width());
        const QString piece = text.mid(line.textStart(), line.textLength());
        // The second line is given all the remaining text and not just the part that would wrap
        // there, so the ellipsis appears whenever anything is left over. Trimming the first line
        // drops the space at the break, which would push it off centre.
        lines << (i == 1 ? metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, box.width()) : piece.trimmed());
    }
    layout.endLayout();
    painter.setFont(font);
    double y = box.top();
    for (const QString& line : lines) {
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
        y += metrics.height();
    }
}

// Room for two lines even when the title needs one, so the icon stands at the same height in
// either case.
double titleHeight(const QFont& font) { return QFontMetricsF(font).height() * 2; }

}  // namespace

OverviewMapView::OverviewMapView(core::overview::OverviewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName("overlay.overview.map");
    // Strips read left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    setMouseTracking(false);
    // Starts on the model's selection, so a moveHighlight() before the selection changes has
    // nothing to do.
    highlightTo_ = model_.selected();
}

// Retargets the highlight to the model's selection, even in mid-move. If A to B stands at 0.3 and
// the selection returns to A, the ends swap and progress starts at 0.7, just what A was showing,
// so nothing jumps. If it goes on to C instead, the highlight leaves from A at 0.3 but from B at
// 0.6, and progress starts at 0. A call with the target unchanged leaves a running move alone.
void OverviewMapView::moveHighlight(bool animated) {
    const std::int64_t to = model_.selected();
    if (to == highlightTo_) return;
    double start = 0;
    if (to == highlightFrom_ && highlightProgress_ < 1) {
        // Turning back mid-way: from where it has got to.
        highlightFrom_ = highlightTo_;
        start = 1 - highlightProgress_;
    } else if (highlightProgress_ >= 0.5) {
        // Otherwise it leaves from whichever tile shows more of it.
        highlightFrom_ = highlightTo_;
    }
    highlightTo_ = to;
    highlightProgress_ = start;
    // The tween's p is mapped onto what is left of the way: with start 0.7, a p of 0.5 gives 0.85.
    highlightTween_.start(animated ? std::optional(motion::fadeAnimation()) : std::nullopt, [this, start](double p) {
        highlightProgress_ = start + (1 - start) * p;
        update();
    });
}

// The two ends of a move add up to 1, and all other windows get 0.
double OverviewMapView::highlightShown(std::int64_t window) const {
    if (window == highlightTo_) return highlightProgress_;
    if (window == highlightFrom_) return 1 - highlightProgress_;
    return 0;
}

void OverviewMapView::setReveal(double reveal) {
    if (reveal == reveal_) return;
    reveal_ = reveal;
    update();
}

// The reference points into the cache, so it must not be kept past an invalidate() or a resize.
const OverviewMap& OverviewMapView::map() {
    if (!map_) map_ = OverviewMap::make(model_.strip(), model_.titles(), {double(width()), double(height())});
    return *map_;
}

void OverviewMapView::invalidate() {
    map_.reset();
    update();
}

// No update() is needed, as Qt sends a paint event after a resize and that rebuilds the layout.
void OverviewMapView::resizeEvent(QResizeEvent*) { map_.reset(); }

std::vector<desktop::PaintedElement> OverviewMapView::paintedElements() const {
    // Being const, this cannot build the layout. It reports nothing until a paint or a click has
    // done so, nor while the map is unrevealed.
    if (!map_ || reveal_ <= 0) return {};
    std::vector<desktop::PaintedElement> elements;
    elements.reserve(map_->tiles.size());
    for (const auto& tile : map_->tiles) {
        desktop::PaintedElement e;
        e.identifier = tile.identifier();
        e.role = "button";
        e.label = tile.accessibilityLabel();
        e.value = tile.accessibilityValue();
        e.frame = toQt(tile.rect);
        // Follows the model and not the highlight, so it changes at once while the drawn highlight
        // may still be moving.
        e.selected = tile.id() == model_.selected();
        elements.push_back(std::move(e));
    }
    return elements;
}

void OverviewMapView::paintEvent(QPaintEvent*) {
    if (reveal_ <= 0) return;
    const OverviewMap& laid = map();
    const Appearance appearance = Appearance::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(reveal_);
    // Revealing grows the map from 92 % around its centre.
    const double scale = 0.92 + 0.08 * reveal_;
    const QPointF centre = QRectF(rect()).center();
    // The painter applies these to a point in reverse: centre to the origin, scale, then back. At
    // a reveal of 0.5 the scale is 0.96 and the centre stays put.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF outline = toQt(laid.outline);
    const QPainterPath screen = design::continuousRoundedRect(outline, OverviewMap::outlineRadius);
    painter.fillPath(screen, withAlpha(Theme::highlight().resolve(appearance), 0.25));
    painter.setPen(QPen(Theme::lineStrong().resolve(appearance), 2));
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide lies half on each side of its path. Moving the path in by 1 keeps the stroke
    // inside the outline, and the radius shrinks by 1 to keep the corners parallel.
    painter.drawPath(design::continuousRoundedRect(outline.adjusted(1, 1, -1, -1), OverviewMap::outlineRadius - 1));

    const QColor brand = Theme::brand().resolve(appearance);
    const QFont focusedFont = theme::Typeface::rowTitle().font();
    const QFont plainFont = theme::Typeface::callout().font();
    // A copy of its own, so the scaling below does not reach the theme's colour.
    theme::DynamicColor raised{Theme::raised().light, Theme::raised().dark};
    raised.light[3] *= 0.92;
    raised.dark[3] *= 0.92;
    // `lit`: how much of the highlight the tile shows (raised, outlined, 2 % larger).
    auto paintTile = [&](const OverviewMap::Tile& tile, double lit) {
        QRectF box = toQt(tile.rect);
        if (lit > 0) {
            // Grows about the centre: a box of 200 by 100 at full highlight becomes 204 by 102.
            const double grown = 1 + 0.02 * lit;
            const QPointF c = box.center();
            box = QRectF(c.x() - box.width() * grown / 2, c.y() - box.height() * grown / 2, box.width() * grown,
                         box.height() * grown);
        }
        theme::Elevation surface;
        surface.radius = OverviewMap::tileRadius;
        // While the highlight is partial, the plain surface is painted at full strength and the
        // raised one is blended over it. At 1 the plain one is left out.
        if (lit < 1) {
            surface.level = 2;
            surface.fill = raised;
            surface.paint(painter, box, appearance);
        }
        if (lit > 0) {
            painter.save();
            // setOpacity() replaces the current value, so the reveal has to be multiplied in: 0.5
            // revealed and 0.6 lit gives 0.3. The restore below brings the reveal's opacity back
            // for the icon and title.
            painter.setOpacity(painter.opacity() * lit);
            surface.level = 3;
            surface.fill = Theme::elevated();
            surface.paint(painter, box, appearance);
            painter.setPen(QPen(brand, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(design::continuousRoundedRect(box.adjusted(1, 1, -1, -1), OverviewMap::tileRadius - 1));
            painter.restore();
        }
        const double icon = tile.iconSize;
        const QFont& font = tile.window.focused ? focusedFont : plainFont;
        // Icon and title are centred as one block: an icon of 32 over a title area of 30 makes 70
        // with the gap of 8, so it starts 35 above the tile's centre. Without a title the icon
        // alone is centred.
        const double block = icon + (tile.showsTitle ? 8 + titleHeight(font) : 0);
        const double top = box.center().y() - block / 2;
        design::paintAppIcon(painter, QRectF(box.center().x() - icon / 2, top, icon, icon), tile.window.bundleID,
                             tile.window.symbol);
        if (tile.showsTitle) {
            painter.setPen(tile.window.focused ? Theme::ink().resolve(appearance) : Theme::inkBody().resolve(appearance));
            paintTitle(painter, QRectF(box.left() + 8, top + icon + 8, box.width() - 16, titleHeight(font)),
                       QString::fromStdString(tile.title), font);
        }
    };
    // The highlighted tiles last, over their neighbours: the one it leaves, then the one it reaches.
    const OverviewMap::Tile* leaving = nullptr;
    const OverviewMap::Tile* reaching = nullptr;
    for (const auto& tile : laid.tiles) {
        // Each tile is either held back here or painted plain at once, so none is drawn twice. The
        // null checks keep the first match if an id repeats, and a finished move leaves the old
        // tile among the plain ones.
        if (tile.id() == highlightTo_ && !reaching) {
            reaching = &tile;
        } else if (tile.id() == highlightFrom_ && highlightProgress_ < 1 && !leaving) {
            leaving = &tile;
        } else {
            paintTile(tile, 0);
        }
    }
    if (leaving) paintTile(*leaving, highlightShown(leaving->id()));
    if (reaching) paintTile(*reaching, highlightShown(reaching->id()));
}

void OverviewMapView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto* tile = map().tileAt({event->position().x(), event->position().y()});
    // 0 stands for a press beside the tiles, which differs from an empty `pressed_`, meaning no
    // press at all. A window's id must therefore not be 0.
    pressed_ = tile ? tile->id() : 0;
}

void OverviewMapView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Only the ids are compared, so the pointer may move within a tile, or between two places
    // outside the tiles, and still count as a click.
    const auto* tile = map().tileAt({event->position().x(), event->position().y()});
    const std::int64_t released = tile ? tile->id() : 0;
    const std::int64_t pressed = *pressed_;
    // Cleared before either callback runs, so whatever they set off finds no press pending.
    pressed_.reset();
    if (released != pressed) return;  // a press dragged off what it began on
    if (released == 0)
        model_.onClose();
    else
        model_.onChoose(released);
}

}  // namespace korvix_ui::overview
