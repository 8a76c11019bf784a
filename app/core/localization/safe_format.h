#pragma once
// Formats translated texts without ever treating them as printf formats: a
// translation is outside data, and a stray "%s" or "%n" in one must not read
// or write memory. Only the placeholders named here are replaced; every other
// character, "%" included, stays as written ("%%" becomes "%").

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvix_app::localization {

// Replaces each integer placeholder (%d, %i, %ld, %li, %lld, %lli, and the
// positional %1$d … %1$lli) with the count in decimal.
std::string formatCount(std::string_view format, std::int64_t count);

// Replaces the integer placeholders with several counts: each plain one takes
// the next count in turn, a positional one (%2$d) the count it names, so a
// translation may reorder them. A placeholder without a count stays as written.
std::string formatCounts(std::string_view format, std::span<const std::int64_t> counts);

// Replaces each text placeholder (%@ and %1$@) with the text, as data.
std::string formatText(std::string_view format, std::string_view text);

// Replaces the text placeholders with several texts, in turn or by position
// (%2$@), as formatCounts does with counts.
std::string formatTexts(std::string_view format, std::span<const std::string_view> texts);

}  // namespace korvix_app::localization
