/*
 * Fills placeholders by scanning the format once, left to right, into a new string. Each public
 * function supplies a table of accepted conversions and a callback that picks the argument;
 * placeholderAt recognises a placeholder and substitutePlaceholders does the copying. Replacements
 * go straight to the output and are not scanned again, so a "%@" inside an argument stays as it
 * is. A callback that answers nothing leaves the placeholder as written.
 */
#include "app/core/localization/safe_format.h"

#include <array>
#include <optional>
#include <vector>

namespace korvix_app::localization {

namespace {

// Longest first, so "%lld" is not read as "%l" followed by text.
constexpr std::array<std::string_view, 6> kIntegerConversions = {"lld", "lli", "ld", "li", "d", "i"};
constexpr std::array<std::string_view, 1> kTextConversions = {"@"};

struct Placeholder {
    std::size_t length = 0;
    std::optional<std::size_t> position;  // 0-based, when written "%N$" (N from 1 to 9)
};

// The placeholder at `at` (which holds "%") when it is one of `conversions`.
template <std::size_t N>
std::optional<Placeholder> placeholderAt(std::string_view s, std::size_t at,
                                         const std::array<std::string_view, N>& conversions) {
    // For a "%" that ends the format, at + 1 equals the size and substr gives an empty view, so
    // nothing matches.
    std::string_view rest = s.substr(at + 1);
    // The length starts at 1 for the "%". For "%2$lld" it grows by 2 and then by 3 to reach 6, and
    // the position is 1.
    Placeholder p{1, std::nullopt};
    if (rest.size() >= 2 && rest[0] >= '1' && rest[0] <= '9' && rest[1] == '$') {
        p.position = static_cast<std::size_t>(rest[0] - '1');
        rest.remove_prefix(2);
        p.length += 2;
    }
    for (std::string_view conversion : conversions) {
        if (rest.starts_with(conversion)) {
            p.length += conversion.size();
            return p;
        }
    }
    return std::nullopt;
}

// Copies the format with "%%" as "%" and each placeholder that `replace`
// answers (given its position, if written) replaced; the rest as written.
template <std::size_t N, class Replace>
std::string substitutePlaceholders(std::string_view format, const std::array<std::string_view, N>& conversions,
                                   Replace&& replace) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        // This has to come before the placeholder test: "%%d" must give the text "%d", not a "%"
        // followed by a count.
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        if (auto p = placeholderAt(format, i, conversions)) {
            if (std::optional<std::string_view> replacement = replace(p->position)) {
                out += *replacement;
                i += p->length;
                continue;
            }
        }
        // Just the "%" is copied here; the characters after it go through the loop like any
        // others.
        out += format[i++];
    }
    return out;
}

}  // namespace

std::string formatCount(std::string_view format, std::int64_t count) {
    // Kept in a local because the callback returns a view into it, which must stay valid until the
    // scan ends.
    const std::string text = std::to_string(count);
    return substitutePlaceholders(format, kIntegerConversions, [&](std::optional<std::size_t> position) {
        // Each plain placeholder gets the same count, while a numbered one is filled only for
        // "%1$"; "%2$d" stays as written.
        return !position || *position == 0 ? std::optional<std::string_view>(text) : std::nullopt;
    });
}

std::string formatCounts(std::string_view format, std::span<const std::int64_t> counts) {
    std::vector<std::string> texts;
    // All strings are made before a view of one is handed out, since a growing vector could move
    // them and leave the view dangling.
    for (std::int64_t count : counts) texts.push_back(std::to_string(count));
    std::size_t next = 0;
    return substitutePlaceholders(format, kIntegerConversions, [&](std::optional<std::size_t> position) {
        const std::size_t index = position ? *position : next;
        if (index >= texts.size()) return std::optional<std::string_view>();
        // A numbered placeholder does not use up a turn: with counts 2 and 4, "%2$d %d" gives "4
        // 2".
        if (!position) ++next;
        return std::optional<std::string_view>(texts[index]);
    });
}

std::string formatText(std::string_view format, std::string_view text) {
    return substitutePlaceholders(format, kTextConversions, [&](std::optional<std::size_t> position) {
        return !position || *position == 0 ? std::optional<std::string_view>(text) : std::nullopt;
    });
}

std::string formatTexts(std::string_view format, std::span<const std::string_view> texts) {
    std::size_t next = 0;
    return substitutePlaceholders(format, kTextConversions, [&](std::optional<std::size_t> position) {
        const std::size_t index = position ? *position : next;
        if (index >= texts.size()) return std::optional<std::string_view>();
        if (!position) ++next;
        return std::optional<std::string_view>(texts[index]);
    });
}

}  // namespace korvix_app::localization
