/*
 * Draws a small before-and-after picture: two captioned surfaces with an arrow between them, each
 * showing a miniature screen with tiles and perhaps a pointer. The frames come from the diagram
 * given at construction, with positions as fractions of the screen, and are scaled to pixels while
 * painting. sizeHint and paintEvent build on the same constants and caption font, so a change to
 * the layout has to be made in both. Colours and the look of the ground are resolved at each
 * paint, and a change of the system look asks for a new one.
 */
#include "app/ui/diagrams/info_diagram_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/core/diagrams/info_diagram_frames.h"
#include "app/core/localization/localizer.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/desktop/voice_over.h"
#include "app/ui/glyphs/glyph_painter.h"
#include "app/ui/theme/system_look.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::diagrams {

namespace {

using korvix_app::diagrams::DiagramFrame;
using korvix_app::diagrams::InfoDiagramFrames;
using theme::Appearance;
using theme::Theme;

constexpr double gapBetween = 8;
constexpr double captionGap = 4;
constexpr double arrowSide = 10;
constexpr double surfaceRadius = 6;

QColor withAlpha(QColor color, double alpha) {
    // Scales the colour's own alpha rather than replacing it: 0.5 with a factor of 0.4 gives 0.2.
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Measuring and drawing both take the font from here, which keeps the height reserved for the
// captions equal to the height used.
QFont captionFont() { return theme::Typeface::callout().font(); }

void paintFrame(QPainter& painter, const DiagramFrame& frame, const QRectF& surface, const Appearance& appearance) {
    // Paired with restore() at the end, so the clip, pen and brush set for one surface do not
    // reach the other, the arrow or the captions.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(surface, surfaceRadius, surfaceRadius);
    painter.setClipPath(clip);
    design::StageGround::paint(painter, surface, surfaceRadius, appearance, theme::systemLook().reduceTransparency);
    // Inset by 8 on each side, hence 16 off the width and height.
    const QRectF screen(surface.x() + 8, surface.y() + 8, surface.width() - 16, surface.height() - 16);
    painter.setPen(QPen(withAlpha(Theme::jade().resolve(appearance), 0.4), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(screen, 3, 3);
    const korvix_app::geometry::Rect screenRect{screen.x(), screen.y(), screen.width(), screen.height()};
    for (const auto& tile : frame.tiles) {
        // Tile rectangles are fractions of the screen: x = 0.5 on a screen 120 wide starts 60 from
        // its left edge.
        const QRectF r(screen.x() + tile.rect.x * screen.width(), screen.y() + tile.rect.y * screen.height(),
                       tile.rect.width * screen.width(), tile.rect.height * screen.height());
        QPainterPath path;
        path.addRoundedRect(r, 2.5, 2.5);
        // The shadow comes first so the tile covers all but its lower edge, and it is drawn before
        // the tile's opacity is set.
        if (tile.floating) painter.fillPath(path.translated(0, 1.5), QColor::fromRgbF(0, 0, 0, 0.18f));
        // Both rectangles are in painter coordinates, so the tile can be compared with the screen
        // it stands on.
        painter.setOpacity(InfoDiagramFrames::tileOpacity({r.x(), r.y(), r.width(), r.height()}, screenRect));
        painter.fillPath(path, (tile.focused ? Theme::elevated() : Theme::raised()).resolve(appearance));
        // Dimming lies over the fill but under the outline, which keeps its colour.
        if (tile.dimmed) painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.28f));
        if (tile.focused)
            painter.strokePath(path, QPen(Theme::jade().resolve(appearance), 1.4));
        else
            painter.strokePath(path, QPen(withAlpha(Theme::sage().resolve(appearance), 0.55), 0.8));
        // Reset for each tile; otherwise the next shadow and the pointer would inherit this tile's
        // opacity.
        painter.setOpacity(1);
    }
    // Drawn after the tiles to stay on top of them. The point is the arrow's tip, in the same
    // fractions as the tiles.
    if (frame.pointer) {
        const QPointF tip(screen.x() + frame.pointer->x * screen.width(),
                          screen.y() + frame.pointer->y * screen.height());
        QPolygonF arrow({tip, tip + QPointF(0, 9), tip + QPointF(2.5, 6.5), tip + QPointF(6.5, 6.5)});
        painter.setBrush(Theme::ink().resolve(appearance));
        painter.setPen(QPen(Theme::raised().resolve(appearance), 0.8));
        painter.drawPolygon(arrow);
    }
    painter.restore();
}

}  // namespace

InfoDiagramView::InfoDiagramView(korvix_app::diagrams::InfoDiagram diagram, QWidget* parent)
    : QWidget(parent), diagram_(diagram) {
    setObjectName(QStringLiteral("info.diagram"));
    // A picture of what the popover's text says: VoiceOver reads the text only.
    desktop::hideFromVoiceOver(this);
    // Before, arrow, After read left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
    // Fixed both ways, so a layout gives the view exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintFrame reads the look while painting, so a repaint is all that a change needs.
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this,
            qOverload<>(&QWidget::update));
}

QSize InfoDiagramView::sizeHint() const {
    const QFontMetricsF metrics(captionFont());
    const double width = 2 * surfaceWidth + 2 * gapBetween + arrowSide;
    const double height = surfaceHeight + captionGap + metrics.height();
    // Rounded up, since font heights may be fractional and rounding down would cut the captions.
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void InfoDiagramView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Appearance appearance = Appearance::current();
    const auto [before, after] = InfoDiagramFrames::frames(diagram_);
    const QFontMetricsF metrics(captionFont());
    // Past the first surface, a gap, the arrow and another gap: surfaceWidth + 8 + 10 + 8. Adding
    // the second surface gives the width in sizeHint.
    const double afterX = surfaceWidth + 2 * gapBetween + arrowSide;
    const QRectF beforeSurface(0, 0, surfaceWidth, surfaceHeight);
    const QRectF afterSurface(afterX, 0, surfaceWidth, surfaceHeight);
    paintFrame(painter, before, beforeSurface, appearance);
    paintFrame(painter, after, afterSurface, appearance);
    // Centres the arrow on the full height, captions included, so it sits a little below the
    // middle of the surfaces.
    const double arrowY = (surfaceHeight + captionGap + metrics.height()) / 2 - arrowSide / 2;
    glyphs::paintSymbol(painter, "arrow.right", QRectF(surfaceWidth + gapBetween, arrowY, arrowSide, arrowSide),
                        Theme::sage().resolve(appearance));
    painter.setFont(captionFont());
    painter.setPen(Theme::inkMuted().resolve(appearance));
    const double captionY = surfaceHeight + captionGap;
    painter.drawText(QRectF(0, captionY, surfaceWidth, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromStdString(korvix_app::localization::L("Before")));
    painter.drawText(QRectF(afterX, captionY, surfaceWidth, metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     QString::fromStdString(korvix_app::localization::L("After")));
}

}  // namespace korvix_ui::diagrams
