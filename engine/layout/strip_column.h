#pragma once
// One column of a strip and one row of a stacked column. The variant order is
// the tag order of the saved forms: Single, Stack, Tabs, Fullscren.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "ecs/entity.h"

namespace korvix_engine::layout {

using ::ecs::Entity;
using WindowSet = std::unordered_set<Entity>;

// A row of a Stack column: one window, or a tab group.
class StackEntry {
public:
    static StackEntry single(Entity window) { return StackEntry(Data(std::in_place_index<0>, window)); }
    static StackEntry tabs(std::vector<Entity> windows) {
        return StackEntry(Data(std::in_place_index<1>, std::move(windows)));
    }

    bool is_tabs() const { return data_.index() == 1; }
    // The window of a Single entry.
    Entity window() const { return std::get<0>(data_); }
    const std::vector<Entity>& tab_windows() const { return std::get<1>(data_); }
    std::vector<Entity>& tab_windows() { return std::get<1>(data_); }

    // The entry's window, or the first of its tab group; none for an empty group.
    std::optional<Entity> first_window() const;
    bool holds(Entity window) const;
    // The entry's windows: its one window, or its tab group.
    std::span<const Entity> window_span() const {
        if (is_tabs()) return tab_windows();
        return {&std::get<0>(data_), 1};
    }

    template <class F>
    void for_each_window(F&& f) const {
        if (is_tabs()) {
            for (Entity w : tab_windows()) f(w);
        } else {
            f(window());
        }
    }

    friend bool operator==(const StackEntry&, const StackEntry&) = default;

private:
    using Data = std::variant<Entity, std::vector<Entity>>;
    explicit StackEntry(Data data) : data_(std::move(data)) {}
    Data data_;
};

enum class ColumnKind : std::uint8_t { Single = 0, Stack = 1, Tabs = 2, Fullscren = 3 };

class StripColumn {
public:
    static StripColumn single(Entity window) { return StripColumn(Data(std::in_place_index<0>, window)); }
    static StripColumn stack(std::vector<StackEntry> entries) {
        return StripColumn(Data(std::in_place_index<1>, std::move(entries)));
    }
    static StripColumn tabs(std::vector<Entity> windows) {
        return StripColumn(Data(std::in_place_index<2>, std::move(windows)));
    }
    static StripColumn fullscren(Entity window) {
        return StripColumn(Data(std::in_place_index<3>, window));
    }
    // None for no entries; one entry becomes its own Single or Tabs column.
    static std::optional<StripColumn> from_stack_entries(std::vector<StackEntry> entries);
    // A stack entry as a column of its own: Single to Single, Tabs to Tabs.
    static StripColumn from_entry(StackEntry entry);

    ColumnKind kind() const { return static_cast<ColumnKind>(data_.index()); }
    bool is_stack() const { return kind() == ColumnKind::Stack; }
    bool is_tabs() const { return kind() == ColumnKind::Tabs; }
    bool is_fullscren() const { return kind() == ColumnKind::Fullscren; }

    // The window of a Single or Fullscren column.
    Entity window() const {
        return kind() == ColumnKind::Single ? std::get<0>(data_).window : std::get<3>(data_).window;
    }
    const std::vector<StackEntry>& entries() const { return std::get<1>(data_); }
    std::vector<StackEntry>& entries() { return std::get<1>(data_); }
    const std::vector<Entity>& tab_windows() const { return std::get<2>(data_); }
    std::vector<Entity>& tab_windows() { return std::get<2>(data_); }

    std::optional<Entity> head() const;
    // A Stack has one row per entry; every other column has one row.
    std::size_t row_count() const { return is_stack() ? entries().size() : 1; }
    // The row that holds the window: its entry in a Stack, 0 elsewhere.
    std::optional<std::size_t> row_of(Entity window) const;
    bool holds(Entity window) const { return row_of(window).has_value(); }
    // The column as stack entries: Single and Fullscren give one Single entry,
    // Tabs one Tabs entry, a Stack its entries.
    std::vector<StackEntry> into_entries() &&;
    bool any_window_in(const WindowSet& set) const;

    template <class F>
    void for_each_window(F&& f) const {
        switch (kind()) {
            case ColumnKind::Single:
            case ColumnKind::Fullscren: f(window()); break;
            case ColumnKind::Tabs:
                for (Entity w : tab_windows()) f(w);
                break;
            case ColumnKind::Stack:
                for (const StackEntry& e : entries()) e.for_each_window(f);
                break;
        }
    }
    std::vector<Entity> windows() const;
    // The windows of a column that is not a Stack: its one window or its tabs.
    std::span<const Entity> window_span() const {
        if (is_tabs()) return tab_windows();
        if (kind() == ColumnKind::Single) return {&std::get<0>(data_).window, 1};
        return {&std::get<3>(data_).window, 1};
    }

    friend bool operator==(const StripColumn&, const StripColumn&) = default;

private:
    struct OneWindow {
        Entity window;
        friend bool operator==(const OneWindow&, const OneWindow&) = default;
    };
    struct FullscreenWindow {
        Entity window;
        friend bool operator==(const FullscreenWindow&, const FullscreenWindow&) = default;
    };
    using Data = std::variant<OneWindow, std::vector<StackEntry>, std::vector<Entity>, FullscreenWindow>;
    explicit StripColumn(Data data) : data_(std::move(data)) {}
    Data data_;
};

// Row (entry index) of the window within a stack's entries.
std::optional<std::size_t> stack_row_of(std::span<const StackEntry> entries, Entity window);
// The row that shares a stack row's space: the one below, or above for the
// bottom row. None for a row outside a stack of `count` or a stack of one.
std::optional<std::size_t> other_stack_row(std::size_t row, std::size_t count);
// Row and a copy of the entry that holds the window.
std::optional<std::pair<std::size_t, StackEntry>> stack_entry_of(std::span<const StackEntry> entries,
                                                                 Entity window);

}  // namespace korvix_engine::layout
