#pragma once
// Reads JSON text token by token, straight into the values a reader wants,
// without building a tree first: a reply of a thousand windows is then one
// pass over its text. It takes what the tree reader (reader.h) takes and
// refuses what it refuses, with the same messages and places: both read
// through one lexer, and arrays and objects nest at most kMaxDepth - 1 deep.
// The first fault stops the reader: every later step fails too, and error()
// says what it was and where.
//
//   PullReader in(text);
//   in.begin_object();
//   while (auto key = in.next_key()) { if (*key == "x") in.number(x); else in.skip_value(); }
//   if (in.failed() || !in.finish()) ... in.error().text()

#include <optional>
#include <string>
#include <string_view>

#include "base/json/lexer.h"
#include "base/json/node.h"
#include "base/json/reader.h"

namespace korvix::json {

class PullReader {
public:
    explicit PullReader(std::string_view text) : lexer_(text) {}

    // The first character of what comes next ('{', '[', '"', 't', 'f', 'n',
    // '-', a digit, or anything else the text holds there); 0 at the end of
    // the text or after a fault.
    char peek();

    // Each reads one value of its type; a value of another type is a fault.
    bool boolean(bool& out);
    bool number(Number& out);
    bool string(std::string& out);
    // True when the next value is null (which is then read); otherwise nothing
    // is read.
    bool null();

    bool begin_array();
    // Whether another item follows; reads the closing bracket when not.
    bool next_item();
    bool begin_object();
    // The next member's key, up to its colon, or none at the closing brace
    // (which is read) or a fault. The key is valid until the next call.
    std::optional<std::string_view> next_key();

    // Reads one value whatever it is; its text as it stands.
    std::optional<std::string_view> skip_value();

    // Whether only white space is left; anything else is the fault
    // "trailing characters".
    bool finish();

    bool failed() const { return lexer_.failed(); }
    const Error& error() const { return lexer_.fault(); }
    // A fault of the reader's user (a value that does not fit), placed here.
    bool fail(std::string_view message) { return lexer_.fail_here(message); }

private:
    // Skips white space and checks that a value `accepts` starts here; the
    // fault otherwise is the tree reader's when no value starts here, else
    // `expected` (a value of another type).
    template <class Accepts>
    bool value_here(Accepts accepts, const char* expected);
    bool open(char bracket, const char* expected);
    // Whether another item of the array or object follows: reads the comma
    // before it, or the closing bracket.
    bool next_in(char close, const char* eof_message, const char* separator_message);
    bool skip();

    Lexer lexer_;
    // Open arrays and objects.
    int depth_ = 0;
    // Right after begin_array or begin_object: no comma before the first item.
    bool first_ = false;
    std::string key_;
    std::string scratch_;
};

}  // namespace korvix::json
