#pragma once
// The pictogram of a layout mode: one window between two edge bars for the
// scrolling strip, 2 × 2 cells for Grid, 3 × 1 for Columns. Every shape is a
// fraction of the size it is given; hidden from assistive technologies.

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <vector>

#include "app/core/settings/configuration_types.h"

namespace korvix_ui::layout_picker {

struct LayoutGlyph {
    struct Shape {
        enum class Kind { outline, bar };
        Kind kind = Kind::outline;
        QRectF rect;
        double radius = 0;
    };
    static constexpr double border = 1.5;

    // The shapes for a drawing of that size, from its top-left corner.
    static std::vector<Shape> shapes(korvix_app::settings::LayoutMode mode, double width, double height);
    static void paint(QPainter& painter, korvix_app::settings::LayoutMode mode, const QRectF& rect,
                      const QColor& color);
};

}  // namespace korvix_ui::layout_picker
