#pragma once
// Narrowing a wide integer to 32 bits by saturation: coordinates are summed in
// 64 bits and clamped back, so a far-scrolled strip or an extreme size pins at
// the limit instead of wrapping to the other side of the screen.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace korvix {

constexpr std::int32_t saturate_i32(std::int64_t value) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

}  // namespace korvix
