#pragma once
// The geometry of the engine's overlay windows: from the engine's top-left
// coordinates to AppKit's bottom-left ones, which screens a cut-out touches, and
// what the two views draw where.

#include <optional>

#include "engine/platform/macos/types.h"
#include "engine/platform/macos/ui_port.h"

namespace korvix_engine::platform {

// A rectangle given with its top-left corner in global engine coordinates, in
// AppKit coordinates: y' = H − y − height, H the primary screen's height.
macos::Rect to_appkit(const macos::Rect& engine_rect, double primary_screen_height);

// Each starts before the other ends, on both axes (touching edges do not count).
bool overlaps_strictly(const macos::Rect& a, const macos::Rect& b);

// An AppKit rectangle in the flipped view coordinates of a screen whose frame is
// `screen`; not clipped to the screen.
macos::Rect to_view(const macos::Rect& appkit_rect, const macos::Rect& screen);

// What the dim view draws: the whole bounds filled, a rounded hole cleared (grown by
// half the border's line width), and the border stroked around the cut-out.
struct DimDrawing {
    macos::Rect fill;
    std::optional<macos::Rect> hole;
    double hole_radius = 0;
    std::optional<macos::Rect> stroke;
};
DimDrawing dim_drawing(const macos::Rect& bounds, const std::optional<macos::Rect>& cutout,
                       const std::optional<macos::DimBorder>& border);

// What a flash message draws within `bounds`, given the measured text size.
struct FlashDrawing {
    double background_alpha = 0;  // over sRGB (0.12, 0.12, 0.12)
    double corner_radius = 0;
    double outline_alpha = 0;     // white, line width 1
    macos::Font font;
    double text_alpha = 0;        // white
    macos::Rect text;             // centred, truncated at the tail when too long
};
// The font a flash message is measured and drawn with.
macos::Font flash_font(const macos::Rect& bounds, bool emphasized);
FlashDrawing flash_drawing(const macos::Rect& bounds, macos::Size text_size, float opacity,
                           bool emphasized);

}  // namespace korvix_engine::platform
