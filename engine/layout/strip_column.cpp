/*
 * Answers questions about one column or one stack row and converts between the two shapes. A
 * column can be turned into rows and a row into a column, so rows can be joined or split off
 * whatever kind they came from. Lookups by window go from the column through stack_row_of to each
 * row's holds, and a tab group counts as one row whichever of its windows is asked for.
 */
#include "engine/layout/strip_column.h"

#include <algorithm>

namespace korvix_engine::layout {

std::optional<Entity> StackEntry::first_window() const {
    if (!is_tabs()) return window();
    if (tab_windows().empty()) return std::nullopt;
    return tab_windows().front();
}

bool StackEntry::holds(Entity w) const {
    if (!is_tabs()) return window() == w;
    return std::find(tab_windows().begin(), tab_windows().end(), w) != tab_windows().end();
}

std::optional<StripColumn> StripColumn::from_stack_entries(std::vector<StackEntry> entries) {
    if (entries.empty()) return std::nullopt;
    // Turning a lone row into its own column upholds the rule that a Stack has at least two rows,
    // which broken_invariant in strip_operations.cpp checks.
    if (entries.size() == 1) return from_entry(std::move(entries.front()));
    return stack(std::move(entries));
}

StripColumn StripColumn::from_entry(StackEntry entry) {
    if (entry.is_tabs()) return tabs(std::move(entry.tab_windows()));
    return single(entry.window());
}

std::optional<Entity> StripColumn::head() const {
    switch (kind()) {
        case ColumnKind::Single:
        case ColumnKind::Fullscren: return window();
        case ColumnKind::Tabs:
            if (tab_windows().empty()) return std::nullopt;
            return tab_windows().front();
        case ColumnKind::Stack:
            if (entries().empty()) return std::nullopt;
            return entries().front().first_window();
    }
    return std::nullopt;
}

std::optional<std::size_t> StripColumn::row_of(Entity w) const {
    switch (kind()) {
        case ColumnKind::Single:
        case ColumnKind::Fullscren:
            if (window() == w) return 0;
            return std::nullopt;
        case ColumnKind::Tabs:
            if (std::find(tab_windows().begin(), tab_windows().end(), w) != tab_windows().end()) return 0;
            return std::nullopt;
        case ColumnKind::Stack: return stack_row_of(entries(), w);
    }
    return std::nullopt;
}

// The vectors are moved out, so the caller has to erase or reassign the column afterwards. A
// Fullscren column comes out as a plain row and loses its full-screen state.
std::vector<StackEntry> StripColumn::into_entries() && {
    switch (kind()) {
        case ColumnKind::Single:
        case ColumnKind::Fullscren: return {StackEntry::single(window())};
        case ColumnKind::Tabs: return {StackEntry::tabs(std::move(tab_windows()))};
        case ColumnKind::Stack: return std::move(entries());
    }
    return {};
}

bool StripColumn::any_window_in(const WindowSet& set) const {
    if (set.empty()) return false;
    bool found = false;
    // for_each_window can't be stopped early, so the flag holds on to a hit while the walk runs to
    // its end.
    for_each_window([&](Entity w) { found = found || set.contains(w); });
    return found;
}

std::vector<Entity> StripColumn::windows() const {
    std::vector<Entity> out;
    for_each_window([&](Entity w) { out.push_back(w); });
    return out;
}

std::optional<std::size_t> other_stack_row(std::size_t row, std::size_t count) {
    if (count < 2 || row >= count) return std::nullopt;
    // Row 0 of 3 gives 1, and row 2 of 3 gives 1. With a count of at least 2 the bottom row is at
    // least 1, so the subtraction can't wrap.
    return row + 1 < count ? row + 1 : row - 1;
}

std::optional<std::size_t> stack_row_of(std::span<const StackEntry> entries, Entity window) {
    for (std::size_t row = 0; row < entries.size(); ++row) {
        if (entries[row].holds(window)) return row;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, StackEntry>> stack_entry_of(std::span<const StackEntry> entries,
                                                                 Entity window) {
    auto row = stack_row_of(entries, window);
    if (!row) return std::nullopt;
    return std::pair{*row, entries[*row]};
}

}  // namespace korvix_engine::layout
