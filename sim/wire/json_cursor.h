#pragma once
// Reads JSON text token by token, straight into the values a reader wants,
// without building a tree first: a reply of a thousand windows is then one pass
// over its text. The first fault stops the cursor; every later step fails too
// and error() says what it was and where.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvix::sim::wire {

class JsonCursor {
public:
    explicit JsonCursor(std::string_view text) : text_(text) {}

    struct Number {
        enum class Kind : std::uint8_t { Unsigned, Signed, Float } kind = Kind::Unsigned;
        std::uint64_t whole = 0;     // Unsigned
        std::int64_t negative = 0;   // Signed
        double real = 0;             // Float
        double as_double() const;
    };

    // What comes next: '{', '[', '"', 'n', 't', 'f', '-' or a digit; 0 at the end
    // of the text or after a fault.
    char peek();

    bool null();             // true when it was null (and is read), else nothing is read
    bool boolean(bool& out);
    bool number(Number& out);
    bool string(std::string& out);

    bool begin_array();
    // Whether another item follows; reads the closing bracket when not.
    bool next_item();
    bool begin_object();
    // The next member's key, or none at the closing brace (which is read). The
    // key stays valid until the next call.
    std::optional<std::string_view> next_key();

    // Skips one value; its text, as it stands.
    std::optional<std::string_view> skip_value();
    // Whether only white space is left.
    bool at_end();

    bool failed() const { return !error_.empty(); }
    std::string error() const;
    bool fail(std::string message);

private:
    void skip_white_space();
    bool expect(char c);
    bool literal(std::string_view word);
    bool read_string(std::string& out);

    std::string_view text_;
    std::size_t at_ = 0;
    // After begin_array/begin_object: no comma before the first item.
    bool first_ = false;
    std::string key_;
    std::string error_;
};

}  // namespace korvix::sim::wire
