#pragma once
// The JSON writer: compact (socket, validate-config) or indented (files).
//   compact:  {"a":1,"b":[true,null]}
//   indented: two spaces per level, ": " after keys, one member per line,
//             "{}" and "[]" when empty, no line feed after the last bracket.
// Floating-point numbers take their shortest text that reads back to the same
// double, whole numbers keep ".0", and non-finite numbers are written null.
// Strings escape only what JSON requires; U+007F and non-ASCII stay as they are,
// except that each ill-formed UTF-8 sequence becomes U+FFFD (one per maximal
// subpart), so everything written reads back.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.h"

namespace korvix::json {

// Where the writer puts its bytes. Each token (and each run of a string between
// two escapes) is one write call, so a socket sink can send straight through.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class StringSink final : public Sink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void write(std::string_view bytes) override { out_.append(bytes); }

private:
    std::string& out_;
};

enum class Layout : std::uint8_t { Compact, Indented };

// Writes one JSON text token by token. Inside an object call key() before each
// member's value; the writer places commas, line breaks and indentation.
class Writer {
public:
    Writer(Sink& sink, Layout layout) : sink_(sink), layout_(layout) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    void key(std::string_view name);

    void null();
    void boolean(bool b);
    void number(std::uint64_t n);
    void number(std::int64_t n);
    void number(double d);
    void string(std::string_view s);
    void value(const Value& v);
    // A value already written as JSON text in this layout, put out as it is.
    void preformatted(std::string_view json);

    // How many objects and arrays are open.
    std::size_t depth() const { return open_.size(); }

private:
    struct Level {
        bool has_members;
    };
    void before_value();
    void begin(char bracket);
    void end(char bracket);
    void new_line(std::size_t depth);

    Sink& sink_;
    Layout layout_;
    std::vector<Level> open_;
    bool after_key_ = false;
};

// The whole value as text.
std::string to_compact(const Value& value);
std::string to_indented(const Value& value);

// The JSON text of a number: shortest round-trip form, ".0" on whole numbers,
// "null" when not finite.
std::string format_number(double d);
// The JSON string literal of a text, quotes included.
std::string quote(std::string_view text);

}  // namespace korvix::json
