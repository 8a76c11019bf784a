#pragma once
// How much of the plane two rectangles share.

#include <algorithm>
#include <cstdint>

#include "engine/core/geometry.h"

namespace korvix_engine::core {

// The area two rectangles share; 0 when they do not meet.
constexpr std::int64_t shared_area(const Rect& a, const Rect& b) {
    const std::int64_t w = std::int64_t(std::min(a.max.x, b.max.x)) - std::max(a.min.x, b.min.x);
    const std::int64_t h = std::int64_t(std::min(a.max.y, b.max.y)) - std::max(a.min.y, b.min.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace korvix_engine::core
