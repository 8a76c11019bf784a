// The read side of the strip model: lookups, heads, windows and neighbours.

#include "engine/layout/layout_strip.h"

#include <algorithm>
#include <string>

namespace korvix_engine::layout {

namespace {
// This prefix opens the error texts built below, so a failed read names the method that refused
// it.
constexpr const char* kPath = "korvix_engine::ecs::layout::LayoutStrip::";
}

std::size_t stack_row_limit(std::int32_t cross_extent) {
    // Whole division drops the remainder: 1079 points give 5 rows and 199 give 0. The sign test
    // comes first because a negative quotient cast to size_t would become a huge limit.
    return cross_extent > 0 ? static_cast<std::size_t>(cross_extent / 200) : 0;
}

LayoutStrip LayoutStrip::for_space(std::uint64_t space_id, std::uint32_t virtual_index) {
    LayoutStrip strip;
    strip.id = space_id;
    strip.virtual_index = virtual_index;
    return strip;
}

LayoutStrip LayoutStrip::fullscreen(std::uint64_t space_id, Entity window) {
    LayoutStrip strip = for_space(space_id);
    // The strip from for_space has no columns yet, so this one stands alone, as a Fullscren column
    // must.
    strip.columns_.push_back(StripColumn::fullscren(window));
    return strip;
}

StripResult<StripColumn> LayoutStrip::get(std::size_t index) const {
    if (index >= columns_.size()) {
        return korvix::fail(core::EngineError::invalid_input(std::string(kPath) + "get: " +
                                                             std::to_string(index) + " out of bounds"));
    }
    // The column is returned by value, so changing the result leaves the strip alone; column_at
    // and column_of point at the stored column instead.
    return columns_[index];
}

StripResult<StripColumn> LayoutStrip::first() const {
    if (columns_.empty()) {
        return korvix::fail(
            core::EngineError::not_found(std::string(kPath) + "first: can not find first element."));
    }
    return columns_.front();
}

StripResult<StripColumn> LayoutStrip::last() const {
    if (columns_.empty()) {
        return korvix::fail(
            core::EngineError::not_found(std::string(kPath) + "last: can not find last element."));
    }
    return columns_.back();
}

std::optional<std::size_t> LayoutStrip::find_column(Entity window) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // A window occurs at most once in a strip, so the first column that holds it settles the
        // search.
        if (columns_[i].holds(window)) return i;
    }
    return std::nullopt;
}

const StripColumn* LayoutStrip::column_of(Entity window) const {
    auto index = find_column(window);
    // The pointer refers into the deque, so an edit that adds or removes columns can leave it
    // dangling. Look the column up again after such an edit.
    return index ? &columns_[*index] : nullptr;
}

StripResult<std::size_t> LayoutStrip::index_of(Entity window) const {
    if (auto index = find_column(window)) return *index;
    return korvix::fail(core::EngineError::not_found(std::string(kPath) + "index_of: can not find window " +
                                                     window.to_string() + " in the current pane."));
}

// Judges by tab groups, as a column or as an entry in a stack, and a group of one window still
// counts. It does not consult tabbed_stacks_: a split entry of a stack shown as tabs gives false
// here, and is_tabbed_stack answers for that stack.
bool LayoutStrip::is_tabbed(Entity window) const {
    for (const StripColumn& column : columns_) {
        if (column.is_tabs()) {
            if (column.holds(window)) return true;
        } else if (column.is_stack()) {
            for (const StackEntry& entry : column.entries()) {
                if (entry.holds(window)) return entry.is_tabs();
            }
        } else if (column.window() == window) {
            return false;
        }
    }
    return false;
}

std::vector<Entity> LayoutStrip::column_heads() const {
    std::vector<Entity> heads;
    heads.reserve(columns_.size());
    for (const StripColumn& column : columns_) {
        // A column without a head is skipped, so positions in the result need not match column
        // indexes.
        if (auto head = column.head()) heads.push_back(*head);
    }
    return heads;
}

std::vector<Entity> LayoutStrip::all_windows() const {
    std::vector<Entity> windows;
    windows.reserve(columns_.size());
    for (const StripColumn& column : columns_) {
        column.for_each_window([&](Entity w) { windows.push_back(w); });
    }
    return windows;
}

std::optional<Entity> LayoutStrip::neighbour(Entity window, std::ptrdiff_t step) const {
    auto index = find_column(window);
    if (!index) return std::nullopt;
    // The dereference relies on find_column having just picked a column that holds the window.
    const std::size_t row = *columns_[*index].row_of(window);
    // The sum is signed so that a step of -1 from column 0 gives -1 and is refused below, where an
    // unsigned index would wrap.
    const auto target = static_cast<std::ptrdiff_t>(*index) + step;
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(columns_.size())) return std::nullopt;
    const StripColumn& other = columns_[static_cast<std::size_t>(target)];
    if (!other.is_stack()) return other.head();
    const auto& entries = other.entries();
    if (entries.empty()) return std::nullopt;
    // Same row, or the bottom row of a shorter stack.
    const StackEntry& entry = row < entries.size() ? entries[row] : entries.back();
    // When the chosen row is a tab group, its first window stands for it. From row 2 beside a
    // stack of two entries, row 1 is taken.
    return entry.first_window();
}

std::optional<Entity> LayoutStrip::left_neighbour(Entity window) const { return neighbour(window, -1); }
std::optional<Entity> LayoutStrip::right_neighbour(Entity window) const { return neighbour(window, 1); }

bool LayoutStrip::is_tabbed_stack(const StripColumn& column) const {
    return column.is_stack() && column.any_window_in(tabbed_stacks_);
}

bool any_column_in_set(LayoutStrip::ColumnView columns, const WindowSet& set) {
    return std::any_of(columns.begin(), columns.end(),
                       [&](const StripColumn& c) { return c.any_window_in(set); });
}

std::optional<std::vector<Entity>> tab_group_of(LayoutStrip::ColumnView columns, Entity window) {
    for (const StripColumn& column : columns) {
        if (!column.holds(window)) continue;
        const std::vector<Entity>* group = nullptr;
        if (column.is_tabs()) {
            group = &column.tab_windows();
        } else if (column.is_stack()) {
            for (const StackEntry& entry : column.entries()) {
                if (entry.is_tabs() && entry.holds(window)) group = &entry.tab_windows();
            }
        }
        // A group reduced to one window counts as no group. The result is a copy, so it stays
        // valid when the strip is edited later.
        if (group && group->size() >= 2) return *group;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace korvix_engine::layout
