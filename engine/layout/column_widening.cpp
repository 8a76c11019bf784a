/*
 * Finds the widest width in a column after a resize was refused and lists the narrower windows
 * that must grow to it.
 */
#include "engine/layout/column_widening.h"

#include <algorithm>
#include <cstdlib>

namespace korvix_engine::layout {

std::vector<WindowSize> widen_column_after_refused_resize(std::span<const WindowSize> column,
                                                          Entity examined, Size requested, Size real) {
    std::vector<WindowSize> resizes;
    // One unit too wide still counts as obeyed: for a request of 300, a real width of 301 returns
    // nothing and 302 goes on.
    if (static_cast<std::int64_t>(real.width) < static_cast<std::int64_t>(requested.width) + 2) return resizes;
    std::int64_t widest = std::llabs(real.width);
    for (const WindowSize& w : column) {
        if (w.window != examined) widest = std::max<std::int64_t>(widest, std::llabs(w.bounds.width));
    }
    for (const WindowSize& w : column) {
        if (w.window == examined || std::llabs(w.bounds.width) >= widest) continue;
        resizes.push_back(WindowSize{w.window, {saturate_i32(widest), w.bounds.height}});
    }
    return resizes;
}

}  // namespace korvix_engine::layout
