#pragma once
// The plural category of a count in a language, for choosing the variant of a
// counted text ("%d rules#one", "%d rules#few", ...).

#include <cstdint>
#include <string_view>

namespace korvix_app::localization {

enum class PluralCategory : std::uint8_t { zero, one, two, few, many, other };

// "zero", "one", "two", "few", "many", "other".
std::string_view rawValue(PluralCategory category);

struct PluralRules {
    // The language is read up to its first "-" ("pt-BR" → "pt"); any count,
    // the most negative included, is taken by its magnitude.
    static PluralCategory category(std::int64_t count, std::string_view language);
};

}  // namespace korvix_app::localization
