// The edits of the strip model: the only way windows enter, move within and
// leave a strip. Each keeps the invariants listed in layout_strip.h.

#include <algorithm>
#include <string>
#include <utility>

#include "engine/layout/layout_strip.h"

namespace korvix_engine::layout {

namespace {

bool list_has(const std::vector<Entity>& list, Entity window) {
    return std::find(list.begin(), list.end(), window) != list.end();
}

void erase_from(std::vector<Entity>& list, Entity window) {
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// First occurrence kept; placeholder ids dropped.
std::vector<Entity> without_duplicates(std::vector<Entity> windows) {
    std::vector<Entity> out;
    out.reserve(windows.size());
    for (Entity w : windows) {
        if (!w.is_placeholder() && !list_has(out, w)) out.push_back(w);
    }
    return out;
}

}  // namespace

void LayoutStrip::insert_column(std::size_t index, StripColumn column) {
    columns.insert(columns.begin() + static_cast<std::ptrdiff_t>(std::min(index, columns.size())),
                   std::move(column));
}

void LayoutStrip::forget_tabbed(const StripColumn& column) {
    column.for_each_window([&](Entity w) { tabbed_stacks.erase(w); });
}

void LayoutStrip::forget_tabbed(const StackEntry& entry) {
    entry.for_each_window([&](Entity w) { tabbed_stacks.erase(w); });
}

void LayoutStrip::append_window(Entity window) {
    if (!contains(window)) columns.push_back(StripColumn::single(window));
}

void LayoutStrip::insert_window_at(std::size_t index, Entity window) {
    insert_column(index, StripColumn::single(window));
}

void LayoutStrip::remove_window(Entity window) {
    auto found = find_column(window);
    if (!found) return;
    const auto at = columns.begin() + static_cast<std::ptrdiff_t>(*found);
    StripColumn& column = *at;
    switch (column.kind()) {
        case ColumnKind::Single:
        case ColumnKind::Fullscren: columns.erase(at); return;
        case ColumnKind::Tabs: {
            auto& tabs = column.tab_windows();
            erase_from(tabs, window);
            if (tabs.size() == 1) {
                column = StripColumn::single(tabs.front());
            } else if (tabs.empty()) {
                columns.erase(at);
            }
            return;
        }
        case ColumnKind::Stack: {
            tabbed_stacks.erase(window);
            auto& entries = column.entries();
            for (StackEntry& entry : entries) {
                if (entry.is_tabs()) erase_from(entry.tab_windows(), window);
            }
            // A group left with one window stays a group inside the stack.
            std::erase_if(entries, [&](const StackEntry& e) {
                return e.is_tabs() ? e.tab_windows().empty() : e.window() == window;
            });
            if (entries.size() == 1) {
                StackEntry last = std::move(entries.front());
                forget_tabbed(last);
                column = StripColumn::from_entry(std::move(last));
            } else if (entries.empty()) {
                columns.erase(at);
            }
            return;
        }
    }
}

void LayoutStrip::move_column(std::size_t from, std::size_t to) {
    if (from >= columns.size()) return;
    StripColumn column = std::move(columns[from]);
    columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(from));
    insert_column(to, std::move(column));
}

// Puts new_window into the target's group: in front of it (a new native tab)
// or at its end (rebuilding a group in its saved order).
void LayoutStrip::add_tab_to_group(Entity target, Entity new_window, bool in_front) {
    StripColumn& column = columns[*find_column(target)];
    auto place = [&](std::vector<Entity>& group) {
        if (list_has(group, new_window)) return;
        group.insert(in_front ? group.begin() : group.end(), new_window);
    };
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
                    entry = StackEntry::tabs(pair());
                }
                return;
            }
            return;
        case ColumnKind::Single:
        case ColumnKind::Fullscren: column = StripColumn::tabs(pair()); return;
    }
}

StripStatus LayoutStrip::add_tab(Entity target, Entity new_window) {
    // Checked before anything moves: a refused call leaves the strip as it was.
    auto index = index_of(target);
    if (!index) return korvix::fail(std::move(index).error());
    if (target == new_window)
        return korvix::fail(core::EngineError::invalid_input(
            "korvix_engine::ecs::layout::LayoutStrip::add_tab: window " + target.to_string() +
            " can not be a tab of itself."));
    remove_window(new_window);
    add_tab_to_group(target, new_window, /*in_front=*/true);
    return {};
}

void LayoutStrip::insert_tabs_at(std::size_t index, std::vector<Entity> windows) {
    windows = without_duplicates(std::move(windows));
    if (windows.empty()) return;
    for (Entity w : windows) remove_window(w);
    if (windows.size() == 1) {
        insert_column(index, StripColumn::single(windows.front()));
    } else {
        insert_column(index, StripColumn::tabs(std::move(windows)));
    }
}

void LayoutStrip::group_as_tabs(std::vector<Entity> windows) {
    windows = without_duplicates(std::move(windows));
    std::size_t index = columns.size();
    for (Entity w : windows) {
        if (auto found = find_column(w)) index = std::min(index, *found);
    }
    insert_tabs_at(index, std::move(windows));
}

StackCheck LayoutStrip::can_stack(Entity window, Side side, std::optional<std::size_t> limit) const {
    auto index = find_column(window);
    if (!index) return StackCheck::NoNeighbour;
    const StripColumn& own = columns[*index];
    if (own.is_fullscren()) return StackCheck::NoNeighbour;
    if (side == Side::Previous && *index == 0) return StackCheck::NoNeighbour;
    const std::size_t other_index = side == Side::Previous ? *index - 1 : *index + 1;
    if (other_index >= columns.size()) return StackCheck::NoNeighbour;
    const StripColumn& other = columns[other_index];
    if (other.is_fullscren()) return StackCheck::NoNeighbour;
    // A tabbed stack takes any number of windows.
    if (other.any_window_in(tabbed_stacks)) return StackCheck::Fits;
    const std::size_t rows = own.row_count() + other.row_count();
    if (limit && rows > *limit) return StackCheck::ColumnFull;
    return StackCheck::Fits;
}

StripStatus LayoutStrip::stack(Entity window, Side side) {
    auto index = index_of(window);
    if (!index) return korvix::fail(std::move(index).error());
    if (side == Side::Next) {
        if (*index + 1 >= columns.size()) return {};
        std::swap(columns[*index], columns[*index + 1]);
    }
    return merge_into_previous(window);
}

StripStatus LayoutStrip::merge_into_previous(Entity window) {
    auto found = index_of(window);
    if (!found) return korvix::fail(std::move(found).error());
    const std::size_t i = *found;
    if (i == 0 || columns[i].is_fullscren() || columns[i - 1].is_fullscren()) return {};

    std::vector<StackEntry> moved = std::move(columns[i]).into_entries();
    columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(i));

    StripColumn& previous = columns[i - 1];
    if (previous.is_stack() && previous.any_window_in(tabbed_stacks)) {
        // Joining windows become tabs of the tabbed stack.
        for (const StackEntry& entry : moved) entry.for_each_window([&](Entity w) { tabbed_stacks.insert(w); });
    }
    std::vector<StackEntry> entries = std::move(previous).into_entries();
    entries.insert(entries.end(), std::make_move_iterator(moved.begin()),
                   std::make_move_iterator(moved.end()));
    previous = StripColumn::stack(std::move(entries));
    return {};
}

StripStatus LayoutStrip::unstack(Entity window) {
    auto found = index_of(window);
    if (!found) return korvix::fail(std::move(found).error());
    const std::size_t i = *found;
    if (!columns[i].is_stack()) return {};
    auto& entries = columns[i].entries();
    auto row = stack_row_of(entries, window);
    if (!row) {
        return korvix::fail(core::EngineError::not_found("Entity " + window.to_string() + " not in stack"));
    }
    StackEntry own = std::move(entries[*row]);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*row));
    forget_tabbed(own);
    StripColumn own_column = StripColumn::from_entry(std::move(own));

    if (entries.empty()) {
        columns[i] = std::move(own_column);
        return {};
    }
    if (entries.size() == 1) {
        forget_tabbed(entries.front());
        columns[i] = StripColumn::from_entry(std::move(entries.front()));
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
    const bool from_stack = column->is_stack();
    if (auto status = unstack(window); !status) return status;
    if (from_stack && side == Side::Previous) {
        const std::size_t now = *find_column(window);
        if (now > 0) std::swap(columns[now - 1], columns[now]);
    }
    return {};
}

std::optional<bool> LayoutStrip::toggle_tabbed_stack(Entity window) {
    auto index = find_column(window);
    if (!index) return std::nullopt;
    const StripColumn& column = columns[*index];
    if (!column.is_stack() || column.entries().size() < 2) return std::nullopt;
    if (column.any_window_in(tabbed_stacks)) {
        forget_tabbed(column);
        return false;
    }
    column.for_each_window([&](Entity w) { tabbed_stacks.insert(w); });
    return true;
}

// The group keeps the list's order, so a group saved as [a, b, c] comes back
// as [a, b, c] and a save and restore cycle does not reorder tabs.
std::optional<Entity> LayoutStrip::append_tab_group(const std::vector<Entity>& windows) {
    if (windows.empty()) return std::nullopt;
    const Entity first = windows.front();
    append_window(first);
    for (std::size_t i = 1; i < windows.size(); ++i) {
        const Entity w = windows[i];
        if (w == first) continue;  // a window cannot be a tab of itself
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
            case ColumnKind::Fullscren: append_window(description.window()); break;
            case ColumnKind::Stack: {
                bool started = false;
                for (const StackEntry& entry : description.entries()) {
                    std::optional<Entity> anchor;
                    if (entry.is_tabs()) {
                        anchor = append_tab_group(entry.tab_windows());
                    } else {
                        append_window(entry.window());
                        anchor = entry.window();
                    }
                    if (!anchor) continue;
                    if (started) (void)merge_into_previous(*anchor);
                    started = true;
                }
                break;
            }
        }
    }
}

}  // namespace korvix_engine::layout
