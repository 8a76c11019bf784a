#pragma once
// Four ready-made sets of bindings: the defaults, vim keys only, arrow keys
// only, and one that keeps clear of the VoiceOver modifier keys.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/core/coding/enum_words.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::catalog {

// The word of a preset is its case name, which is also its id.
enum class ShortcutPreset : std::uint8_t { vimAndArrows, vim, arrows, voiceOverSafe };

// English; views pass it through the localiser.
std::string_view title(ShortcutPreset preset);
std::vector<settings::ShortcutBinding> bindings(ShortcutPreset preset);

}  // namespace korvix_app::catalog

namespace korvix_app::coding {
template <>
struct EnumWords<catalog::ShortcutPreset> {
    static constexpr std::array<std::string_view, 4> words = {"vimAndArrows", "vim", "arrows", "voiceOverSafe"};
};
}  // namespace korvix_app::coding
