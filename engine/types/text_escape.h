#pragma once
// Quoting user text inside one-line messages. Messages travel into log lines and
// socket replies, so a word must never break the line or carry invalid UTF-8.

#include <span>
#include <string>
#include <string_view>

namespace korvix_engine::types {

// The text with control characters escaped and everything else unchanged:
// tab, line feed and carriage return as \t \n \r, other C0 and C1 controls, DEL and
// the Unicode line and paragraph separators as \u00XX / \u2028, and bytes that are
// not UTF-8 as \xNN. Printable text, quotes and backslashes pass as they are.
std::string escape_control_characters(std::string_view text);

// Text for the inside of a double-quoted TOML string (a window-rule snippet
// built from a window's title or bundle identifier): tab, line feed, carriage
// return, quote and backslash as \t \n \r \" \\, every other control character
// as \uXXXX, and a byte that is not UTF-8 as U+FFFD, so any title gives a
// string a TOML reader accepts.
std::string escape_snippet_string(std::string_view text);

// A word list as ["bogus", "1"]: each word in double quotes with quote and
// backslash preceded by a backslash and control characters escaped as above.
std::string quote_word_list(std::span<const std::string_view> words);

}  // namespace korvix_engine::types
