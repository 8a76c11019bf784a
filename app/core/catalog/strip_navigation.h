#pragma once
// Which window the "previous-window" and "next-window" commands focus: the
// front window of the neighbouring column. The strip does not wrap.

#include <cstdint>
#include <optional>
#include <vector>

namespace korvix_app::catalog {

class StripNavigation {
public:
    StripNavigation() = delete;

    struct Column {
        std::vector<std::int64_t> windowIDs;  // in the column's order
        std::int64_t front = 0;               // the window navigation focuses
        friend bool operator==(const Column&, const Column&) = default;
    };

    // From the column holding `window`, `step` columns on; without a window
    // (or one in no column) the last column for a backward step, else the first.
    static std::optional<std::int64_t> neighbour(std::optional<std::int64_t> window,
                                                 const std::vector<Column>& columns, int step);
};

}  // namespace korvix_app::catalog
