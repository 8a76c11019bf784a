#pragma once
// The shares of the display a resize may give a window or a column, as ratios
// of the display's usable extent: a column narrower than the smallest could no
// longer be read or grabbed.

namespace korvix_engine::core {

inline constexpr double kMinimumSizeRatio = 0.1;
inline constexpr double kMaximumSizeRatio = 2.0;

}  // namespace korvix_engine::core
