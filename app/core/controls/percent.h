#pragma once
// The one way a ratio reaches the user as a percentage: a whole number,
// rounded as a person reads the decimal (halves to the even neighbour), with
// the digits, grouping and percent pattern of the application's language.

#include <string>
#include <string_view>

namespace korvix_app::controls {

struct Percent {
    // 1.0 is "100%". In the locale of the application's language.
    static std::string text(double fraction);
    // The same in the given locale ("en", "fr", "pt-BR", "zh-Hant").
    static std::string text(double fraction, std::string_view locale);
    // The whole percentage the text shows: the fraction's shortest decimal
    // form times 100, halves to the even neighbour (0.665 gives 66, 0.675
    // gives 68). Not a number gives 0; beyond the range of the result, its end.
    static long long wholePercent(double fraction);
};

}  // namespace korvix_app::controls
