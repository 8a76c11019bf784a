/*
 * Decides what happens to a Space's rows and where windows and rows land, by plain calculation:
 * each function works only on its arguments and returns a choice, number or position for the
 * caller to apply. Row commands work with two kinds of value, a place in the ascending list and
 * the row's own number, and mixing them up breaks as soon as the numbers have gaps. Stepping and
 * numbered commands share one helper that turns a place into a choice, while moves return bare
 * numbers that may belong to no listed row. The geometry functions add in 64 bits, so extreme
 * 32-bit coordinates do not overflow.
 */
#include "engine/layout/virtual_rows.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>

namespace korvix_engine::layout {

namespace {

using Kind = types::Direction::Kind;

// Callers may pass a place without checking it: one past the end, or the row already in use,
// becomes a choice of None.
RowChoice show_place(std::span<const std::uint32_t> rows, std::size_t place, std::size_t current) {
    if (place == current || place >= rows.size()) return {};
    return {RowChoice::Kind::Show, place, rows[place]};
}

RowChoice create_row(std::uint32_t number) { return {RowChoice::Kind::Create, 0, number}; }

}  // namespace

RowChoice step_row(types::Direction direction, std::span<const std::uint32_t> rows, std::size_t current,
                   bool current_has_columns, bool create_automatically) {
    switch (direction.kind()) {
        case Kind::North:
        // On the first row this passes place 0, which equals current and gives None; a plain
        // current - 1 would wrap round, since the type is unsigned.
        case Kind::West: return show_place(rows, current == 0 ? 0 : current - 1, current);
        case Kind::South:
        case Kind::East:
            if (current + 1 < rows.size()) return show_place(rows, current + 1, current);
            // The bounds test comes first because rows[current] is read later in the same
            // condition. The highest possible number is refused, as adding one would wrap to 0.
            if (current < rows.size() && current_has_columns && create_automatically && rows[current] < UINT32_MAX)
                return create_row(rows[current] + 1);
            return {};
        case Kind::First: return show_place(rows, 0, current);
        case Kind::Last: return rows.empty() ? RowChoice{} : show_place(rows, rows.size() - 1, current);
        case Kind::Nth: return {};
    }
    return {};
}

RowChoice numbered_row(std::uint32_t number, std::span<const std::uint32_t> rows, std::size_t current) {
    const auto it = std::find(rows.begin(), rows.end(), number);
    if (it == rows.end()) return create_row(number);
    return show_place(rows, std::size_t(it - rows.begin()), current);
}

RowChoice added_row(std::span<const std::uint32_t> rows) {
    if (rows.empty()) return create_row(0);
    // The maximum is searched for, so this result does not depend on the list being sorted.
    const std::uint32_t highest = *std::max_element(rows.begin(), rows.end());
    if (highest == UINT32_MAX) return {};
    return create_row(highest + 1);
}

std::optional<std::uint32_t> row_move_target(types::Direction direction, std::span<const std::uint32_t> rows,
                                             std::size_t current, std::size_t current_columns,
                                             bool create_automatically) {
    // This also turns away an empty list, so rows.back() further down has an element to read.
    if (current >= rows.size()) return std::nullopt;
    const std::uint32_t c = rows[current];
    switch (direction.kind()) {
        case Kind::North:
        case Kind::West:
            if (c == 0) return std::nullopt;
            // Up counts by number, not by place: from row 3 in {0, 3} the target is 2, though
            // step_row would show row 0.
            return c - 1;
        case Kind::South:
        case Kind::East:
            if (current_columns < 2) return std::nullopt;
            if (create_automatically && current + 1 < rows.size()) return rows[current + 1];
            if (c == UINT32_MAX) return std::nullopt;
            return c + 1;
        case Kind::First:
            if (c == 0) return std::nullopt;
            return 0u;
        case Kind::Last:
            if (rows.back() == c) return std::nullopt;
            return rows.back();
        case Kind::Nth: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> numbered_move_target(std::uint32_t number, std::uint32_t current_row) {
    if (number == current_row) return std::nullopt;
    return number;
}

std::vector<std::pair<std::size_t, std::uint32_t>> renumber_duplicate_rows(std::span<const std::uint32_t> numbers) {
    std::vector<std::size_t> order(numbers.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // It is places that are sorted, by their numbers. Stability keeps equal numbers in list order,
    // so the earliest place is inserted first and keeps the number.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return numbers[a] < numbers[b]; });
    std::set<std::uint32_t> used;
    std::vector<std::size_t> duplicates;
    // This pass has to finish before any new number is given out; otherwise a duplicate could take
    // a number that a later row already holds.
    for (std::size_t place : order)
        if (!used.insert(numbers[place]).second) duplicates.push_back(place);
    std::vector<std::pair<std::size_t, std::uint32_t>> renumbered;
    // The candidate never needs to go back, since everything below it is already in use.
    std::uint32_t candidate = 0;
    for (std::size_t place : duplicates) {
        while (used.contains(candidate)) ++candidate;
        used.insert(candidate);
        // Pairs come out ordered by old number, then place, not by place alone: {5, 2, 5, 2} gives
        // (3, 0), then (2, 1).
        renumbered.emplace_back(place, candidate);
    }
    return renumbered;
}

RowInsertion nearest_row_boundary(std::int32_t row_origin_x, std::span<const std::int32_t> column_starts,
                                  std::int32_t row_end, std::int32_t x) {
    auto distance = [&](std::int32_t offset) { return std::llabs(std::int64_t(row_origin_x) + offset - x); };
    // Starting from the end also covers a row without columns, which gets index 0 and the end's
    // offset.
    RowInsertion chosen{column_starts.size(), row_end};
    long long best = distance(row_end);
    for (std::size_t i = 0; i < column_starts.size(); ++i) {
        const long long d = distance(column_starts[i]);
        if (d < best) {
            best = d;
            chosen = {i, column_starts[i]};
        }
    }
    return chosen;
}

std::optional<std::size_t> head_nearest_centre(std::span<const std::optional<std::pair<std::int32_t, std::int32_t>>> spans,
                                               std::int32_t centre_x) {
    std::optional<std::size_t> nearest;
    long long best = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        if (!spans[i]) continue;
        // The sum is made in 64 bits before halving, as two large edges could overflow 32.
        const std::int64_t centre = (std::int64_t(spans[i]->first) + spans[i]->second) / 2;
        const long long d = std::llabs(centre - centre_x);
        // The first known span is taken whatever its distance, because best starts at 0 and
        // nothing could be below that.
        if (!nearest || d < best) {
            nearest = i;
            best = d;
        }
    }
    return nearest;
}

Point shown_row_origin(Point saved_origin, Point window_offset, Size window_size, const Rect& usable) {
    auto axis = [](std::int32_t origin, std::int32_t offset, std::int32_t size, std::int32_t low, std::int32_t high) {
        const std::int64_t screen = std::int64_t(origin) + offset;
        // The furthest start at which the window still ends inside the area; it falls below low
        // when the window is larger than the area.
        const std::int64_t limit = std::int64_t(high) - size;
        // std::clamp needs its bounds in order, so they are sorted here. For a window of 1200 in
        // 37 to 1117 they are -83 and 37, and anywhere between them the window covers the whole
        // area.
        const std::int64_t clamped = std::clamp<std::int64_t>(screen, std::min<std::int64_t>(low, limit),
                                                              std::max<std::int64_t>(low, limit));
        // The clamped value is the window's position; taking the offset off again gives the row's
        // origin.
        return sub_sat(clamped, offset);
    };
    return {axis(saved_origin.x, window_offset.x, window_size.width, usable.min.x, usable.max.x),
            axis(saved_origin.y, window_offset.y, window_size.height, usable.min.y, usable.max.y)};
}

}  // namespace korvix_engine::layout
