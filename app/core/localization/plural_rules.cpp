/*
 * Maps a count to the grammatical category a language uses for it. The part of the code before the
 * first "-" is tested against groups of languages that share a rule, and each rule looks at the
 * count's magnitude or its last one or two digits. The comparison is case-sensitive, and a
 * language no branch lists gets the final rule, where just 1 is singular.
 */
#include "app/core/localization/plural_rules.h"

#include <array>

namespace korvix_app::localization {

std::string_view rawValue(PluralCategory category) {
    static constexpr std::array<std::string_view, 6> kWords = {"zero", "one",  "two",
                                                               "few",  "many", "other"};
    // The enumerator's value is the index, so the words must keep the enum's declaration order.
    return kWords[static_cast<std::size_t>(category)];
}

PluralCategory PluralRules::category(std::int64_t count, std::string_view language) {
    // Unsigned magnitude: negating the most negative count would overflow.
    const std::uint64_t n = count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count)
                                      : static_cast<std::uint64_t>(count);
    const std::string_view lang = language.substr(0, language.find('-'));
    const std::uint64_t mod10 = n % 10, mod100 = n % 100;
    // 22 passes; 112 ends in 2 as well, but its mod100 of 12 rules it out.
    const bool fewEnding = mod10 >= 2 && mod10 <= 4 && !(mod100 >= 12 && mod100 <= 14);
    using enum PluralCategory;

    if (lang == "ja" || lang == "ko" || lang == "zh" || lang == "th" || lang == "vi" ||
        lang == "id") {
        return other;
    }
    if (lang == "fr" || lang == "pt" || lang == "hi") return n <= 1 ? one : other;
    if (lang == "ru" || lang == "uk") {
        if (mod10 == 1 && mod100 != 11) return one;
        return fewEnding ? few : many;
    }
    if (lang == "pl") {
        if (n == 1) return one;
        return fewEnding ? few : many;
    }
    if (lang == "cs") {
        if (n == 1) return one;
        return n >= 2 && n <= 4 ? few : other;
    }
    if (lang == "ar") {
        if (n <= 2) return n == 0 ? zero : (n == 1 ? one : two);
        // 103 leaves 3 and is few, 111 leaves 11 and is many, while 100 to 102 leave 0 to 2 and
        // reach other.
        if (mod100 >= 3 && mod100 <= 10) return few;
        if (mod100 >= 11) return many;
        return other;
    }
    return n == 1 ? one : other;
}

}  // namespace korvix_app::localization
