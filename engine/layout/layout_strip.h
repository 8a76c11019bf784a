#pragma once
// The arrangement of one workspace: an ordered row of columns. It records
// membership and order only; sizes and frames live on the windows.
//
// Invariants every operation keeps:
//  1. A window occurs at most once.
//  2. A Stack column holds at least two entries.
//  3. A Tabs column that drops to one window becomes a Single column; a tab
//     group inside a stack keeps its kind with one window, and stays a
//     one-window Tabs column if its stack dissolves around it.
//  4. Every window in tabbed_stacks belongs to a Stack column.
//  5. A Fullscren column is the only column of its strip.
// The columns and the tabbed set are private so that nothing else can break them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <ranges>
#include <vector>

#include "base/result.h"
#include "engine/core/config_enums.h"
#include "engine/core/engine_error.h"
#include "engine/layout/fixed_state.h"
#include "engine/layout/strip_column.h"

namespace korvix_engine::layout {

// Reads and edits fail with the engine's own error (Not found, Invalid input),
// so callers pass it on unchanged.
template <class T>
using StripResult = korvix::Result<T, core::EngineError>;
using StripStatus = StripResult<void>;

// The column before (left of a horizontal strip, above on a vertical one) or after.
enum class Side : std::uint8_t { Previous, Next };

enum class StackCheck : std::uint8_t { NoNeighbour = 0, ColumnFull = 1, Fits = 2 };

// Rows a column may reach by stacking: the usable extent across the strip
// axis over 200 points, 0 when the extent is not positive.
std::size_t stack_row_limit(std::int32_t cross_extent);

struct LayoutStrip {
    core::LayoutAxis axis = core::LayoutAxis::Horizontal;
    core::LayoutMode layout_mode = core::LayoutMode::Strip;
    std::optional<FixedState> fixed;
    std::uint64_t id = 0;             // the Space id
    std::uint32_t virtual_index = 0;  // the row within the Space

    // The columns from first to last, read only.
    using ColumnView = std::ranges::subrange<std::deque<StripColumn>::const_iterator>;

    // An empty strip for a Space (or one of its virtual rows).
    static LayoutStrip for_space(std::uint64_t space_id, std::uint32_t virtual_index = 0);
    // The strip of a native full-screen Space: one Fullscren column.
    static LayoutStrip fullscreen(std::uint64_t space_id, Entity window);
    LayoutStrip clone() const { return *this; }

    // Reads: they never change the strip.
    ColumnView columns() const { return {columns_.begin(), columns_.end()}; }
    std::size_t column_count() const { return columns_.size(); }
    bool empty() const { return columns_.empty(); }
    // The column at the index, or the one holding the window; null when there is none.
    const StripColumn* column_at(std::size_t index) const {
        return index < columns_.size() ? &columns_[index] : nullptr;
    }
    const StripColumn* column_of(Entity window) const;
    // The strip of a native full-screen Space: its one column is Fullscren.
    bool is_fullscreen() const { return !columns_.empty() && columns_.front().is_fullscren(); }
    // The windows of stacks shown as tabs.
    const WindowSet& tabbed_stacks() const { return tabbed_stacks_; }
    StripResult<StripColumn> get(std::size_t index) const;
    StripResult<StripColumn> first() const;
    StripResult<StripColumn> last() const;
    StripResult<std::size_t> index_of(Entity window) const;
    bool contains(Entity window) const { return find_column(window).has_value(); }
    bool is_tabbed(Entity window) const;
    std::vector<Entity> column_heads() const;
    std::vector<Entity> all_windows() const;
    std::optional<Entity> left_neighbour(Entity window) const;
    std::optional<Entity> right_neighbour(Entity window) const;
    // A Stack column at least one of whose windows is in tabbed_stacks.
    bool is_tabbed_stack(const StripColumn& column) const;

    // Edits: membership and order only. A refused edit leaves the strip as it was.

    // Sets the strip's columns and tabbed windows at once; refused when they
    // would break an invariant.
    StripStatus replace_columns(std::vector<StripColumn> columns, WindowSet tabbed = {});
    void append_window(Entity window);
    // A window the strip already holds is taken out first; the index counts
    // the columns left then, and one past the end appends.
    void insert_window_at(std::size_t index, Entity window);
    void remove_window(Entity window);
    void move_column(std::size_t from, std::size_t to);
    StripStatus add_tab(Entity target, Entity new_window);
    void insert_tabs_at(std::size_t index, std::vector<Entity> windows);
    void group_as_tabs(std::vector<Entity> windows);
    // Puts a column taken from another strip in at the index (counting the
    // columns left once the column's windows are taken out of this strip; one
    // past the end appends) as it stood there: a stack stays a stack, shown as
    // tabs when `tabbed`, a tab group stays a group. A full-screen column
    // arrives as a plain one.
    void insert_column_as_is(std::size_t index, StripColumn column, bool tabbed);
    // limit: the stack row limit; none when the display is unknown (no limit).
    StackCheck can_stack(Entity window, Side side, std::optional<std::size_t> limit) const;
    StripStatus stack(Entity window, Side side);
    StripStatus merge_into_previous(Entity window);
    StripStatus unstack(Entity window);
    StripStatus unstack_to_side(Entity window, Side side);
    // true: now tabbed, false: now split, none: not a stack of two or more rows.
    std::optional<bool> toggle_tabbed_stack(Entity window);
    // Builds a tab group in list order; returns its first window.
    std::optional<Entity> append_tab_group(const std::vector<Entity>& windows);
    void append_columns(const std::vector<StripColumn>& descriptions);
    // Puts the window first in its tab group; true when it moved.
    bool bring_tab_to_front(Entity window);
    // Swaps the rows of two windows of one stack; refused for windows of
    // different columns or the same row.
    StripStatus swap_rows(Entity window, Entity other);
    // Moves the other strip's columns, as they are, after this strip's and
    // leaves it empty. Windows this strip already holds stay where they are.
    // Refused when a full-screen column would share the strip.
    StripStatus take_columns_from(LayoutStrip& other);

    friend bool operator==(const LayoutStrip&, const LayoutStrip&) = default;

private:
    std::deque<StripColumn> columns_;
    WindowSet tabbed_stacks_;

    std::optional<std::size_t> find_column(Entity window) const;
    std::optional<Entity> neighbour(Entity window, std::ptrdiff_t step) const;
    void insert_column(std::size_t index, StripColumn column);
    void forget_tabbed(const StripColumn& column);
    void forget_tabbed(const StackEntry& entry);
    void add_tab_to_group(Entity target, Entity new_window, bool in_front);
};

// True when any window of the columns is in the set.
bool any_column_in_set(LayoutStrip::ColumnView columns, const WindowSet& set);
// A copy of the tab group holding the window, when it has two or more windows.
std::optional<std::vector<Entity>> tab_group_of(LayoutStrip::ColumnView columns, Entity window);

}  // namespace korvix_engine::layout
