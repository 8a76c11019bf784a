#pragma once
// How far a window reaches along a strip's axis (x + width, or y + height), and the
// farthest of a set of windows, for centring a whole strip. Taken over plain values
// so the model code passes its position and size components; a window without them
// is none. Sums are taken wide and saturated.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>

#include "base/saturate.h"
#include "engine/core/config_enums.h"

namespace korvix_engine::core {

struct WindowGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

constexpr std::int32_t window_far_edge(LayoutAxis axis, const WindowGeometry& window) {
    const std::int64_t edge = axis == LayoutAxis::Vertical
                                  ? std::int64_t{window.y} + window.height
                                  : std::int64_t{window.x} + window.width;
    return korvix::saturate_i32(edge);
}

constexpr std::optional<std::int32_t> window_far_edge(LayoutAxis axis,
                                                      const std::optional<WindowGeometry>& window) {
    if (!window) return std::nullopt;
    return window_far_edge(axis, *window);
}

// The greatest far edge among the windows that have one; none when none has.
// `windows` yields std::optional<WindowGeometry>.
template <std::ranges::input_range Windows>
constexpr std::optional<std::int32_t> max_window_far_edge(LayoutAxis axis, Windows&& windows) {
    std::optional<std::int32_t> farthest;
    for (const std::optional<WindowGeometry>& window : windows) {
        if (const auto edge = window_far_edge(axis, window)) {
            farthest = farthest ? std::max(*farthest, *edge) : *edge;
        }
    }
    return farthest;
}

}  // namespace korvix_engine::core
