/*
 * Computes window rectangles for a horizontal strip. relative_positions walks the columns from
 * left to right, measures how far each one advances and hands its left edge to column_positions,
 * which appends the rectangles of its rows. Row heights come from fit_window_sizes, with
 * even_split as the fallback when no fit is found. Running sums are kept in 64 bits and narrowed
 * through the saturating helpers. The tab bar inset is applied last, to the finished rectangles.
 */
#include "engine/layout/strip_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace korvix_engine::layout {

std::optional<std::vector<std::int32_t>> fit_window_sizes(std::span<const std::int32_t> sizes,
                                                          std::int32_t total) {
    // Sizes 500, 500, 500 in 1000 fail for k = 3, because the third row finds nothing left. For k
    // = 2 the first row keeps 500, and the other two share the rest at 500 / 2 = 250 each.
    const std::size_t n = sizes.size();
    if (n == 0) return std::vector<std::int32_t>{};
    std::vector<std::int32_t> result;
    result.reserve(n);
    // k: how many rows from the top keep their height; the k-th takes the rest.
    for (std::size_t k = n; k >= 1; --k) {
        result.clear();
        std::int64_t remaining = total;
        bool placed = true;
        for (std::size_t i = 0; i < k; ++i) {
            const std::int64_t s = sizes[i];
            if (s < remaining) {
                // The last of the k rows takes the whole remainder, so with k = n sizes 300 and
                // 400 in 1000 become 300 and 700.
                result.push_back(saturate_i32(i + 1 == k ? remaining : s));
                remaining -= s;
            } else if (remaining < static_cast<std::int64_t>(n - i) * kMinStackRow) {
                placed = false;
                break;
            } else {
                // This row wants all that is left or more, and the remainder still allows
                // kMinStackRow for it and each row below. A further row in the same attempt would
                // find 0 left and fail.
                result.push_back(saturate_i32(remaining));
                remaining = 0;
            }
        }
        if (!placed) continue;
        if (k == n) return result;
        // The rows below the k-1 kept ones share what is left evenly.
        result.pop_back();
        std::int64_t used = 0;
        for (std::int32_t h : result) used += h;
        const std::int64_t share = (static_cast<std::int64_t>(total) - used) /
                                   static_cast<std::int64_t>(n - k + 1);
        // Too small a share ends the search, and column_positions then falls back to even_split.
        if (share < kMinStackRow) return std::nullopt;
        result.insert(result.end(), n - k + 1, saturate_i32(share));
        return result;
    }
    return std::nullopt;
}

std::vector<std::int32_t> even_split(std::size_t count, std::int32_t total) {
    if (count == 0) return {};
    const auto d = static_cast<std::int64_t>(count);
    const std::int64_t share = total / d;
    std::vector<std::int32_t> result(count, saturate_i32(share));
    // The last share absorbs the division's remainder: 1000 over 3 gives 333, 333 and 334.
    result.back() = saturate_i32(total - share * (d - 1));
    return result;
}

void column_positions(const LayoutStrip& strip, const StripColumn& column, std::int32_t left,
                      std::int32_t column_height, SizeLookup size_of, std::vector<Placement>& out) {
    const bool tabbed = strip.is_tabbed_stack(column);

    // Rows whose first window still exists, with that window's size.
    struct Row {
        std::span<const Entity> windows;
        Size size;
    };
    std::vector<Row> rows;
    auto add_row = [&](std::span<const Entity> windows) {
        if (windows.empty()) return;
        if (auto size = size_of(windows.front())) rows.push_back(Row{windows, *size});
    };
    if (column.is_stack()) {
        rows.reserve(column.entries().size());
        for (const StackEntry& entry : column.entries()) add_row(entry.window_span());
    } else {
        add_row(column.window_span());
    }
    if (rows.empty()) return;

    std::vector<std::int32_t> heights;
    if (tabbed) {
        heights.assign(rows.size(), column_height);
    } else if (rows.size() == 1) {
        heights.assign(1, column_height);  // one row always fills the column
    } else {
        std::vector<std::int32_t> current;
        current.reserve(rows.size());
        for (const Row& row : rows) current.push_back(saturate_i32(std::llabs(row.size.height)));
        auto fit = fit_window_sizes(current, column_height);
        heights = fit ? std::move(*fit) : even_split(rows.size(), column_height);
    }

    // Stacked windows share the first window's width.
    const std::int32_t width = saturate_i32(std::llabs(rows.front().size.width));
    const std::int32_t right = add_sat(left, width);
    std::int64_t top = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t row_top = saturate_i32(top);
        const std::int32_t row_bottom = add_sat(top, heights[i]);
        const auto& windows = rows[i].windows;
        for (std::size_t t = 0; t < windows.size(); ++t) {
            // The first window was looked up already; later tabs may have vanished.
            if (t > 0 && !size_of(windows[t])) continue;
            out.push_back(Placement{windows[t], left, row_top, right, row_bottom});
        }
        // Tabbed rows all keep top 0 and the full column height, so they lie on top of each other;
        // otherwise each row starts where the one above ends.
        if (!tabbed) top += heights[i];
    }
}

std::vector<Placement> relative_positions(const LayoutStrip& strip, std::int32_t column_height,
                                          bool tab_inset, SizeLookup size_of) {
    std::vector<Placement> out;
    out.reserve(strip.columns().size());
    std::int64_t x = 0;
    for (const StripColumn& column : strip.columns()) {
        // Only windows that still exist are placed and count for the advance.
        std::int64_t advance = 0;
        column.for_each_window([&](Entity w) {
            // The widest existing window sets the advance. A column with none adds 0, so the next
            // column starts at the same x.
            if (auto size = size_of(w)) advance = std::max<std::int64_t>(advance, std::llabs(size->width));
        });
        column_positions(strip, column, saturate_i32(x), column_height, size_of, out);
        x += advance;
    }
    if (tab_inset && !strip.tabbed_stacks().empty()) {
        for (Placement& p : out) {
            if (strip.tabbed_stacks().contains(p.window)) {
                // The cap at bottom - 1 leaves a height of at least 1: a window from 0 to 800 gets
                // top 28, one from 0 to 20 gets top 19.
                p.top = static_cast<std::int32_t>(
                    std::min<std::int64_t>(static_cast<std::int64_t>(p.bottom) - 1,
                                           static_cast<std::int64_t>(p.top) + kTabInset));
            }
        }
    }
    return out;
}

}  // namespace korvix_engine::layout
