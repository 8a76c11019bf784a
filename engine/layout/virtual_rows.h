#pragma once
// The rows of virtual workspaces of a Space: which row a row command shows or
// creates, which row a window is sent to, row numbers kept unique, where a window
// joins a row it is sent to, and where a row is put back when it is shown again.
// Rows are numbered from 0 here; the user sees them from 1.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/layout/geometry.h"
#include "engine/types/command.h"

namespace korvix_engine::layout {

// What a row command does to the Space's rows.
struct RowChoice {
    enum class Kind : std::uint8_t { None, Show, Create };
    Kind kind = Kind::None;
    std::size_t position = 0;        // Show: the row's place in the sorted list
    std::uint32_t virtual_index = 0;  // Show and Create: the row's number
    friend bool operator==(const RowChoice&, const RowChoice&) = default;
};

// `rows`: the Space's row numbers in ascending order; `current`: the place of
// the row in use in that list.
//
// A step (Virtual): north and west go one row up (not past the first), south and
// east one row down; past the last row a new one is made when the option asks
// for it and the row in use is not empty. First and last go to the ends; nth
// does nothing. Showing the row already in use is no choice.
RowChoice step_row(types::Direction direction, std::span<const std::uint32_t> rows, std::size_t current,
                   bool current_has_columns, bool create_automatically);
// A row by number: shown when it exists, else made with that very number.
RowChoice numbered_row(std::uint32_t number, std::span<const std::uint32_t> rows, std::size_t current);
// A new row after the highest-numbered one.
RowChoice added_row(std::span<const std::uint32_t> rows);

// The row number a window is sent to from the row in use (place `current`,
// number rows[current]), or none. Sending down needs two columns or more in the
// row in use; it goes to the next row when the option to make rows
// automatically is on and there is one, else to the number after the current.
std::optional<std::uint32_t> row_move_target(types::Direction direction, std::span<const std::uint32_t> rows,
                                             std::size_t current, std::size_t current_columns,
                                             bool create_automatically);
std::optional<std::uint32_t> numbered_move_target(std::uint32_t number, std::uint32_t current_row);

// New numbers for rows of one Space that share a number: the first (lowest
// list place among equals) keeps it, each later one takes the smallest number
// not in use. `numbers` in query order; answers (place in `numbers`, new number).
std::vector<std::pair<std::size_t, std::uint32_t>> renumber_duplicate_rows(std::span<const std::uint32_t> numbers);

// Where a window whose left edge is at `x` joins a row at `row_origin_x`: the
// boundary nearest to it among the row's end and its column starts (offsets
// inside the row). The end is the first candidate and a column start wins only
// when strictly nearer, so ties go to the end, then to the earlier column.
struct RowInsertion {
    std::size_t index = 0;   // the column place to insert at (the column count for the end)
    std::int32_t offset = 0;  // the boundary's offset inside the row
    friend bool operator==(const RowInsertion&, const RowInsertion&) = default;
};
RowInsertion nearest_row_boundary(std::int32_t row_origin_x, std::span<const std::int32_t> column_starts,
                                  std::int32_t row_end, std::int32_t x);

// Of the column heads' horizontal spans (left, right; none when unknown), the
// place of the one whose centre is nearest `centre_x`; the first wins a tie.
std::optional<std::size_t> head_nearest_centre(std::span<const std::optional<std::pair<std::int32_t, std::int32_t>>> spans,
                                               std::int32_t centre_x);

// The origin of a row shown again: its saved origin, moved just enough that
// the focused window (at `window_offset` inside the row, of `window_size`) lies
// inside `usable`. A window larger than the area on an axis clamps the other
// way round.
Point shown_row_origin(Point saved_origin, Point window_offset, Size window_size, const Rect& usable);

}  // namespace korvix_engine::layout
