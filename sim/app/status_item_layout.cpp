/*
 * Places the status items by walking a right edge leftwards across the bar, skipping items without
 * an image.
 */
#include "sim/app/status_item_layout.h"

#include <algorithm>

namespace korvix::sim {

std::vector<macos::Rect> app_status_item_slots(const macos::Rect& bar, const std::vector<AppStatusItem>& items) {
    std::vector<macos::Rect> places;
    double right = bar.max_x() - status_bar_right_margin;
    for (const AppStatusItem& item : items) {
        if (!item.image) continue;
        double width = item.image->width;
        double height = std::min(item.image->height, bar.size.height);
        // With a right edge of 986, a 20-wide image starts at 966 and the next edge is 954.
        places.push_back({{right - width, bar.origin.y + (bar.size.height - height) / 2}, {width, height}});
        right -= width + status_item_spacing;
    }
    return places;
}

double engine_status_items_right(const macos::Rect& bar, const std::vector<AppStatusItem>& items) {
    double right = bar.max_x() - status_bar_right_margin;
    // Must step exactly as app_status_item_slots() does, or the two groups would overlap.
    for (const AppStatusItem& item : items)
        if (item.image) right -= item.image->width + status_item_spacing;
    return right;
}

}  // namespace korvix::sim
