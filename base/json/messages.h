#pragma once
// The wording of typed-reading faults, shared by the JSON and TOML readers:
//   invalid type: <what>, expected <expected>
//   invalid value: <what>, expected <expected>
//   unknown field `<key>`, expected <list>
//   unknown variant `<word>`, expected <list>
//   missing field `<key>` / duplicate field `<key>`
//   invalid length <n>, expected <expected>
// <what> describes the value found: integer `300`, floating point `12.0`,
// string "x", boolean `true`, null, map, sequence.
// A <list> of two names reads "`a` or `b`"; a longer one "one of `a`, `b`, `c`".
// User text quoted in a message has its control characters escaped, so every
// message stays on one line, and only its first 64 bytes are quoted (then
// "…"): a message about a 200 KB key never carries the key back whole.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvix::json {

// The text with control characters (U+0000-U+001F, U+007F-U+009F) and the
// Unicode line and paragraph separators written as escapes (\n, \t, \u001b).
std::string escape_for_message(std::string_view text);

// How much of a user's text a message quotes.
inline constexpr std::size_t kQuotedBytes = 64;

// The first kQuotedBytes of the text (whole characters), escaped as above,
// with "…" after it when something was left out.
std::string quote_for_message(std::string_view text);

std::string name_list(std::span<const std::string_view> names);

std::string describe_unsigned(std::uint64_t n);
std::string describe_signed(std::int64_t n);
std::string describe_float(double d);
std::string describe_string(std::string_view s);
std::string describe_bool(bool b);
inline constexpr std::string_view kDescribeNull = "null";
inline constexpr std::string_view kDescribeMap = "map";
inline constexpr std::string_view kDescribeSequence = "sequence";

std::string invalid_type(std::string_view what, std::string_view expected);
std::string invalid_value(std::string_view what, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string unknown_field(std::string_view key, std::span<const std::string_view> expected);
std::string unknown_variant(std::string_view word, std::span<const std::string_view> expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);

}  // namespace korvix::json
