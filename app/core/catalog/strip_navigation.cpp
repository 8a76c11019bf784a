/*
 * Finds the column that holds the given window and returns the front window of the column `step`
 * places away, or nothing past either end.
 */
#include "app/core/catalog/strip_navigation.h"

#include <algorithm>

namespace korvix_app::catalog {

std::optional<std::int64_t> StripNavigation::neighbour(std::optional<std::int64_t> window,
                                                       const std::vector<Column>& columns, int step) {
    if (columns.empty() || step == 0) return std::nullopt;
    if (window) {
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto& ids = columns[i].windowIDs;
            // The first column containing the window decides; it need not be that column's front
            // window.
            if (std::find(ids.begin(), ids.end(), *window) == ids.end()) continue;
            // Widened so a huge step cannot overflow.
            std::int64_t target = static_cast<std::int64_t>(i) + step;
            // With three columns, step 1 from index 2 gives 3, so there is no neighbour.
            if (target < 0 || target >= static_cast<std::int64_t>(columns.size())) return std::nullopt;
            return columns[static_cast<std::size_t>(target)].front;
        }
    }
    // Zero was refused above, so below 1 means backward here.
    return step < 1 ? columns.back().front : columns.front().front;
}

}  // namespace korvix_app::catalog
