#pragma once
// How a strip is centred on its display: never, only when it overflows the
// display, or always.

#include <cstdint>

namespace korvix_engine::layout {

enum class CenterMode : std::uint8_t { Never, Overflow, Always };

}  // namespace korvix_engine::layout
