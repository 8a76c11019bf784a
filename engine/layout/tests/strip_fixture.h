/*
 * Turns small window numbers into windows, columns and strips, and turns a finished strip back
 * into text or into the first rule it breaks. A test nests the entry and column builders, passes
 * the columns to strip_of, edits the strip, and compares describe's text with a literal. strip_of
 * loads its columns through replace_columns, so a fixture passes the same checks as a production
 * call. Nothing is shared between calls: each strip is built fresh.
 */
#pragma once
// Small builders for strips in tests, and the invariant check every strip
// operation must keep.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/layout/layout_strip.h"

namespace korvix_engine::layout::testing {

// The second field is fixed at 0, so two calls with the same number give equal windows, and tests
// can name a window by its index alone.
inline Entity win(std::uint32_t index) { return Entity{index, 0}; }

inline StripColumn single(std::uint32_t w) { return StripColumn::single(win(w)); }
inline StripColumn tabs(std::vector<std::uint32_t> ws) {
    std::vector<Entity> out;
    for (auto w : ws) out.push_back(win(w));
    return StripColumn::tabs(out);
}
inline StackEntry entry(std::uint32_t w) { return StackEntry::single(win(w)); }
inline StackEntry tab_entry(std::vector<std::uint32_t> ws) {
    std::vector<Entity> out;
    for (auto w : ws) out.push_back(win(w));
    return StackEntry::tabs(out);
}
inline StripColumn stack(std::vector<StackEntry> entries) { return StripColumn::stack(std::move(entries)); }

// A strip of the columns, with the windows of tabbed stacks.
inline LayoutStrip strip_of(std::vector<StripColumn> columns, std::vector<std::uint32_t> tabbed = {}) {
    LayoutStrip strip = LayoutStrip::for_space(7);
    WindowSet tabbed_windows;
    for (auto w : tabbed) tabbed_windows.insert(win(w));
    // A refused build is reported with EXPECT because ASSERT needs a void function. The strip is
    // still returned, so later checks in that test may fail as a consequence.
    const StripStatus built = strip.replace_columns(std::move(columns), std::move(tabbed_windows));
    EXPECT_TRUE(built.ok()) << built.error().message();
    return strip;
}

inline std::vector<std::uint32_t> ids(const std::vector<Entity>& ws) {
    std::vector<std::uint32_t> out;
    for (Entity w : ws) out.push_back(w.index);
    return out;
}

// A compact picture of a strip: "1 | [2 3] | {4, [5 6]}" for a Single, a Tabs
// column and a Stack whose second row is a tab group; "F1" for Fullscren.
inline std::string describe(const LayoutStrip& strip) {
    std::string out;
    auto group = [](const std::vector<Entity>& ws) {
        std::string s = "[";
        for (std::size_t i = 0; i < ws.size(); ++i) s += (i ? " " : "") + std::to_string(ws[i].index);
        return s + "]";
    };
    for (std::size_t c = 0; c < strip.columns().size(); ++c) {
        const StripColumn& col = strip.columns()[c];
        if (c) out += " | ";
        switch (col.kind()) {
            case ColumnKind::Single: out += std::to_string(col.window().index); break;
            case ColumnKind::Fullscren: out += "F" + std::to_string(col.window().index); break;
            case ColumnKind::Tabs: out += group(col.tab_windows()); break;
            case ColumnKind::Stack: {
                out += "{";
                for (std::size_t e = 0; e < col.entries().size(); ++e) {
                    const StackEntry& en = col.entries()[e];
                    if (e) out += ", ";
                    // A tab group keeps its brackets even with one window, so "[5]" and "5" tell a
                    // group of one from a plain row.
                    out += en.is_tabs() ? group(en.tab_windows()) : std::to_string(en.window().index);
                }
                out += "}";
                break;
            }
        }
    }
    return out;
}

// The broken invariant, or none.
inline std::optional<std::string> broken_invariant(const LayoutStrip& strip) {
    std::unordered_set<Entity> seen;
    for (Entity w : strip.all_windows()) {
        // insert reports false when the window is already in the set, which catches a repeat
        // within one column as well as across columns.
        if (!seen.insert(w).second) return "window " + w.to_string() + " occurs twice";
    }
    for (const StripColumn& column : strip.columns()) {
        if (column.is_stack()) {
            if (column.entries().size() < 2) return std::string("a stack with fewer than two rows");
            for (const StackEntry& e : column.entries()) {
                if (e.is_tabs() && e.tab_windows().empty()) return std::string("an empty tab group in a stack");
            }
        }
        // One window is allowed: a group whose stack dissolved around it.
        if (column.is_tabs() && column.tab_windows().empty()) return std::string("an empty Tabs column");
        if (column.is_fullscren() && strip.columns().size() != 1) return std::string("a Fullscren column among others");
    }
    for (Entity w : strip.tabbed_stacks()) {
        auto index = strip.index_of(w);
        // The empty index is tested first, since a marked window missing from the strip has no
        // column to look up.
        if (!index || !strip.columns()[*index].is_stack()) {
            return "tabbed window " + w.to_string() + " is not in a stack";
        }
    }
    return std::nullopt;
}

}  // namespace korvix_engine::layout::testing
