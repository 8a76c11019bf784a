/*
 * Turns a layout mode into a few rectangles and draws them in one colour. shapes() does the
 * geometry alone, in coordinates that start at 0,0, and paint() moves the painter to the target's
 * corner before it fills the bars and strokes the outlines. Proportions scale with the size given,
 * while gaps, bar widths and corner radii stay fixed.
 */
#include "app/ui/layout_picker/layout_glyph.h"

#include <QPainterPath>

namespace korvix_ui::layout_picker {

using korvix_app::settings::LayoutMode;

std::vector<LayoutGlyph::Shape> LayoutGlyph::shapes(LayoutMode mode, double w, double h) {
    std::vector<Shape> shapes;
    if (mode == LayoutMode::strip) {
        const double window = 0.47 * w;
        shapes.push_back({Shape::Kind::outline, QRectF((w - window) / 2, 0, window, h), 2.5});
        const double bar = 0.55 * h;
        // At 40 × 26 the bars are 14.3 high, start at y 5.85 and stand at x 2 and 36.5.
        shapes.push_back({Shape::Kind::bar, QRectF(0.05 * w, (h - bar) / 2, 1.5, bar), 0.75});
        shapes.push_back({Shape::Kind::bar, QRectF(0.95 * w - 1.5, (h - bar) / 2, 1.5, bar), 0.75});
        return shapes;
    }
    const int columns = mode == LayoutMode::grid ? 2 : 3;
    const int rows = mode == LayoutMode::grid ? 2 : 1;
    const double margin = mode == LayoutMode::grid ? 0.10 * w : 0.08 * w;
    const double gap = 2.5;
    // Margins and gaps come off first: a 40 wide grid leaves (40 - 8 - 2.5) / 2 = 14.75 a cell.
    const double cellWidth = (w - 2 * margin - (columns - 1) * gap) / columns;
    const double cellHeight = (h - (rows - 1) * gap) / rows;
    for (int i = 0; i < columns * rows; ++i) {
        // Cells run row by row, so grid index 3 lands in column 1, row 1.
        shapes.push_back({Shape::Kind::outline,
                          QRectF(margin + (cellWidth + gap) * (i % columns), (cellHeight + gap) * (i / columns),
                                 cellWidth, cellHeight),
                          2});
    }
    return shapes;
}

void LayoutGlyph::paint(QPainter& painter, LayoutMode mode, const QRectF& rect, const QColor& color) {
    // The translation must not leak out: the card goes on to draw its title with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    for (const Shape& shape : shapes(mode, rect.width(), rect.height())) {
        QPainterPath path;
        if (shape.kind == Shape::Kind::bar) {
            path.addRoundedRect(shape.rect, shape.radius, shape.radius);
            painter.fillPath(path, color);
            continue;
        }
        // The border lies inside the shape's edge.
        const QRectF inner = shape.rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        path.addRoundedRect(inner, shape.radius, shape.radius);
        painter.strokePath(path, QPen(color, border));
    }
    painter.restore();
}

}  // namespace korvix_ui::layout_picker
