#pragma once
// The word-valued settings of the configuration document and the words they
// are written with ("strip", "horizontal", "overflow", "ctrlCmd").

#include <cstdint>
#include <string_view>

namespace korvix_engine::core {

enum class LayoutMode : std::uint8_t { Strip, Grid, Columns };
enum class LayoutAxis : std::uint8_t { Horizontal, Vertical };
enum class CenterMode : std::uint8_t { Never, Overflow, Always };
enum class DragModifier : std::uint8_t { Off, CtrlCmd, AltCmd, CtrlAlt };

// The word written for each value (case as shown above). "scroll" is read as
// LayoutMode::Strip but never written.
std::string_view word(LayoutMode mode);
std::string_view word(LayoutAxis axis);
std::string_view word(CenterMode mode);
std::string_view word(DragModifier modifier);

}  // namespace korvix_engine::core
