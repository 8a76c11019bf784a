#pragma once
// Compact JSON text appended straight to a string: byte for byte what
// Writer (writer.h) gives in Layout::Compact, without a call per token or a
// record of the open brackets, for the large documents written often (the
// status document of every new revision).
//
//   std::string text;
//   text.push_back('{');
//   append_quoted(text, "a");
//   text.push_back(':');
//   append_compact(text, value);
//   text.push_back('}');

#include <string>
#include <string_view>

#include "base/json/value.h"

namespace korvix::json {

void append_compact(std::string& out, const Value& value);
// A string literal, quotes included, as the writer gives it.
void append_quoted(std::string& out, std::string_view text);
void append_number(std::string& out, std::uint64_t n);

}  // namespace korvix::json
