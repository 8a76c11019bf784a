// The edits of the strip model: the only way windows enter, move within and
// leave a strip. Each keeps the invariants listed in layout_strip.h.

#include <algorithm>
#include <string>
#include <optional>
#include <utility>

#include "engine/layout/layout_strip.h"

namespace korvix_engine::layout {

namespace {

bool list_has(const std::vector<Entity>& list, Entity window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

void erase_from(std::vector<Entity>& list, Entity window) {
    // Removes every occurrence and does nothing when the window is absent, so callers needn't
    // check first.
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// First occurrence kept; placeholder ids dropped.
std::vector<Entity> without_duplicates(std::vector<Entity> windows) {
    std::vector<Entity> out;
    out.reserve(windows.size());
    for (Entity w : windows) {
        // Comparing with the output so far keeps the caller's order: [a, b, a] becomes [a, b].
        if (!w.is_placeholder() && !list_has(out, w)) out.push_back(w);
    }
    return out;
}

constexpr const char* kPath = "korvix_engine::ecs::layout::LayoutStrip::";

// The first invariant the columns and tabbed windows would break, if any.
std::optional<std::string> broken_invariant(const std::vector<StripColumn>& columns, const WindowSet& tabbed) {
    // This set spans all columns, so a window held by two different columns is caught as well as
    // one repeated inside a group.
    WindowSet seen;
    WindowSet in_stacks;
    std::optional<std::string> twice;
    for (const StripColumn& column : columns) {
        switch (column.kind()) {
            case ColumnKind::Stack:
                if (column.entries().size() < 2) return "a stack with fewer than two rows";
                for (const StackEntry& entry : column.entries())
                    if (entry.is_tabs() && entry.tab_windows().empty()) return "an empty tab group in a stack";
                break;
            case ColumnKind::Tabs:
                if (column.tab_windows().empty()) return "an empty tab group";
                break;
            case ColumnKind::Fullscren:
                // Full screen is allowed only for a strip's sole column, so a full-screen column
                // next to one other already fails.
                if (columns.size() != 1) return "a full-screen column among others";
                break;
            case ColumnKind::Single: break;
        }
        column.for_each_window([&](Entity w) {
            // The lambda can't return from the outer function, so it records the first repeated
            // window and the loop reports it after the walk.
            if (!seen.insert(w).second && !twice) twice = "window " + w.to_string() + " occurs twice";
            if (column.is_stack()) in_stacks.insert(w);
        });
        if (twice) return twice;
    }
    // This check has to wait until all columns have been walked, because a marked window may sit
    // in the last stack.
    for (Entity w : tabbed)
        if (!in_stacks.contains(w)) return "tabbed window " + w.to_string() + " is not in a stack";
    return std::nullopt;
}

}  // namespace

StripStatus LayoutStrip::replace_columns(std::vector<StripColumn> replacement, WindowSet tabbed) {
    // The replacement is checked as a whole before a member changes, so a refused call leaves both
    // the columns and the tabbed marks as they were.
    if (auto broken = broken_invariant(replacement, tabbed)) {
        return korvix::fail(core::EngineError::invalid_input(std::string(kPath) + "replace_columns: " + *broken));
    }
    columns_.assign(std::make_move_iterator(replacement.begin()), std::make_move_iterator(replacement.end()));
    tabbed_stacks_ = std::move(tabbed);
    return {};
}

void LayoutStrip::insert_column(std::size_t index, StripColumn column) {
    // A window joining a full-screen strip ends its full screen: the full-screen
    // column becomes a plain one, so it is never among others.
    if (is_fullscreen()) columns_.front() = StripColumn::single(columns_.front().window());
    // An index past the end is clamped and appends: index 9 in a strip of 3 inserts at 3.
    // Duplicates aren't looked for here, so callers first make sure that the column's windows are
    // not in the strip.
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(std::min(index, columns_.size())),
                   std::move(column));
}

void LayoutStrip::forget_tabbed(const StripColumn& column) {
    // Only the marks go; the column itself is unchanged. It has to be called while the column
    // still holds its windows, before its contents are moved away.
    column.for_each_window([&](Entity w) { tabbed_stacks_.erase(w); });
}

void LayoutStrip::forget_tabbed(const StackEntry& entry) {
    entry.for_each_window([&](Entity w) { tabbed_stacks_.erase(w); });
}

void LayoutStrip::append_window(Entity window) {
    // A window already in the strip keeps its place, unlike in insert_window_at, which moves it.
    if (!contains(window)) insert_column(columns_.size(), StripColumn::single(window));
}

void LayoutStrip::insert_window_at(std::size_t index, Entity window) {
    // Removing first keeps the window unique, and the index then counts the columns that remain.
    // In [a, b, c], inserting a at 2 gives [b, c] and then [b, c, a].
    remove_window(window);
    insert_column(index, StripColumn::single(window));
}

// Takes the window out of whatever holds it and then shrinks the container: a group or stack left
// with one member becomes a simpler column, and an empty one is erased. An absent window is
// ignored, so other edits call this freely before they place a window.
void LayoutStrip::remove_window(Entity window) {
    auto found = find_column(window);
    if (!found) return;
    const auto at = columns_.begin() + static_cast<std::ptrdiff_t>(*found);
    StripColumn& column = *at;
    switch (column.kind()) {
        case ColumnKind::Single:
        case ColumnKind::Fullscren: columns_.erase(at); return;
        case ColumnKind::Tabs: {
            auto& tabs = column.tab_windows();
            erase_from(tabs, window);
            if (tabs.size() == 1) {
                // The new column is built from the remaining window before the assignment destroys
                // the list that tabs refers to.
                column = StripColumn::single(tabs.front());
            } else if (tabs.empty()) {
                columns_.erase(at);
            }
            return;
        }
        case ColumnKind::Stack: {
            // The mark goes with the window; otherwise tabbed_stacks_ would name a window that is
            // no longer in a stack.
            tabbed_stacks_.erase(window);
            auto& entries = column.entries();
            for (StackEntry& entry : entries) {
                if (entry.is_tabs()) erase_from(entry.tab_windows(), window);
            }
            // A group left with one window stays a group inside the stack.
            std::erase_if(entries, [&](const StackEntry& e) {
                return e.is_tabs() ? e.tab_windows().empty() : e.window() == window;
            });
            if (entries.size() == 1) {
                // The last row is moved out first, because assigning to column destroys the
                // entries vector it lives in. Its marks are dropped since only windows in a stack
                // may carry them.
                StackEntry last = std::move(entries.front());
                forget_tabbed(last);
                column = StripColumn::from_entry(std::move(last));
            } else if (entries.empty()) {
                columns_.erase(at);
            }
            return;
        }
    }
}

void LayoutStrip::move_column(std::size_t from, std::size_t to) {
    if (from >= columns_.size()) return;
    StripColumn column = std::move(columns_[from]);
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(from));
    // The target index counts the columns left after the removal: moving 0 to 2 in [a, b, c] gives
    // [b, c, a], and moving 0 to 1 gives [b, a, c].
    insert_column(to, std::move(column));
}

// Puts new_window into the target's group: in front of it (a new native tab)
// or at its end (rebuilding a group in its saved order).
void LayoutStrip::add_tab_to_group(Entity target, Entity new_window, bool in_front) {
    // The target must be in the strip, since the lookup is dereferenced unchecked. The lookup must
    // also follow the removal of new_window, which can erase a column and shift the indices; both
    // callers keep to that order.
    StripColumn& column = columns_[*find_column(target)];
    auto place = [&](std::vector<Entity>& group) {
        if (list_has(group, new_window)) return;
        group.insert(in_front ? group.begin() : group.end(), new_window);
    };
    // Forms the group when the target stood alone: target a and new window b give [b, a] in front
    // mode and [a, b] otherwise.
    auto pair = [&] {
        return in_front ? std::vector<Entity>{new_window, target} : std::vector<Entity>{target, new_window};
    };
    switch (column.kind()) {
        case ColumnKind::Tabs: place(column.tab_windows()); return;
        case ColumnKind::Stack:
            for (StackEntry& entry : column.entries()) {
                if (!entry.holds(target)) continue;
                if (entry.is_tabs()) {
                    place(entry.tab_windows());
                } else {
                    // Only this row changes into a group, so the stack keeps its number of rows.
                    entry = StackEntry::tabs(pair());
                }
                return;
            }
            return;
        case ColumnKind::Single:
        // The whole column becomes a two-window group, which also ends a full screen held by the
        // target.
        case ColumnKind::Fullscren: column = StripColumn::tabs(pair()); return;
    }
}

StripStatus LayoutStrip::add_tab(Entity target, Entity new_window) {
    // Checked before anything moves: a refused call leaves the strip as it was.
    auto index = index_of(target);
    if (!index) return korvix::fail(std::move(index).error());
    // Without this check remove_window would take the target itself out, and add_tab_to_group
    // would then find no column for it.
    if (target == new_window)
        return korvix::fail(core::EngineError::invalid_input(
            "korvix_engine::ecs::layout::LayoutStrip::add_tab: window " + target.to_string() +
            " can not be a tab of itself."));
    // Leaving the old place first keeps the window unique. It works within one group too: with [t,
    // n], removing n leaves t alone, and the join makes [n, t].
    remove_window(new_window);
    add_tab_to_group(target, new_window, /*in_front=*/true);
    return {};
}

void LayoutStrip::insert_tabs_at(std::size_t index, std::vector<Entity> windows) {
    windows = without_duplicates(std::move(windows));
    if (windows.empty()) return;
    // Removals come before the insertion, so the index refers to the strip without these windows.
    for (Entity w : windows) remove_window(w);
    if (windows.size() == 1) {
        insert_column(index, StripColumn::single(windows.front()));
    } else {
        insert_column(index, StripColumn::tabs(std::move(windows)));
    }
}

void LayoutStrip::group_as_tabs(std::vector<Entity> windows) {
    windows = without_duplicates(std::move(windows));
    std::size_t index = columns_.size();
    for (Entity w : windows) {
        // The leftmost column holding one of the windows gives the position; with none present the
        // group is appended. Removals touch no column before that index, so it stays valid:
        // grouping [b, a] in [x, a, y, b] finds 1, leaves [x, y] and gives [x, [b, a], y].
        if (auto found = find_column(w)) index = std::min(index, *found);
    }
    insert_tabs_at(index, std::move(windows));
}

void LayoutStrip::insert_column_as_is(std::size_t index, StripColumn column, bool tabbed) {
    // This must run before the marks are set below, because remove_window erases the mark of a
    // window it takes out of a stack.
    column.for_each_window([&](Entity w) { remove_window(w); });
    // The column may land among others, where a full-screen column is not allowed.
    if (column.is_fullscren()) column = StripColumn::single(column.window());
    if (tabbed && column.is_stack()) column.for_each_window([&](Entity w) { tabbed_stacks_.insert(w); });
    insert_column(index, std::move(column));
}

// Only asks and changes nothing. NoNeighbour also covers a window that isn't in the strip and a
// full-screen column on either side of the merge.
StackCheck LayoutStrip::can_stack(Entity window, Side side, std::optional<std::size_t> limit) const {
    auto index = find_column(window);
    if (!index) return StackCheck::NoNeighbour;
    const StripColumn& own = columns_[*index];
    if (own.is_fullscren()) return StackCheck::NoNeighbour;
    if (side == Side::Previous && *index == 0) return StackCheck::NoNeighbour;
    // The subtraction can't wrap, because index 0 with Side::Previous has already returned.
    const std::size_t other_index = side == Side::Previous ? *index - 1 : *index + 1;
    if (other_index >= columns_.size()) return StackCheck::NoNeighbour;
    const StripColumn& other = columns_[other_index];
    if (other.is_fullscren()) return StackCheck::NoNeighbour;
    // A tabbed stack takes any number of windows.
    if (other.any_window_in(tabbed_stacks_)) return StackCheck::Fits;
    // Rows are counted, not windows, so a tab group adds 1. A stack of 2 beside a stack of 3 makes
    // 5, which a limit of 4 refuses; without a limit it fits.
    const std::size_t rows = own.row_count() + other.row_count();
    if (limit && rows > *limit) return StackCheck::ColumnFull;
    return StackCheck::Fits;
}

StripStatus LayoutStrip::stack(Entity window, Side side) {
    auto index = index_of(window);
    if (!index) return korvix::fail(std::move(index).error());
    if (side == Side::Next) {
        if (*index + 1 >= columns_.size()) return {};
        // Swapping puts the neighbour before the window's column, so one merge routine serves both
        // sides. Stacking a onto the next column in [a, b] gives [b, a] and then a stack with b on
        // top.
        std::swap(columns_[*index], columns_[*index + 1]);
    }
    return merge_into_previous(window);
}

StripStatus LayoutStrip::merge_into_previous(Entity window) {
    auto found = index_of(window);
    if (!found) return korvix::fail(std::move(found).error());
    const std::size_t i = *found;
    // With nothing to merge into, the call succeeds and leaves the strip unchanged.
    if (i == 0 || columns_[i].is_fullscren() || columns_[i - 1].is_fullscren()) return {};

    // The whole column moves, not just the window, so a stack brings all its rows and a tab group
    // arrives as one row. The emptied column is erased right after.
    std::vector<StackEntry> moved = std::move(columns_[i]).into_entries();
    columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(i));

    // The reference is taken after the erase, which could have invalidated an earlier one.
    StripColumn& previous = columns_[i - 1];
    if (previous.is_stack() && previous.any_window_in(tabbed_stacks_)) {
        // Joining windows become tabs of the tabbed stack.
        for (const StackEntry& entry : moved) entry.for_each_window([&](Entity w) { tabbed_stacks_.insert(w); });
    }
    std::vector<StackEntry> entries = std::move(previous).into_entries();
    // Joining rows go below the existing ones: a stack of a and b that receives the group [c, d]
    // has three rows, with the group at the bottom.
    entries.insert(entries.end(), std::make_move_iterator(moved.begin()),
                   std::make_move_iterator(moved.end()));
    previous = StripColumn::stack(std::move(entries));
    return {};
}

StripStatus LayoutStrip::unstack(Entity window) {
    auto found = index_of(window);
    if (!found) return korvix::fail(std::move(found).error());
    const std::size_t i = *found;
    // A window outside a stack already has its own column or group, so this counts as success.
    if (!columns_[i].is_stack()) return {};
    auto& entries = columns_[i].entries();
    auto row = stack_row_of(entries, window);
    if (!row) {
        return korvix::fail(core::EngineError::not_found("Entity " + window.to_string() + " not in stack"));
    }
    // The row is moved out before the erase shifts the later rows up, and its marks are cleared
    // while it still holds its windows.
    StackEntry own = std::move(entries[*row]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*row));
    forget_tabbed(own);
    StripColumn own_column = StripColumn::from_entry(std::move(own));

    if (entries.empty()) {
        columns_[i] = std::move(own_column);
        return {};
    }
    if (entries.size() == 1) {
        forget_tabbed(entries.front());
        // A single remaining row can't stay a stack. The new column is complete before the
        // assignment destroys entries, which must not be used after this line.
        columns_[i] = StripColumn::from_entry(std::move(entries.front()));
    }
    // The rest of the stack stays at i; the window's column follows it.
    insert_column(i + 1, std::move(own_column));
    return {};
}

StripStatus LayoutStrip::unstack_to_side(Entity window, Side side) {
    auto index = index_of(window);
    if (!index) return korvix::fail(std::move(index).error());
    auto column = get(*index);
    if (!column) return korvix::fail(std::move(column).error());
    // Read before unstack, because afterwards the window is no longer in a stack. Without the
    // flag, a window that never was in one would trade places with its left neighbour.
    const bool from_stack = column->is_stack();
    if (auto status = unstack(window); !status) return status;
    if (from_stack && side == Side::Previous) {
        const std::size_t now = *find_column(window);
        // unstack leaves the window right after the rest of its stack, so one swap puts it in
        // front: the strip x, stack of a, b, c becomes x, stack of a and c, b, and then x, b,
        // stack of a and c.
        if (now > 0) std::swap(columns_[now - 1], columns_[now]);
    }
    return {};
}

// Returns the new state, true for tabbed and false for plain, or none when the window isn't in a
// stack of two or more rows.
std::optional<bool> LayoutStrip::toggle_tabbed_stack(Entity window) {
    auto index = find_column(window);
    if (!index) return std::nullopt;
    const StripColumn& column = columns_[*index];
    if (!column.is_stack() || column.entries().size() < 2) return std::nullopt;
    // One marked window is enough to count the stack as tabbed, so a partly marked stack is
    // cleared, not filled up.
    if (column.any_window_in(tabbed_stacks_)) {
        forget_tabbed(column);
        return false;
    }
    column.for_each_window([&](Entity w) { tabbed_stacks_.insert(w); });
    return true;
}

// The group keeps the list's order, so a group saved as [a, b, c] comes back
// as [a, b, c] and a save and restore cycle does not reorder tabs.
std::optional<Entity> LayoutStrip::append_tab_group(const std::vector<Entity>& windows) {
    if (windows.empty()) return std::nullopt;
    const Entity first = windows.front();
    // If the first window is already in the strip, it stays there and the group forms around it.
    append_window(first);
    for (std::size_t i = 1; i < windows.size(); ++i) {
        const Entity w = windows[i];
        if (w == first) continue;  // a window cannot be a tab of itself
        // Each window is taken out and added again at the end, which yields the list's order even
        // for an existing group: with [c, a] in the strip, the list [a, b, c] passes through [c,
        // a, b] to [a, b, c].
        remove_window(w);
        add_tab_to_group(first, w, /*in_front=*/false);
    }
    return first;
}

void LayoutStrip::append_columns(const std::vector<StripColumn>& descriptions) {
    for (const StripColumn& description : descriptions) {
        switch (description.kind()) {
            case ColumnKind::Tabs: (void)append_tab_group(description.tab_windows()); break;
            case ColumnKind::Single:
            // A full-screen description comes back as a plain column.
            case ColumnKind::Fullscren: append_window(description.window()); break;
            case ColumnKind::Stack: {
                // New rows are appended as columns at the end and merged one by one: a, then the
                // group [b, c], then d end as one stack of three rows.
                bool started = false;
                for (const StackEntry& entry : description.entries()) {
                    std::optional<Entity> anchor;
                    if (entry.is_tabs()) {
                        anchor = append_tab_group(entry.tab_windows());
                    } else {
                        append_window(entry.window());
                        anchor = entry.window();
                    }
                    // An empty group yields no anchor and must not count as the first row.
                    if (!anchor) continue;
                    // The first row is not merged, as it would otherwise join the column that
                    // stood before this stack.
                    if (started) (void)merge_into_previous(*anchor);
                    started = true;
                }
                break;
            }
        }
    }
}

bool LayoutStrip::bring_tab_to_front(Entity window) {
    auto to_front = [&](std::vector<Entity>& tabs) {
        auto it = std::find(tabs.begin(), tabs.end(), window);
        if (it == tabs.end() || it == tabs.begin()) return false;
        // Swaps with the front tab, leaving the others in place: bringing c forward in [a, b, c]
        // gives [c, b, a]. A window already in front returns false, since nothing changed.
        std::iter_swap(tabs.begin(), it);
        return true;
    };
    auto index = find_column(window);
    if (!index) return false;
    StripColumn& column = columns_[*index];
    if (column.is_tabs()) return to_front(column.tab_windows());
    if (column.is_stack()) {
        // A plain row of a stack has no tabs to reorder and falls through to false.
        for (StackEntry& entry : column.entries())
            if (entry.is_tabs() && entry.holds(window)) return to_front(entry.tab_windows());
    }
    return false;
}

StripStatus LayoutStrip::swap_rows(Entity window, Entity other) {
    auto index = index_of(window);
    if (!index) return korvix::fail(std::move(index).error());
    StripColumn& column = columns_[*index];
    const auto mine = column.row_of(window);
    const auto theirs = column.row_of(other);
    // Rows are equal when both windows are tabs of one group or the same window; theirs is none
    // when the other window is in another column.
    if (!column.is_stack() || !theirs || *mine == *theirs) {
        return korvix::fail(core::EngineError::invalid_input(std::string(kPath) + "swap_rows: " + window.to_string() +
                                                             " and " + other.to_string() +
                                                             " are not in different rows of one stack"));
    }
    // Whole rows trade places, so a tab group moves together. The tabbed marks go by window and
    // need no change.
    std::swap(column.entries()[*mine], column.entries()[*theirs]);
    return {};
}

StripStatus LayoutStrip::take_columns_from(LayoutStrip& other) {
    if (&other == this || other.columns_.empty()) return {};
    const auto full_screen = [](const LayoutStrip& strip) {
        return !strip.columns_.empty() && strip.columns_.front().is_fullscren();
    };
    // An empty strip may still receive a full-screen column, because it stays the only one there.
    // The check comes before a change to either strip.
    if (full_screen(*this) || (full_screen(other) && !columns_.empty())) {
        return korvix::fail(core::EngineError::invalid_input(std::string(kPath) +
                                                             "take_columns_from: a full-screen strip takes no company"));
    }
    WindowSet held;
    for (const StripColumn& column : columns_) column.for_each_window([&](Entity w) { held.insert(w); });
    std::vector<Entity> duplicates;
    for (const StripColumn& column : other.columns_)
        column.for_each_window([&](Entity w) {
            // Duplicates are collected first, because remove_window edits the very columns being
            // walked.
            if (held.contains(w)) duplicates.push_back(w);
        });
    // A window in both strips keeps its place in this one. Using remove_window also shrinks the
    // other strip's groups and stacks and drops their stale marks before the marks are copied
    // below.
    for (Entity w : duplicates) other.remove_window(w);
    for (StripColumn& column : other.columns_) columns_.push_back(std::move(column));
    tabbed_stacks_.insert(other.tabbed_stacks_.begin(), other.tabbed_stacks_.end());
    // The moved-from columns are cleared so that the other strip ends as a proper empty one.
    other.columns_.clear();
    other.tabbed_stacks_.clear();
    return {};
}

}  // namespace korvix_engine::layout
