#pragma once
// The strict JSON reader every engine file and message goes through.
// - one value, white space (space, tab, line feed, carriage return) around it
//   and nothing else: no byte-order mark, no comments, no trailing commas;
// - strings must be valid UTF-8 without raw control characters;
// - arrays and objects may nest at most kMaxDepth - 1 levels deep: a document
//   nested kMaxDepth levels is refused with "recursion limit exceeded";
// - every message ends up as "<message> at line <l> column <c>" (Error::text).
// The pull reader (pull_reader.h) reads tokens through the same lexer and
// keeps these rules too.

#include <string_view>

#include "base/result.h"
#include "base/json/node.h"
#include "base/json/value.h"

namespace korvix::json {

inline constexpr int kMaxDepth = 128;

// The document with its members in order, repeated keys kept (typed records
// refuse them; see decode.h).
korvix::Result<Node, Error> parse_document(std::string_view text);

// The document as a value; in an object the later of two equal keys counts.
korvix::Result<Value, Error> parse_value(std::string_view text);

}  // namespace korvix::json
