#pragma once
// Small decisions beside the overlay geometry: where a dragged column of a
// strip miniature is dropped, and when an open strip overview must close.

#include <cstdint>
#include <vector>

namespace korvix_app::overlays {

struct StripReorder {
    // The index the dragged column takes: the number of other columns whose
    // centre lies strictly before the dragged centre plus the offset. An index
    // outside the list comes back unchanged.
    static std::int64_t target(const std::vector<double>& centers, std::int64_t dragged, double offset);
};

struct OverviewLifecycle {
    // A missing engine state counts as not running.
    static bool shouldClose(bool running, bool paused) { return !running || paused; }
};

}  // namespace korvix_app::overlays
