#pragma once
// Why a configuration (or a profile file, a desk, a profile Dock) was refused;
// each case has one localised message for the user.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvix_app::settings {

enum class ConfigurationError : std::uint8_t {
    invalidValues,
    invalidRule,
    invalidShortcut,
    duplicateShortcut,
    unsupportedVersion,
    oversizedImport,
};

// The English message, which is also its localisation key.
std::string_view englishDescription(ConfigurationError error);
// The message in the user's language.
std::string errorDescription(ConfigurationError error);

}  // namespace korvix_app::settings
