/*
 * Paints symbols by name from a table of small drawing functions, built once on first use and
 * shared by all callers. A call by kind is turned into a call by name; that one fits the 16-unit
 * grid into the target rectangle, sets the pen, and runs the drawing found or a plain rounded
 * square. Drawings take colour and line width from the painter's pen, so the pen has to be set
 * before they run. They may leave pen or font changed, because the painter's state is saved before
 * and restored after each symbol. Icons are made by painting the same way into pixmaps.
 */
#include "app/ui/glyphs/glyph_painter.h"

#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>
#include <string>

namespace korvix_ui::glyphs {

namespace {

// Drawing on a 16 × 16 grid; the pen and brush are the glyph's colour.
using GlyphDrawing = std::function<void(QPainter&)>;

// Draws two strokes of 4 units from the tip, each 35 degrees off the line back towards from. Only
// the direction of from counts, not its distance, but it must differ from the tip, as a line of no
// length has no direction. For tip (14, 8) and from (2, 8) the way back is 180 degrees, so the
// strokes run at 215 and 145 and end near (10.7, 10.3) and (10.7, 5.7).
void glyphArrowHead(QPainter& p, QPointF tip, QPointF from) {
    QLineF back(tip, from);
    // Changing length or angle keeps a QLineF's first point, so both strokes stay fixed to the
    // tip.
    back.setLength(4);
    QLineF left = back, right = back;
    left.setAngle(back.angle() + 35);
    right.setAngle(back.angle() - 35);
    p.drawLine(left);
    p.drawLine(right);
}

// The head sits at to, so swapping the two points turns the arrow round without moving its shaft.
void glyphArrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    glyphArrowHead(p, to, from);
}

void glyphChevronRight(QPainter& p) { p.drawPolyline(QPolygonF({{6, 3}, {11, 8}, {6, 13}})); }

// Fills what follows with the pen's colour, without an outline (until restore).
void glyphFillWithInk(QPainter& p) {
    // The brush must take the colour first: once the pen is replaced by NoPen, the glyph's colour
    // is no longer in it.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
}

// Saves and restores around the fill, so the caller can go on stroking with the same pen, as the
// keyboard does with its space bar after the dots.
void glyphFilledCircle(QPainter& p, QPointF c, double r) {
    p.save();
    glyphFillWithInk(p);
    p.drawEllipse(c, r, r);
    p.restore();
}

// Maps symbol names to drawings. The transparent comparator std::less<> lets a string_view be
// looked up without building a std::string. A name assigned twice would keep the later drawing. No
// compile-time check ties these keys to the names in the kind table, so a key spelt differently
// there ends in the fallback square.
const std::map<std::string, GlyphDrawing, std::less<>>& glyphDrawings() {
    static const std::map<std::string, GlyphDrawing, std::less<>> drawings = [] {
        std::map<std::string, GlyphDrawing, std::less<>> d;
        d["gearshape"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
            p.drawEllipse(QPointF(8, 8), 1.8, 1.8);
            for (int i = 0; i < 8; ++i) {
                // The starting line only has to have some length, since setLength can't stretch a
                // line without one; angle and length are then set for each tooth.
                QLineF tooth(QPointF(8, 8), QPointF(8, 1.5));
                tooth.setAngle(90 + 45 * i);
                tooth.setLength(6.5);
                // Keeps the outer 28 percent of the spoke: from 0.72 × 6.5 = 4.68, just outside
                // the ring of radius 4.5, to 6.5. The first tooth, at 90 degrees, points straight
                // up.
                QLineF outer(tooth.pointAt(0.72), tooth.p2());
                p.drawLine(outer);
            }
        };
        d["rectangle.split.3x1"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
            p.drawLine(QPointF(5.8, 3.5), QPointF(5.8, 12.5));
            p.drawLine(QPointF(10.2, 3.5), QPointF(10.2, 12.5));
        };
        d["display.2"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(0.5, 4.5, 8, 6), 1, 1);
            p.drawRoundedRect(QRectF(7.5, 2.5, 8, 6), 1, 1);
            p.drawLine(QPointF(4.5, 12.5), QPointF(4.5, 10.5));
            p.drawLine(QPointF(11.5, 10.5), QPointF(11.5, 8.5));
        };
        d["keyboard"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1, 4, 14, 8), 1.5, 1.5);
            for (double x : {3.5, 6.5, 9.5, 12.5}) glyphFilledCircle(p, {x, 6.5}, 0.7);
            p.drawLine(QPointF(4.5, 9.5), QPointF(11.5, 9.5));
        };
        d["macwindow.on.rectangle"] = [](QPainter& p) {
            p.drawRect(QRectF(1.5, 5.5, 10, 8));
            p.drawLine(QPointF(1.5, 7.5), QPointF(11.5, 7.5));
            // With no fill, a whole rear window would show through the front one. The line
            // therefore traces just the part that sticks out, starting on the front window's top
            // edge and ending on its right edge.
            p.drawPolyline(QPolygonF({{4.5, 5.5}, {4.5, 2.5}, {14.5, 2.5}, {14.5, 10.5}, {11.5, 10.5}}));
        };
        d["square.stack.3d.up"] = [](QPainter& p) {
            p.drawPolygon(QPolygonF({{8, 2}, {14, 5}, {8, 8}, {2, 5}}));
            // The lower two sheets show only their front edges, as the sheet above hides the rest.
            p.drawPolyline(QPolygonF({{2, 8}, {8, 11}, {14, 8}}));
            p.drawPolyline(QPolygonF({{2, 11}, {8, 14}, {14, 11}}));
        };
        d["sun.max"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 8), 3, 3);
            for (int i = 0; i < 8; ++i) {
                QLineF ray(QPointF(8, 8), QPointF(8, 0));
                ray.setAngle(45 * i);
                ray.setLength(7);
                // Each ray runs from 0.7 × 7 = 4.9 to 7, leaving a gap of 1.9 to the disc of
                // radius 3.
                p.drawLine(QLineF(ray.pointAt(0.7), ray.p2()));
            }
        };
        d["waveform.path.ecg"] = [](QPainter& p) {
            p.drawPolyline(QPolygonF({{1, 8}, {4.5, 8}, {6, 3}, {8.5, 13}, {10.5, 6}, {11.5, 8}, {15, 8}}));
        };
        d["arrow.uturn.backward"] = [](QPainter& p) {
            QPainterPath path(QPointF(4, 6));
            path.lineTo(10, 6);
            // QPainterPath takes whole degrees, counted anticlockwise from three o'clock. Starting
            // at 90 and sweeping -180 goes clockwise from the top (10.5, 6) round the right side
            // to the bottom (10.5, 13); arcTo itself joins the path's current point to the arc's
            // start.
            path.arcTo(QRectF(7, 6, 7, 7), 90, -180);
            path.lineTo(6, 13);
            p.drawPath(path);
            glyphArrowHead(p, {3.5, 6}, {10, 6});
        };
        d["map"] = [](QPainter& p) {
            p.drawPolygon(QPolygonF({{1.5, 3.5}, {5.5, 2}, {10.5, 3.5}, {14.5, 2}, {14.5, 12.5}, {10.5, 14},
                                     {5.5, 12.5}, {1.5, 14}}));
            // The fold lines join corners of the outline above, so a corner that is moved must be
            // moved here too.
            p.drawLine(QPointF(5.5, 2), QPointF(5.5, 12.5));
            p.drawLine(QPointF(10.5, 3.5), QPointF(10.5, 14));
        };
        d["square.grid.2x2"] = [](QPainter& p) {
            for (double x : {1.5, 9.0})
                for (double y : {1.5, 9.0}) p.drawRoundedRect(QRectF(x, y, 5.5, 5.5), 1, 1);
        };
        d["graduationcap"] = [](QPainter& p) {
            p.drawPolygon(QPolygonF({{8, 3}, {15, 6.5}, {8, 10}, {1, 6.5}}));
            p.drawPolyline(QPolygonF({{4, 8}, {4, 11.5}, {8, 13.5}, {12, 11.5}, {12, 8}}));
        };
        d["bubble.left"] = [](QPainter& p) {
            QPainterPath path;
            path.addRoundedRect(QRectF(1.5, 2.5, 13, 9), 3, 3);
            p.drawPath(path);
            p.drawPolyline(QPolygonF({{4, 11.5}, {3, 14}, {7, 11.5}}));
        };
        d["power"] = [](QPainter& p) {
            // drawArc counts in sixteenths of a degree, hence the factor 16. The arc starts at 120
            // degrees and spans 300, ending at 420, which is 60; the 60-degree gap is centred on
            // the top, where the stem goes.
            p.drawArc(QRectF(2.5, 3, 11, 11), 120 * 16, 300 * 16);
            p.drawLine(QPointF(8, 1.5), QPointF(8, 8));
        };
        d["arrow.triangle.2.circlepath"] = [](QPainter& p) {
            // The arcs cover 30 to 180 and 210 to 360 degrees, leaving two gaps of 30. The
            // arrowheads sit where each arc starts: 30 degrees on a radius of 5.5 round (8, 8) is
            // about (12.8, 5.2).
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 150 * 16);
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 210 * 16, 150 * 16);
            glyphArrowHead(p, {12.8, 5.2}, {10.5, 3.2});
            glyphArrowHead(p, {3.2, 10.8}, {5.5, 12.8});
        };
        d["magnifyingglass"] = [](QPainter& p) {
            p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
            p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
        };
        d["chevron.right"] = [](QPainter& p) { glyphChevronRight(p); };
        d["chevron.down"] = [](QPainter& p) { p.drawPolyline(QPolygonF({{3, 6}, {8, 11}, {13, 6}})); };
        d["minus"] = [](QPainter& p) { p.drawLine(QPointF(3, 8), QPointF(13, 8)); };
        d["checkmark.circle.fill"] = [](QPainter& p) {
            glyphFilledCircle(p, {8, 8}, 7);
            p.save();
            // Clear mode erases pixels instead of painting them, so the tick becomes a hole in the
            // disc, as wide as the pen. That works because glyphFilledCircle has already put the
            // pen back. The restore afterwards returns to normal painting.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.drawPolyline(QPolygonF({{4.8, 8.3}, {7.2, 10.7}, {11.4, 5.6}}));
            p.restore();
        };
        d["checkmark"] = [](QPainter& p) { p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}})); };
        d["ellipsis"] = [](QPainter& p) {
            for (double x : {3.0, 8.0, 13.0}) glyphFilledCircle(p, {x, 8}, 1.3);
        };
        d["dock.rectangle"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
            p.drawLine(QPointF(4, 11), QPointF(12, 11));
        };
        d["arrow.left.and.right"] = [](QPainter& p) {
            glyphArrow(p, {8, 8}, {1.5, 8});
            glyphArrow(p, {8, 8}, {14.5, 8});
        };
        d["arrow.up.and.down"] = [](QPainter& p) {
            glyphArrow(p, {8, 8}, {8, 1.5});
            glyphArrow(p, {8, 8}, {8, 14.5});
        };
        d["square.split.1x2"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 1.5, 1.5);
            p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
        };
        d["square.split.2x1"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
            p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
        };
        d["rectangle.stack"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 5.5, 13, 9), 1.5, 1.5);
            p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
            p.drawLine(QPointF(4.5, 1.5), QPointF(11.5, 1.5));
        };
        d["arrow.up.left.and.arrow.down.right"] = [](QPainter& p) {
            // The compress drawing below uses these same segments with their ends swapped, which
            // moves the heads to the middle.
            glyphArrow(p, {6.5, 6.5}, {2, 2});
            glyphArrow(p, {9.5, 9.5}, {14, 14});
        };
        d["arrow.down.right.and.arrow.up.left"] = [](QPainter& p) {
            glyphArrow(p, {2, 2}, {6.5, 6.5});
            glyphArrow(p, {14, 14}, {9.5, 9.5});
        };
        d["arrow.down.to.line"] = [](QPainter& p) {
            glyphArrow(p, {8, 1.5}, {8, 11});
            p.drawLine(QPointF(2.5, 14), QPointF(13.5, 14));
        };
        d["rectangle.center.inset.filled"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 1.5, 1.5);
            p.save();
            glyphFillWithInk(p);
            p.drawRect(QRectF(5, 5.5, 6, 5));
            p.restore();
        };
        d["xmark"] = [](QPainter& p) {
            p.drawLine(QPointF(3, 3), QPointF(13, 13));
            p.drawLine(QPointF(13, 3), QPointF(3, 13));
        };
        d["xmark.circle.fill"] = [](QPainter& p) {
            glyphFilledCircle(p, {8, 8}, 7);
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
            p.restore();
        };
        d["exclamationmark.triangle.fill"] = [](QPainter& p) {
            p.save();
            glyphFillWithInk(p);
            p.drawPolygon(QPolygonF({{8, 1}, {15.5, 14.5}, {0.5, 14.5}}));
            // The pen is still off here, so the shapes erased are exactly the filled ones: a bar
            // from x 7.2 to 8.8, centred on 8, and a dot whose top at 11.4 stays clear of the
            // bar's end at 10.5.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.drawRect(QRectF(7.2, 5.5, 1.6, 5));
            p.drawEllipse(QPointF(8, 12.3), 0.9, 0.9);
            p.restore();
        };
        d["xmark.octagon.fill"] = [](QPainter& p) {
            p.save();
            glyphFillWithInk(p);
            p.drawPolygon(QPolygonF({{5, 0.5}, {11, 0.5}, {15.5, 5}, {15.5, 11}, {11, 15.5}, {5, 15.5}, {0.5, 11},
                                     {0.5, 5}}));
            // The fill turned the pen off, and lines without a pen draw nothing; restoring brings
            // it back before the cross is cut out.
            p.restore();
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
            p.restore();
        };
        d["info.circle"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.drawLine(QPointF(8, 7), QPointF(8, 11.5));
            glyphFilledCircle(p, {8, 4.8}, 0.9);
        };
        d["pause.fill"] = [](QPainter& p) {
            p.save();
            glyphFillWithInk(p);
            p.drawRect(QRectF(3.5, 2.5, 3, 11));
            p.drawRect(QRectF(9.5, 2.5, 3, 11));
            p.restore();
        };
        d["pause.circle"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.drawLine(QPointF(6.5, 5.5), QPointF(6.5, 10.5));
            p.drawLine(QPointF(9.5, 5.5), QPointF(9.5, 10.5));
        };
        d["play.fill"] = [](QPainter& p) {
            p.save();
            glyphFillWithInk(p);
            p.drawPolygon(QPolygonF({{4, 2}, {14, 8}, {4, 14}}));
            p.restore();
        };
        d["trash"] = [](QPainter& p) {
            p.drawLine(QPointF(2, 4), QPointF(14, 4));
            p.drawPolyline(QPolygonF({{6, 4}, {6, 2}, {10, 2}, {10, 4}}));
            p.drawPolyline(QPolygonF({{3.5, 4}, {4.5, 14.5}, {11.5, 14.5}, {12.5, 4}}));
        };
        d["minus.circle"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
        };
        d["lightbulb"] = [](QPainter& p) {
            // Starts at -40 degrees and spans 260, ending at 220, so the bulb stays open for 100
            // degrees at the bottom, where the neck lines begin.
            p.drawArc(QRectF(3, 1, 10, 10), -40 * 16, 260 * 16);
            p.drawLine(QPointF(5.7, 9.8), QPointF(6, 12));
            p.drawLine(QPointF(10.3, 9.8), QPointF(10, 12));
            p.drawLine(QPointF(6, 12), QPointF(10, 12));
            p.drawLine(QPointF(6.5, 14), QPointF(9.5, 14));
        };
        d["app"] = [](QPainter& p) { p.drawRoundedRect(QRectF(2, 2, 12, 12), 3, 3); };
        d["app.dashed"] = [](QPainter& p) {
            QPen dashed = p.pen();
            // Dash lengths are multiples of the pen width: at 1.4 the dashes are 2.8 units and the
            // gaps 2.24. The round caps add half a width at each end, so about 0.84 of a gap stays
            // visible. Copying the pen first keeps its colour, width and caps.
            dashed.setDashPattern({2, 1.6});
            p.setPen(dashed);
            p.drawRoundedRect(QRectF(2, 2, 12, 12), 3, 3);
        };
        d["display"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 9), 1.2, 1.2);
            p.drawLine(QPointF(8, 11.5), QPointF(8, 13.5));
            p.drawLine(QPointF(5, 13.5), QPointF(11, 13.5));
        };
        d["macwindow.badge.plus"] = [](QPainter& p) {
            // The frame is left open at the lower right, so the plus centred on (12.5, 12.25)
            // doesn't run into it.
            p.drawPolyline(QPolygonF({{9, 13}, {1.5, 13}, {1.5, 3}, {14.5, 3}, {14.5, 8}}));
            p.drawLine(QPointF(1.5, 5.8), QPointF(14.5, 5.8));
            p.drawLine(QPointF(12.5, 9.5), QPointF(12.5, 15));
            p.drawLine(QPointF(9.75, 12.25), QPointF(15.25, 12.25));
        };
        d["return"] = [](QPainter& p) {
            p.drawPolyline(QPolygonF({{13, 3}, {13, 9}, {3, 9}}));
            glyphArrowHead(p, {3, 9}, {8, 9});
        };
        d["person"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 5), 3, 3);
            // Only the upper half of the ellipse is drawn, from (13.5, 14) over (8, 9) to (2.5,
            // 14); the lower half would run off the grid to y 19.
            p.drawArc(QRectF(2.5, 9, 11, 10), 0, 180 * 16);
        };
        d["rectangle.3.group"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 1.5, 6, 13), 1, 1);
            p.drawRoundedRect(QRectF(9, 1.5, 5.5, 5.5), 1, 1);
            p.drawRoundedRect(QRectF(9, 9, 5.5, 5.5), 1, 1);
        };
        d["square.on.square"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 5, 9.5, 9.5), 1.5, 1.5);
            // The rear square is traced only where the front one doesn't cover it, from the
            // front's top edge round to its right edge.
            p.drawPolyline(QPolygonF({{5, 5}, {5, 1.5}, {14.5, 1.5}, {14.5, 11}, {11, 11}}));
        };
        d["arrow.up.right.square"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
            glyphArrow(p, {5, 11}, {11, 5});
        };
        d["plus"] = [](QPainter& p) {
            p.drawLine(QPointF(8, 2), QPointF(8, 14));
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
        };
        d["arrow.left"] = [](QPainter& p) { glyphArrow(p, {14, 8}, {2, 8}); };
        d["arrow.right"] = [](QPainter& p) { glyphArrow(p, {2, 8}, {14, 8}); };
        d["arrow.up"] = [](QPainter& p) { glyphArrow(p, {8, 14}, {8, 2}); };
        d["arrow.down"] = [](QPainter& p) { glyphArrow(p, {8, 2}, {8, 14}); };
        d["arrow.left.arrow.right"] = [](QPainter& p) {
            glyphArrow(p, {4, 5}, {14, 5});
            glyphArrow(p, {12, 11}, {2, 11});
        };
        d["arrow.up.arrow.down"] = [](QPainter& p) {
            glyphArrow(p, {5, 12}, {5, 2});
            glyphArrow(p, {11, 4}, {11, 14});
        };
        // Symbols that name what a window's application does, for drawn application tiles.
        d["macwindow"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 3, 13, 10), 1.5, 1.5);
            p.drawLine(QPointF(1.5, 5.8), QPointF(14.5, 5.8));
        };
        d["envelope"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.2, 1.2);
            p.drawPolyline(QPolygonF({{2, 4.2}, {8, 9}, {14, 4.2}}));
        };
        d["envelope.fill"] = [](QPainter& p) {
            // The flap is cut out of the body, so the ground shows through it.
            QPainterPath body;
            body.addRoundedRect(QRectF(1, 3, 14, 10), 1.5, 1.5);
            QPainterPath flap(QPointF(1.8, 4));
            flap.lineTo(8, 9);
            flap.lineTo(14.2, 4);
            // The stroker turns the open flap line into an area 1.2 units wide that can be
            // subtracted from the body. Unlike Clear mode, this leaves pixels already on the
            // surface alone. The width is fixed, so it doesn't follow the line width given to
            // paintSymbol.
            QPainterPathStroker stroker;
            stroker.setWidth(1.2);
            stroker.setCapStyle(Qt::RoundCap);
            stroker.setJoinStyle(Qt::RoundJoin);
            p.fillPath(body.subtracted(stroker.createStroke(flap)), p.pen().color());
        };
        d["doc.text.magnifyingglass"] = [](QPainter& p) {
            // The page outline stops at (9, 14.5) and at (12.5, 7), leaving the corner free for
            // the lens.
            p.drawPolyline(QPolygonF({{9, 14.5}, {2.5, 14.5}, {2.5, 1.5}, {9, 1.5}, {12.5, 5}, {12.5, 7}}));
            p.drawLine(QPointF(4.8, 5), QPointF(8, 5));
            p.drawLine(QPointF(4.8, 7.5), QPointF(8, 7.5));
            p.drawEllipse(QPointF(11, 10.5), 2.3, 2.3);
            p.drawLine(QPointF(12.7, 12.2), QPointF(14.8, 14.3));
        };
        d["pencil"] = [](QPainter& p) {
            p.drawPolygon(QPolygonF({{11.5, 1.8}, {14.2, 4.5}, {5.2, 13.5}, {1.8, 14.2}, {2.5, 10.8}}));
            p.drawLine(QPointF(9.6, 3.7), QPointF(12.3, 6.4));
        };
        d["eye"] = [](QPainter& p) {
            QPainterPath path(QPointF(1, 8));
            // A quadratic curve reaches only halfway to its control point, so control points at y
            // 1 and 15 give lids that peak at 4.5 and 11.5. The same outline is repeated for
            // eye.slash; change both together.
            path.quadTo(8, 1, 15, 8);
            path.quadTo(8, 15, 1, 8);
            p.drawPath(path);
            p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
        };
        // The profile row's edit button and the profiles' privacy line.
        d["slider.horizontal.3"] = [](QPainter& p) {
            for (double y : {3.5, 8.0, 12.5}) p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
            glyphFilledCircle(p, {10.5, 3.5}, 1.8);
            glyphFilledCircle(p, {5, 8}, 1.8);
            glyphFilledCircle(p, {9, 12.5}, 1.8);
        };
        d["lock"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(3, 7.5, 10, 7), 1.5, 1.5);
            QPainterPath shackle(QPointF(5.5, 7.5));
            shackle.lineTo(5.5, 5);
            // Runs clockwise from the left (5.5, 4.5) over the top (8, 2) to the right (10.5,
            // 4.5), so the two legs meet the arc without a corner.
            shackle.arcTo(QRectF(5.5, 2, 5, 5), 180, -180);
            shackle.lineTo(10.5, 7.5);
            p.drawPath(shackle);
        };
        d["eye.slash"] = [](QPainter& p) {
            QPainterPath path(QPointF(1, 8));
            path.quadTo(8, 1, 15, 8);
            path.quadTo(8, 15, 1, 8);
            p.drawPath(path);
            p.drawLine(QPointF(2.5, 14), QPointF(13.5, 2));
        };
        // The menu commands' symbols (the panel's command search lists them all).
        d["chevron.backward"] = [](QPainter& p) { p.drawPolyline(QPolygonF({{10, 3}, {5, 8}, {10, 13}})); };
        d["chevron.forward"] = [](QPainter& p) { glyphChevronRight(p); };
        d["arrow.left.to.line"] = [](QPainter& p) {
            glyphArrow(p, {14, 8}, {5, 8});
            p.drawLine(QPointF(2, 3), QPointF(2, 13));
        };
        d["arrow.right.to.line"] = [](QPainter& p) {
            glyphArrow(p, {2, 8}, {11, 8});
            p.drawLine(QPointF(14, 3), QPointF(14, 13));
        };
        // Wraps a drawing in a rounded square frame. The inner drawing is captured by value
        // because the result is stored in the table and outlives this helper's parameter. The
        // frame is drawn first with the same pen, and the inner drawing has to stay between 1.5
        // and 14.5 to fit inside it.
        const auto squared = [](std::function<void(QPainter&)> inside) {
            return [inside](QPainter& p) {
                p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
                inside(p);
            };
        };
        d["arrow.left.square"] = squared([](QPainter& p) { glyphArrow(p, {11.5, 8}, {4.5, 8}); });
        d["arrow.right.square"] = squared([](QPainter& p) { glyphArrow(p, {4.5, 8}, {11.5, 8}); });
        d["arrow.up.square"] = squared([](QPainter& p) { glyphArrow(p, {8, 11.5}, {8, 4.5}); });
        d["arrow.down.square"] = squared([](QPainter& p) { glyphArrow(p, {8, 4.5}, {8, 11.5}); });
        d["arrow.left.to.line.square"] = squared([](QPainter& p) {
            glyphArrow(p, {11.5, 8}, {6.5, 8});
            p.drawLine(QPointF(4.5, 5), QPointF(4.5, 11));
        });
        d["arrow.right.to.line.square"] = squared([](QPainter& p) {
            glyphArrow(p, {4.5, 8}, {9.5, 8});
            p.drawLine(QPointF(11.5, 5), QPointF(11.5, 11));
        });
        d["arrow.up.and.down.square"] = squared([](QPainter& p) {
            glyphArrow(p, {8, 8}, {8, 4});
            glyphArrow(p, {8, 8}, {8, 12});
        });
        d["arrow.left.and.right.square"] = squared([](QPainter& p) {
            glyphArrow(p, {8, 8}, {4, 8});
            glyphArrow(p, {8, 8}, {12, 8});
        });
        d["arrow.down.forward.and.arrow.up.backward.square"] = squared([](QPainter& p) {
            glyphArrow(p, {8, 8}, {11.5, 11.5});
            glyphArrow(p, {8, 8}, {4.5, 4.5});
        });
        d["equal.square"] = squared([](QPainter& p) {
            p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
            p.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
        });
        d["plus.rectangle"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
            p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
            p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        };
        d["minus.rectangle"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 2, 2);
            p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        };
        d["rectangle.split.3x1.fill"] = [](QPainter& p) {
            p.save();
            glyphFillWithInk(p);
            // Three bars of 3.6 with gaps of 1.1 add up to 13, the same width as the outlined
            // version of this symbol.
            p.drawRoundedRect(QRectF(1.5, 3.5, 3.6, 9), 1, 1);
            p.drawRoundedRect(QRectF(6.2, 3.5, 3.6, 9), 1, 1);
            p.drawRoundedRect(QRectF(10.9, 3.5, 3.6, 9), 1, 1);
            p.restore();
        };
        // The onboarding's and the coach's own symbols.
        d["hand.draw"] = [](QPainter& p) {
            QPainterPath trail(QPointF(1.5, 12));
            // The trail ends at (9.5, 9), on the left edge of the finger, whose corner radius of
            // 1.7 is half its width and so rounds the ends fully.
            trail.cubicTo(QPointF(4, 6), QPointF(7, 15), QPointF(9.5, 9));
            p.drawPath(trail);
            p.drawRoundedRect(QRectF(9.5, 2, 3.4, 8.5), 1.7, 1.7);
            p.drawLine(QPointF(12.9, 6.5), QPointF(14.5, 7.5));
        };
        d["arrow.uturn.backward.circle"] = [](QPainter& p) {
            p.drawEllipse(QPointF(8, 8), 7, 7);
            QPainterPath path(QPointF(5, 6.5));
            path.lineTo(9, 6.5);
            path.arcTo(QRectF(7, 6.5, 4.5, 4.5), 90, -180);
            path.lineTo(6.5, 11);
            p.drawPath(path);
            glyphArrowHead(p, {4.8, 6.5}, {9, 6.5});
        };
        d["wrench.and.screwdriver"] = [](QPainter& p) {
            p.drawLine(QPointF(3, 13), QPointF(10, 6));
            p.drawEllipse(QPointF(11.5, 4.5), 2.5, 2.5);
            p.drawLine(QPointF(13, 13), QPointF(7, 7));
            p.drawLine(QPointF(5.5, 5.5), QPointF(3, 3));
            p.drawLine(QPointF(4.2, 6.8), QPointF(6.8, 4.2));
        };
        d["menubar.rectangle"] = [](QPainter& p) {
            p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
            p.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
        };
        for (int n = 1; n <= 9; ++n) {
            // Makes the keys 1.circle to 9.circle. The number is captured by value, since the loop
            // variable is gone by the time the drawing runs.
            d[std::to_string(n) + ".circle"] = [n](QPainter& p) {
                p.drawEllipse(QPointF(8, 8), 7, 7);
                QFont font = p.font();
                // The size is in grid units, because the painter is already scaled: in a 32-pixel
                // target the digit is drawn at 18 pixels. The changed font is left set and is
                // undone by the restore in paintSymbol.
                font.setPixelSize(9);
                p.setFont(font);
                p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QString::number(n));
            };
        }
        for (int n = 1; n <= 9; ++n) {
            // The digit is larger and bolder than in the circles, and its rectangle matches the
            // frame, so AlignCenter centres it in the square.
            d[std::to_string(n) + ".square"] = squared([n](QPainter& p) {
                QFont font = p.font();
                font.setPixelSize(10);
                font.setBold(true);
                p.setFont(font);
                p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QString::number(n));
            });
        }
        return d;
    }();
    return drawings;
}

}  // namespace

// Asks the same table that paintSymbol searches, so the answer matches what would be painted.
bool hasDrawing(std::string_view name) { return glyphDrawings().contains(name); }

// Passes no line width, so glyphs painted by kind get the default of 1.4.
void paintGlyph(QPainter& painter, GlyphKind kind, const QRectF& rect, const QColor& color) {
    paintSymbol(painter, symbol(kind), rect, color);
}

// Centres the largest square that fits in the rectangle and maps the 16-unit grid onto it. A
// rectangle of 40 × 20 at the origin gives side 20, an offset of (10, 0) and a scale of 1.25, so a
// line width of 1.4 comes out at 1.75 in the caller's units.
void paintSymbol(QPainter& painter, std::string_view name, const QRectF& rect, const QColor& color,
                 double lineWidth) {
    // Paired with the restore at the end; it gives the caller back its transform, pen, brush, font
    // and hints, whatever the drawing changed. An early return between the two would leave the
    // painter's state stack unbalanced.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    double side = std::min(rect.width(), rect.height());
    // Moving comes before scaling, so the offset is in the caller's units; the other way round it
    // would be scaled as well.
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 16, side / 16);
    QPen pen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    auto found = glyphDrawings().find(name);
    if (found != glyphDrawings().end()) {
        // Outlines; a drawing that fills a shape fills it with the pen's colour.
        painter.setBrush(Qt::NoBrush);
        found->second(painter);
    } else {
        painter.drawRoundedRect(QRectF(2, 2, 12, 12), 2, 2);
    }
    painter.restore();
}

// Paints the glyph separately at 16 and 32 pixels rather than enlarging one image, so strokes stay
// sharp at both. The colour is fixed in the pixmaps, so a change of theme needs a new icon.
QIcon glyphIcon(GlyphKind kind, const QColor& color) {
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap starts with undefined contents, so it has to be cleared; the transparent
        // ground also lets the cut-out marks show what lies behind the icon.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paintGlyph(painter, kind, QRectF(0, 0, size, size), color);
        // Painting must be finished before the pixmap is handed to the icon, as the painter would
        // otherwise still be active on it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace korvix_ui::glyphs
