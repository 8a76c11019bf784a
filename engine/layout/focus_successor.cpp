/*
 * Picks a window or a place by comparing the centres of column heads along the horizontal axis.
 * focus_successor tries the tabbed stack first, then stops for other tabbed windows, and only then
 * measures the heads; insertion_by_centre scans the heads for a place. Both get edges through the
 * caller's lookup and leave the strip unchanged.
 */
#include "engine/layout/focus_successor.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace korvix_engine::layout {

namespace {

// The candidate inside a tabbed stack, or none to go on with the columns.
std::optional<Entity> tabbed_stack_successor(const LayoutStrip& strip, Entity removed) {
    if (!strip.tabbed_stacks().contains(removed)) return std::nullopt;
    auto index = strip.index_of(removed);
    if (!index) return std::nullopt;
    const StripColumn& column = strip.columns()[*index];
    if (!column.is_stack()) return std::nullopt;
    const auto& entries = column.entries();
    const auto row = stack_row_of(entries, removed);
    const auto other = row ? other_stack_row(*row, entries.size()) : std::nullopt;
    if (!other) return std::nullopt;
    return entries[*other].first_window();
}

}  // namespace

std::int32_t centre_between(std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>((std::int64_t{low} + high) / 2);
}

std::optional<Entity> focus_successor(const LayoutStrip& strip, Entity removed, std::int32_t reference_x,
                                      HeadEdgesLookup edges_of) {
    if (auto in_stack = tabbed_stack_successor(strip, removed)) return in_stack;
    if (strip.is_tabbed(removed)) return std::nullopt;
    std::optional<Entity> nearest;
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    std::optional<Entity> first_other;
    for (Entity head : strip.column_heads()) {
        if (head == removed) continue;
        // Recorded before the lookup, so a strip whose heads have no known edges still yields a
        // window.
        if (!first_other) first_other = head;
        auto edges = edges_of(head);
        if (!edges) continue;
        const std::int64_t distance = std::llabs(std::int64_t{centre_between(edges->first, edges->second)} - reference_x);
        // Strict, so the earlier head keeps a tie: with reference 500, heads spanning 0 to 400 and
        // 600 to 1000 are both 300 away and the first wins.
        if (distance < best) {
            best = distance;
            nearest = head;
        }
    }
    return nearest ? nearest : first_other;
}

std::size_t insertion_by_centre(const LayoutStrip& strip, std::int32_t centre, HeadEdgesLookup edges_of) {
    const std::vector<Entity> heads = strip.column_heads();
    for (std::size_t i = 0; i < heads.size(); ++i) {
        auto edges = edges_of(heads[i]);
        // Heads without edges are passed over, and an equal centre does not stop the scan, so the
        // new column lands after that head.
        if (edges && centre_between(edges->first, edges->second) > centre) return i;
    }
    return strip.columns().size();
}

}  // namespace korvix_engine::layout
