#pragma once
// The small value types of the layout configuration: five enumerations written
// as words, and the layout chosen for one display or workspace. Limits on
// their values belong to the configuration's validation, not to the types.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/core/coding/decoding.h"
#include "app/core/coding/enum_words.h"
#include "base/json/value.h"

namespace korvix_app::settings {

// The direction in which a strip of columns runs.
enum class LayoutAxis : std::uint8_t { horizontal, vertical };
// How windows are arranged on a display or workspace.
enum class LayoutMode : std::uint8_t { strip, grid, columns };
// When the focused window is held in the middle (overflow: only when the strip
// is wider than the display).
enum class CenterMode : std::uint8_t { never, overflow, always };
// The modifiers that let the user drag a window by any point; its words are
// also the engine configuration's values for the setting.
enum class DragModifier : std::uint8_t { off, controlCommand, optionCommand, controlOption };
// When the minimap overlay is shown.
enum class MinimapMode : std::uint8_t { always, navigating, off };

// The modifier glyphs as one text ("⌃⌘"); empty for off.
std::string_view keycaps(DragModifier modifier);
// The English names of the keys ("Control", "Command"); localisation keys.
std::span<const std::string_view> keyNames(DragModifier modifier);

// The layout of one display or one workspace.
struct LayoutPolicy {
    LayoutMode mode = LayoutMode::strip;
    std::int64_t slots = 0;  // 1...4 is enforced by validation

    friend bool operator==(const LayoutPolicy&, const LayoutPolicy&) = default;

    // {"mode": word, "slots": integer}; both keys required, others ignored.
    static coding::Decoded<LayoutPolicy> decode(const coding::json::Node& node);
    korvix::json::Value encode() const;
};

}  // namespace korvix_app::settings

namespace korvix_app::coding {

template <>
struct EnumWords<settings::LayoutAxis> {
    static constexpr std::array<std::string_view, 2> words = {"horizontal", "vertical"};
};
template <>
struct EnumWords<settings::LayoutMode> {
    static constexpr std::array<std::string_view, 3> words = {"strip", "grid", "columns"};
};
template <>
struct EnumWords<settings::CenterMode> {
    static constexpr std::array<std::string_view, 3> words = {"never", "overflow", "always"};
};
template <>
struct EnumWords<settings::DragModifier> {
    static constexpr std::array<std::string_view, 4> words = {"off", "ctrlCmd", "altCmd", "ctrlAlt"};
};
template <>
struct EnumWords<settings::MinimapMode> {
    static constexpr std::array<std::string_view, 3> words = {"always", "navigating", "off"};
};

}  // namespace korvix_app::coding
