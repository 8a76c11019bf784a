/*
 * Computes where overlays go and what they draw, as pure functions without state or system calls.
 * A cut-out passes through to_appkit, is tested against a screen with overlaps_strictly, and is
 * mapped by to_view into that screen's view, where dim_drawing builds the hole and stroke from it.
 * Flash messages are laid out separately by flash_font and flash_drawing.
 */
#include "engine/platform/overlay_geometry.h"

#include <algorithm>

namespace korvix_engine::platform {

macos::Rect to_appkit(const macos::Rect& engine_rect, double primary_screen_height) {
    macos::Rect out = engine_rect;
    // With a primary height of 1000, a rectangle at y 100 and 200 high lands at 700. Only y
    // changes, and applying the formula twice gives the input back.
    out.origin.y = primary_screen_height - engine_rect.origin.y - engine_rect.size.height;
    return out;
}

bool overlaps_strictly(const macos::Rect& a, const macos::Rect& b) {
    return a.min_x() < b.max_x() && b.min_x() < a.max_x() && a.min_y() < b.max_y() &&
           b.min_y() < a.max_y();
}

// y is the distance between the two top edges: on a screen at y 0 and 900 high, a rectangle at y
// 100 and 200 high gets 900 - 300 = 600.
macos::Rect to_view(const macos::Rect& appkit_rect, const macos::Rect& screen) {
    return {{appkit_rect.origin.x - screen.origin.x,
             (screen.origin.y + screen.size.height) - (appkit_rect.origin.y + appkit_rect.size.height)},
            appkit_rect.size};
}

DimDrawing dim_drawing(const macos::Rect& bounds, const std::optional<macos::Rect>& cutout,
                       const std::optional<macos::DimBorder>& border) {
    DimDrawing drawing;
    drawing.fill = bounds;
    if (!cutout) return drawing;
    const double width = border ? border->line_width : 0;
    const double half = width * 0.5;
    drawing.hole_radius = border ? border->corner_radius : 0;
    // The stroke is centred on the cut-out's edge, so half of it lies outside; the larger hole
    // keeps the dimming from showing under it. A line width of 4 turns a 100 by 50 cut-out at (10,
    // 10) into a 104 by 54 hole at (8, 8).
    drawing.hole = macos::Rect{{cutout->origin.x - half, cutout->origin.y - half},
                               {cutout->size.width + width, cutout->size.height + width}};
    if (border) drawing.stroke = *cutout;
    return drawing;
}

macos::Font flash_font(const macos::Rect& bounds, bool emphasized) {
    return emphasized ? macos::Font{0.62 * bounds.size.height, true, false}
                      : macos::Font{30, false, false};
}

FlashDrawing flash_drawing(const macos::Rect& bounds, macos::Size text_size, float opacity,
                           bool emphasized) {
    FlashDrawing drawing;
    drawing.background_alpha = static_cast<double>(opacity * 0.88f);
    drawing.corner_radius = emphasized ? 24 : bounds.size.height / 2;
    drawing.outline_alpha = static_cast<double>(opacity * 0.15f);
    drawing.font = flash_font(bounds, emphasized);
    drawing.text_alpha = static_cast<double>(opacity * 0.95f);
    const double y = bounds.origin.y + (bounds.size.height - text_size.height) * 0.5;
    if (emphasized) {
        drawing.text = {{bounds.origin.x + (bounds.size.width - text_size.width) * 0.5, y}, text_size};
    } else {
        // Leaves 24 on either side: 400 wide bounds give 352 for the text. Bounds of 48 or less
        // would give zero or a negative width, so it is held at 1.
        drawing.text = {{bounds.origin.x + 24, y},
                        {std::max(bounds.size.width - 48, 1.0), text_size.height}};
    }
    return drawing;
}

}  // namespace korvix_engine::platform
