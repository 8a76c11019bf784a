#pragma once
// The proportions of a drawn application tile: everything is a fraction of
// the size it is drawn at, so one drawing serves from 16 to 128 points.

namespace korvix_app::icons {

struct AppIconTileMetrics {
    double side = 0;          // the tile's own square; the rest of the frame is room for its shadow
    double radius = 0;        // its corners
    double borderWidth = 0;   // the hairline around it, 0.5 to 1 point
    double shadowRadius = 0;
    double shadowOffsetY = 0;
    bool compassTicks = false;  // small compasses leave out the hour marks

    static AppIconTileMetrics forSize(double size);
};

}  // namespace korvix_app::icons
