/*
 * Writes numbers, quoted strings and whole value trees as compact JSON after the text a caller's
 * string already holds. Each entry function builds a short-lived Output, which enlarges the string
 * ahead of need, and write_value walks a tree through it. The string has its true length again
 * only when the Output is destroyed, so nothing else may use it before then.
 */
#include "base/json/compact_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/json/text_pieces.h"

namespace korvix::json {

namespace {

// Appends to a string through a cursor into room made ahead, so each token
// costs a copy and a bounds check, not a call into the string. The string is
// cut to what was written when the output ends.
class Output {
public:
    explicit Output(std::string& out) : out_(out), used_(out.size()) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() { out_.resize(used_); }

    // The bytes must not lie inside the target string, because room may reallocate it.
    void write(std::string_view bytes) {
        std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    void put(char c) {
        *room(1) = c;
        ++used_;
    }
    template <class Number>
    void number(Number n) {
        char* at = room(kNumberRoom);
        used_ += static_cast<std::size_t>(std::to_chars(at, at + kNumberRoom, n).ptr - at);
    }
    // A double picks this overload over the template. The formatter is given no size, so its text
    // must fit in kNumberRoom.
    void number(double d) { used_ += text::format_number_into(d, room(kNumberRoom)); }

private:
    static constexpr std::size_t kNumberRoom = 40;

    // Growth at least doubles the string, so it is rare: an empty one asked for 1 byte becomes
    // 256, and 256 with 250 used, asked for 40, becomes max(290, 768) = 768. The pointer holds
    // only until the next call.
    char* room(std::size_t bytes) {
        if (out_.size() - used_ < bytes) out_.resize(std::max(used_ + bytes, out_.size() * 2 + 256));
        return out_.data() + used_;
    }

    std::string& out_;
    std::size_t used_;
};

// Recurses once per nesting level, so stack use grows with the depth of the value.
void write_value(Output& out, const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null: out.write("null"); return;
        case Value::Kind::Bool: out.write(value.as_bool() ? "true" : "false"); return;
        case Value::Kind::Unsigned: out.number(value.as_unsigned()); return;
        case Value::Kind::Signed: out.number(value.as_signed()); return;
        case Value::Kind::Float: out.number(value.as_float()); return;
        case Value::Kind::String: text::write_quoted(out, value.as_string()); return;
        case Value::Kind::Array: {
            out.put('[');
            bool first = true;
            for (const Value& item : value.as_array()) {
                if (!first) out.put(',');
                first = false;
                write_value(out, item);
            }
            out.put(']');
            return;
        }
        case Value::Kind::Object: {
            out.put('{');
            bool first = true;
            for (const auto& [name, member] : value.as_object()) {
                if (!first) out.put(',');
                first = false;
                text::write_quoted(out, name);
                out.put(':');
                write_value(out, member);
            }
            out.put('}');
            return;
        }
    }
}

}  // namespace

void append_quoted(std::string& out, std::string_view text) {
    Output output(out);
    text::write_quoted(output, text);
}

void append_number(std::string& out, std::uint64_t n) {
    Output output(out);
    output.number(n);
}

void append_compact(std::string& out, const Value& value) {
    Output output(out);
    write_value(output, value);
}

}  // namespace korvix::json
