/*
 * Finds the window a keyboard move leads to, from lists of ids alone. Each move first looks up the
 * column and row of the current id, then either walks one flat list of all windows or steps across
 * or within columns. Nothing is remembered between calls, so the caller holds the selection and
 * passes it in.
 */
#include "app/core/overview/overview_navigator.h"

#include <algorithm>

namespace korvix_app::overview {

OverviewNavigator::OverviewNavigator(std::vector<std::vector<std::int64_t>> columns, bool vertical)
    : vertical_(vertical) {
    for (auto& column : columns)
        if (!column.empty()) columns_.push_back(std::move(column));
}

std::vector<std::int64_t> OverviewNavigator::windowIDs() const {
    std::vector<std::int64_t> ids;
    for (const auto& column : columns_) ids.insert(ids.end(), column.begin(), column.end());
    return ids;
}

std::optional<OverviewNavigator::Place> OverviewNavigator::position(std::int64_t id) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const auto& column = columns_[c];
        auto found = std::find(column.begin(), column.end(), id);
        if (found != column.end()) return Place{c, static_cast<std::size_t>(found - column.begin())};
    }
    return std::nullopt;
}

std::optional<std::int64_t> OverviewNavigator::first() const {
    if (columns_.empty()) return std::nullopt;
    return columns_.front().front();
}

std::optional<std::int64_t> OverviewNavigator::start(std::optional<std::int64_t> focused) const {
    if (focused && position(*focused)) return focused;
    return first();
}

std::optional<std::int64_t> OverviewNavigator::moving(OverviewMove move, std::int64_t from) const {
    const auto place = position(from);
    if (!place) return first();

    if (move == OverviewMove::next || move == OverviewMove::previous) {
        const std::vector<std::int64_t> ids = windowIDs();
        const auto count = static_cast<std::ptrdiff_t>(ids.size());
        const auto index = std::find(ids.begin(), ids.end(), from) - ids.begin();
        const std::ptrdiff_t step = move == OverviewMove::next ? 1 : -1;
        // Adding count keeps the remainder from going negative: with 5 windows, previous from
        // index 0 gives (0 - 1 + 5) % 5 = 4, the last one.
        return ids[static_cast<std::size_t>((index + step + count) % count)];
    }

    const bool backward = move == OverviewMove::left || move == OverviewMove::up;
    // In a vertical strip the columns follow each other downwards, so Up and Down change column
    // while Left and Right walk inside one.
    const bool acrossColumns = vertical_ ? (move == OverviewMove::up || move == OverviewMove::down)
                                         : (move == OverviewMove::left || move == OverviewMove::right);
    if (acrossColumns) {
        if (backward ? place->column == 0 : place->column + 1 >= columns_.size()) return from;
        const auto& target = columns_[backward ? place->column - 1 : place->column + 1];
        // From row 2 into a column of two windows this takes min(2, 1) = 1, its last window.
        return target[std::min(place->row, target.size() - 1)];
    }
    const auto& column = columns_[place->column];
    if (backward ? place->row == 0 : place->row + 1 >= column.size()) return from;
    return column[backward ? place->row - 1 : place->row + 1];
}

}  // namespace korvix_app::overview
