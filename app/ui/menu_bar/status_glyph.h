#pragma once
// The status item's glyph: an 18 × 18 point template image of a three-column
// strip. The current column is taller and stands higher; it is filled while
// management is on and an outline while it is off; it sits left, in the
// middle or right by the sign of the focused column's place in its strip; a
// badge cut out of the columns marks an error banner. Every combination is
// drawn once and then served from the cache, as the same image object.

#include <QImage>
#include <QString>

#include "app/core/ports/status_item_port.h"

namespace korvix_ui::menu_bar {

class StatusGlyph {
public:
    static constexpr double size = 18;  // points
    static constexpr qreal scale = 2;   // pixels per point

    // "shift-on-warning", as the cache keys it ("-1-true-false").
    static QString key(int shift, bool on, bool warning);
    static const QImage& image(int shift, bool on, bool warning);
    // Draws the glyph into a painter whose unit is one point, y down.
    static void draw(QPainter& painter, int shift, bool on, bool warning);
    // The image as the status item takes it: its coverage, row by row.
    static korvix_app::ports::StatusItemImage portImage(const QImage& image);
    static std::size_t cachedImages();
};

}  // namespace korvix_ui::menu_bar
