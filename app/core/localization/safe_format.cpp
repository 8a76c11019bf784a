#include "app/core/localization/safe_format.h"

#include <array>

namespace korvix_app::localization {

namespace {

// The length of the placeholder at `at` (which holds "%") when it is one of
// `conversions` (optionally after the positional "1$"); 0 when it is not.
template <std::size_t N>
std::size_t placeholderLength(std::string_view s, std::size_t at,
                              const std::array<std::string_view, N>& conversions) {
    std::string_view rest = s.substr(at + 1);
    std::size_t prefix = 1;
    if (rest.starts_with("1$")) {
        rest.remove_prefix(2);
        prefix += 2;
    }
    for (std::string_view conversion : conversions) {
        if (rest.starts_with(conversion)) return prefix + conversion.size();
    }
    return 0;
}

template <std::size_t N>
std::string substitutePlaceholders(std::string_view format,
                                   const std::array<std::string_view, N>& conversions,
                                   std::string_view replacement) {
    std::string out;
    out.reserve(format.size() + replacement.size());
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (std::size_t length = placeholderLength(format, i, conversions); length > 0) {
            out += replacement;
            i += length;
            continue;
        }
        out += format[i++];
    }
    return out;
}

}  // namespace

std::string formatCount(std::string_view format, std::int64_t count) {
    // Longest first, so "%lld" is not read as "%l" followed by text.
    static constexpr std::array<std::string_view, 6> kIntegers = {"lld", "lli", "ld",
                                                                  "li",  "d",   "i"};
    return substitutePlaceholders(format, kIntegers, std::to_string(count));
}

std::string formatText(std::string_view format, std::string_view text) {
    static constexpr std::array<std::string_view, 1> kTexts = {"@"};
    return substitutePlaceholders(format, kTexts, text);
}

}  // namespace korvix_app::localization
