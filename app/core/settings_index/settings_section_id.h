#pragma once
// The sections of the settings window. The word of a section ("General") is
// also its English name and its localisation key.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/core/coding/enum_words.h"

namespace korvix_app::settings_index {

enum class SettingsSectionID : std::uint8_t { general, layout, shortcuts, apps, profiles };

// The old pane names that links and earlier versions used, any letter case:
// "rules" opens Apps, "displays" opens Layout, and so on.
std::optional<SettingsSectionID> settingsSectionFromLegacy(std::string_view text);

}  // namespace korvix_app::settings_index

namespace korvix_app::coding {
template <>
struct EnumWords<settings_index::SettingsSectionID> {
    static constexpr std::array<std::string_view, 5> words = {"General", "Layout", "Shortcuts", "Apps", "Profiles"};
};
}  // namespace korvix_app::coding
