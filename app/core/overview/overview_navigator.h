#pragma once
// Keyboard walks over the strip overview's map of window tiles: which tile
// each arrow, Tab and Shift-Tab selects, and which tile is selected first.

#include <cstdint>
#include <optional>
#include <vector>

namespace korvix_app::overview {

enum class OverviewMove : std::uint8_t { left, right, up, down, next, previous };

class OverviewNavigator {
public:
    // One list of window ids per column in strip order; empty columns are dropped.
    OverviewNavigator(std::vector<std::vector<std::int64_t>> columns, bool vertical);

    const std::vector<std::vector<std::int64_t>>& columns() const { return columns_; }
    bool vertical() const { return vertical_; }
    // Every window, column after column.
    std::vector<std::int64_t> windowIDs() const;

    // The focused window when the map holds it, else the first window; none
    // when there are no windows.
    std::optional<std::int64_t> start(std::optional<std::int64_t> focused) const;
    // Arrows step between columns (keeping the row, or the last window of a
    // shorter column) and within a column, never past an end; next and
    // previous walk all windows and wrap. From a window the map does not hold:
    // the first window. None only when there are no windows.
    std::optional<std::int64_t> moving(OverviewMove move, std::int64_t from) const;

    friend bool operator==(const OverviewNavigator&, const OverviewNavigator&) = default;

private:
    struct Place {
        std::size_t column;
        std::size_t row;
    };
    std::optional<Place> position(std::int64_t id) const;
    std::optional<std::int64_t> first() const;

    std::vector<std::vector<std::int64_t>> columns_;
    bool vertical_ = false;
};

}  // namespace korvix_app::overview
