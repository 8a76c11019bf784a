/*
 * Chooses where a window stands when it leaves a strip to float. frame_out_of_strip runs the whole
 * path: a frame already inside the usable area comes back untouched, even on a taken origin; other
 * frames are first shrunk and clamped, then stepped away from taken origins. Fitting comes first
 * because it moves the origin that is then compared.
 */
#include "engine/layout/floating_frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace korvix_engine::layout {

Rect fit_floating_frame(Rect frame, Rect usable) {
    // The size is cut before the position, because the far limit for the origin depends on the
    // fitted size. With usable 0 to 1000, origin 900 and size 1000, the size becomes 800, the far
    // limit 200 and the origin 200.
    auto fit_axis = [](std::int32_t origin, std::int32_t size, std::int32_t low, std::int32_t high) {
        const std::int64_t extent = std::int64_t{high} - low;
        const std::int64_t limit = std::max<std::int64_t>(0, 4 * extent / 5);
        const std::int32_t fitted = static_cast<std::int32_t>(std::min<std::int64_t>(size, limit));
        const std::int32_t far = sub_sat(high, fitted);
        return std::pair{std::max(low, std::min(origin, far)), fitted};
    };
    const auto [x, width] = fit_axis(frame.min.x, width_of(frame), usable.min.x, usable.max.x);
    const auto [y, height] = fit_axis(frame.min.y, height_of(frame), usable.min.y, usable.max.y);
    constexpr std::array<std::pair<int, int>, 8> shifts = {
        {{32, 32}, {32, -32}, {-32, 32}, {-32, -32}, {32, 0}, {-32, 0}, {0, 32}, {0, -32}}};
    for (const auto& [dx, dy] : shifts) {
        // 64-bit sums keep coordinates near the 32-bit limits from wrapping before they are
        // compared with usable.
        const std::int64_t left = std::int64_t{x} + dx, top = std::int64_t{y} + dy;
        if (left >= usable.min.x && top >= usable.min.y && left + width <= usable.max.x && top + height <= usable.max.y)
            return {{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)},
                    {static_cast<std::int32_t>(left + width), static_cast<std::int32_t>(top + height)}};
    }
    return {{x, y}, {add_sat(x, width), add_sat(y, height)}};
}

Rect cascade_floating_frame(Rect frame, std::span<const Point> taken, Rect usable) {
    auto is_taken = [&](Point origin) { return std::find(taken.begin(), taken.end(), origin) != taken.end(); };
    auto moved = [&](const Rect& from, int dx, int dy) -> std::optional<Rect> {
        const std::int64_t left = std::int64_t{from.min.x} + dx, top = std::int64_t{from.min.y} + dy;
        const std::int64_t right = left + width_of(from), bottom = top + height_of(from);
        if (left < usable.min.x || top < usable.min.y || right > usable.max.x || bottom > usable.max.y)
            return std::nullopt;
        return Rect{{std::int32_t(left), std::int32_t(top)}, {std::int32_t(right), std::int32_t(bottom)}};
    };
    if (!is_taken(frame.min)) return frame;
    // Down the first diagonal that has room, one step further per taken place.
    constexpr std::array<std::pair<int, int>, 4> diagonals = {{{32, 32}, {-32, 32}, {32, -32}, {-32, -32}}};
    for (const auto& [dx, dy] : diagonals) {
        // The frame's own origin is one of the taken points, so n distinct steps face at most n -
        // 1 others and cannot all be blocked. From (100, 100) with (132, 132) also taken, step 2
        // gives (164, 164).
        for (std::size_t step = 1; step <= taken.size(); ++step) {
            const auto next = moved(frame, dx * int(step), dy * int(step));
            if (!next) break;
            if (!is_taken(next->min)) return *next;
        }
    }
    return frame;
}

Rect frame_out_of_strip(Rect frame, Rect usable, std::span<const Point> taken) {
    const bool inside = frame.min.x >= usable.min.x && frame.min.y >= usable.min.y && frame.max.x <= usable.max.x &&
                        frame.max.y <= usable.max.y;
    if (inside) return frame;
    return cascade_floating_frame(fit_floating_frame(frame, usable), taken, usable);
}

}  // namespace korvix_engine::layout
