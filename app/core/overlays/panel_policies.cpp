/*
 * Finds the drop index of a dragged column by counting, so the centres need not be sorted.
 */
#include "app/core/overlays/panel_policies.h"

namespace korvix_app::overlays {

std::int64_t StripReorder::target(const std::vector<double>& centers, std::int64_t dragged, double offset) {
    if (dragged < 0 || dragged >= static_cast<std::int64_t>(centers.size())) return dragged;
    const double p = centers[static_cast<std::size_t>(dragged)] + offset;
    std::int64_t before = 0;
    for (std::size_t i = 0; i < centers.size(); ++i) {
        // Counting the dragged column would shift the index: with centres 50, 150, 250, moving the
        // first by 120 gives p = 170 and index 1, not 2.
        if (static_cast<std::int64_t>(i) != dragged && centers[i] < p) ++before;
    }
    return before;
}

}  // namespace korvix_app::overlays
