/*
 * Maps each refusal to one fixed English sentence and passes that sentence to the localizer for
 * the user's language. As the sentence is also the lookup key, rewording it here changes the key
 * its translations are found under.
 */
#include "app/core/settings/configuration_error.h"

#include "app/core/localization/localizer.h"

namespace korvix_app::settings {

std::string_view englishDescription(ConfigurationError error) {
    switch (error) {
        case ConfigurationError::invalidValues:
            return "Configuration contains values outside supported limits.";
        case ConfigurationError::invalidRule:
            return "A window rule contains an invalid app identifier or size.";
        case ConfigurationError::invalidShortcut:
            return "Use a supported action and a modifier shortcut such as ctrl+alt+h. Use equal or minus for "
                   "those keys.";
        case ConfigurationError::duplicateShortcut:
            return "Each action and keyboard shortcut must be unique.";
        case ConfigurationError::unsupportedVersion:
            return "This profile format is newer than this version of Korvix.";
        case ConfigurationError::oversizedImport:
            return "Profile files must be smaller than 1 MB.";
    }
    // Reached just by a value outside the enumeration; as the switch has no default, a compiler
    // can warn about a new case without a message.
    return "";
}

std::string errorDescription(ConfigurationError error) { return localization::L(englishDescription(error)); }

}  // namespace korvix_app::settings
