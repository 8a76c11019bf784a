#pragma once
// The drawn stand-in for an application's icon: a rounded square with a
// coloured ground, a gloss and a vector glyph for its kind of application.
// Every length is a fraction of the size, and nothing mirrors in a
// right-to-left interface. AppIconView chooses between it and the real icon.

#include <QPainter>
#include <QRectF>
#include <string_view>

#include "app/core/icons/app_icon_kind.h"

namespace korvix_ui::design {

// The kind comes from korvix_app::icons::appIconKind(bundleID, symbol).
struct AppIconTile {
    using Kind = korvix_app::icons::AppIconKind;

    Kind kind = Kind::app;
    std::string_view symbol;  // the glyph of the plain application kind
    double size = 0;          // side of the square frame, in points

    // Paints the tile centred in `frame` at this tile's size (from a cache
    // of drawn tiles when the painter only scales).
    void paint(QPainter& painter, const QRectF& frame) const;
    // Draws it afresh.
    void draw(QPainter& painter, const QRectF& frame) const;
};

}  // namespace korvix_ui::design
