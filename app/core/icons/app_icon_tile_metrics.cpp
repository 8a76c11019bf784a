/*
 * Derives a tile's measurements from the one size it is drawn at.
 */
#include "app/core/icons/app_icon_tile_metrics.h"

#include <algorithm>

namespace korvix_app::icons {

AppIconTileMetrics AppIconTileMetrics::forSize(double size) {
    AppIconTileMetrics m;
    m.side = size * 0.82;
    m.radius = m.side * 0.225;
    // The lower bound holds up to a side of 25, the upper from 50.
    m.borderWidth = std::clamp(m.side * 0.02, 0.5, 1.0);
    m.shadowRadius = m.side * 0.04;
    m.shadowOffsetY = m.side * 0.03;
    m.compassTicks = size >= 28;
    return m;
}

}  // namespace korvix_app::icons
