#include "engine/layout/vertical_layout.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "engine/layout/strip_geometry.h"
#include "engine/layout/strip_positioning.h"

namespace korvix_engine::layout {

namespace {

struct Extents {
    std::int32_t along = 0;  // down the strip
    std::int32_t cross = 0;  // across it
};

}  // namespace

VerticalLayoutResult vertical_strip_layout(const VerticalLayoutInput& in, VerticalWindowLookup window) {
    const LayoutStrip& strip = *in.strip;
    const Rect& u = in.usable;
    const std::int32_t height = height_of(u);
    const std::int32_t usable_width = width_of(u);
    const std::int32_t half = std::max(height / 2, kMinStackRow);
    VerticalLayoutResult out;

    // The size table: every window that still exists.
    std::unordered_map<Entity, Extents> table;
    for (const StripColumn& column : strip.columns()) {
        column.for_each_window([&](Entity w) {
            auto info = window(w);
            if (!info) return;
            if (!info->preferred) {
                PreferredExtents added{info->bounds ? std::optional(info->bounds->width) : std::nullopt, half};
                out.added_preferred.emplace_back(w, added);
                info->preferred = added;
            }
            const std::int32_t wish = info->preferred->height.value_or(height / 2);
            // No taller than the display: a Mac cuts a window's height there,
            // and the strip would scroll to show a bottom edge it never gets.
            const std::int32_t along =
                std::max(info->height_floor, std::clamp(wish, kMinStackRow, std::max(height, kMinStackRow)));
            const std::int32_t cross = info->bounds ? saturate_i32(std::llabs(info->bounds->width)) : 0;
            table.emplace(w, Extents{along, cross});
        });
    }

    // Rows down the strip, windows of a stack side by side within a row.
    std::vector<Placement> rects;
    std::int64_t row_start = 0;
    for (const StripColumn& column : strip.columns()) {
        std::int32_t thickness = 0;
        std::optional<std::int32_t> first_along;
        column.for_each_window([&](Entity w) {
            auto it = table.find(w);
            if (it == table.end()) return;
            thickness = std::max(thickness, it->second.along);
            if (!first_along) first_along = it->second.along;
        });
        if (!first_along) continue;

        const bool tabbed = strip.is_tabbed_stack(column);
        std::vector<std::span<const Entity>> entries;
        if (column.is_stack()) {
            for (const StackEntry& e : column.entries()) {
                auto span = e.window_span();
                if (!span.empty() && table.contains(span.front())) entries.push_back(span);
            }
        } else if (auto span = column.window_span(); !span.empty() && table.contains(span.front())) {
            entries.push_back(span);
        }

        std::vector<std::int32_t> widths;
        if (tabbed) {
            widths.assign(entries.size(), usable_width);
        } else {
            std::vector<std::int32_t> current;
            for (auto span : entries) current.push_back(table.at(span.front()).cross);
            auto fit = fit_window_sizes(current, usable_width);
            widths = fit ? std::move(*fit) : even_split(entries.size(), usable_width);
        }

        const std::int32_t top = saturate_i32(row_start);
        const std::int32_t bottom = add_sat(row_start, *first_along);
        std::int64_t cross = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::int32_t left = saturate_i32(cross);
            const std::int32_t right = add_sat(cross, widths[i]);
            for (Entity w : entries[i]) {
                if (table.contains(w)) rects.push_back(Placement{w, left, top, right, bottom});
            }
            if (!tabbed) cross += widths[i];
        }
        row_start += thickness;
    }
    for (Placement& p : rects) {
        if (strip.tabbed_stacks().contains(p.window)) {
            p.top = saturate_i32(std::min<std::int64_t>(static_cast<std::int64_t>(p.bottom) - 1,
                                                        static_cast<std::int64_t>(p.top) + kTabInset));
        }
    }

    // Keep the focused window in view when focus or membership changed.
    out.state = VerticalLayoutState{strip.all_windows(), in.focused};
    std::int64_t offset = in.offset;
    const bool unchanged = in.previous && *in.previous == out.state;
    if (in.focused && !unchanged) {
        auto focused = std::find_if(rects.begin(), rects.end(),
                                    [&](const Placement& p) { return p.window == *in.focused; });
        if (focused != rects.end()) {
            if (offset + focused->top < u.min.y) {
                offset = static_cast<std::int64_t>(u.min.y) - focused->top;
            } else if (offset + focused->bottom > u.max.y) {
                offset = static_cast<std::int64_t>(u.max.y) - focused->bottom;
            }
        }
    }
    out.offset = saturate_i32(offset);

    // A row not shown, or scrolled past the display's bottom, waits at its
    // bottom edge with 10 points in sight. So does one scrolled above the top:
    // a Mac keeps every window's top below the menu bar, so a row there would
    // come down over the rows in view.
    const std::int64_t parked_top = static_cast<std::int64_t>(u.max.y) - kBottomGuard;
    const ParkingRoom room{in.display, u, in.other_displays, kBottomGuard};
    for (const Placement& p : rects) {
        const std::int64_t placed = out.offset + static_cast<std::int64_t>(p.top);
        const bool parked = !in.shown || placed < u.min.y || placed >= u.max.y;
        Point position{add_sat(u.min.x, p.left), saturate_i32(parked ? parked_top : placed)};
        if (parked) position = parking_place(position, p.bounds(), room);
        out.frames.push_back(VerticalFrame{p.window, p.layout_position(), p.bounds(), position});
    }
    return out;
}

}  // namespace korvix_engine::layout
