#include "base/json/writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "base/utf8/utf8.h"

namespace korvix::json {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Escape text of one character that JSON requires escaping, or empty.
std::string_view escape_for(unsigned char c, char (&scratch)[7]) {
    switch (c) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\f': return "\\f";
        case '\r': return "\\r";
        default: break;
    }
    if (c >= 0x20) return {};
    static constexpr char hex[] = "0123456789abcdef";
    scratch[0] = '\\';
    scratch[1] = 'u';
    scratch[2] = '0';
    scratch[3] = '0';
    scratch[4] = hex[c >> 4];
    scratch[5] = hex[c & 0xF];
    return {scratch, 6};
}

void write_string(Sink& sink, std::string_view s) {
    sink.write("\"");
    std::size_t run = 0;
    char scratch[7];
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            if (const auto decoded = utf8::decode(s, i)) {
                i += decoded->length - 1;
                continue;
            }
            // The reader refuses ill-formed text, so it never goes out as it is.
            if (i > run) sink.write(s.substr(run, i - run));
            sink.write(kReplacementCharacter);
            i += utf8::ill_formed_length(s, i) - 1;
            run = i + 1;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') continue;  // the common case
        std::string_view escape = escape_for(c, scratch);
        if (escape.empty()) continue;
        if (i > run) sink.write(s.substr(run, i - run));
        sink.write(escape);
        run = i + 1;
    }
    if (s.size() > run) sink.write(s.substr(run));
    sink.write("\"");
}

}  // namespace

namespace {

// Writes the number's JSON text into `buffer` (at least 40 bytes); returns its length.
std::size_t format_number_into(double d, char* buffer) {
    if (!std::isfinite(d)) {
        std::memcpy(buffer, "null", 4);
        return 4;
    }
    char* end = std::to_chars(buffer, buffer + 32, d).ptr;
    std::string_view text(buffer, end - buffer);
    std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        if (text.find('.') == std::string_view::npos) {
            std::memcpy(end, ".0", 2);
            end += 2;
        }
        return end - buffer;
    }
    // Tidy the exponent: "1e+16" -> "1e16", "1e-05" -> "1e-5".
    char* out = buffer + e + 1;
    const char* in = out;
    if (*in == '-') *out++ = *in++;
    else if (*in == '+') ++in;
    while (*in == '0' && in + 1 < end) ++in;
    while (in < end) *out++ = *in++;
    return out - buffer;
}

}  // namespace

std::string format_number(double d) {
    char buffer[40];
    return std::string(buffer, format_number_into(d, buffer));
}

std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    StringSink sink(out);
    write_string(sink, text);
    return out;
}

void Writer::new_line(std::size_t depth) {
    static constexpr std::string_view spaces = "                                ";
    sink_.write("\n");
    std::size_t count = depth * 2;
    while (count > 0) {
        std::size_t piece = std::min(count, spaces.size());
        sink_.write(spaces.substr(0, piece));
        count -= piece;
    }
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (open_.empty()) return;
    Level& level = open_.back();
    if (level.has_members) sink_.write(",");
    level.has_members = true;
    if (layout_ == Layout::Indented) new_line(open_.size());
}

void Writer::key(std::string_view name) {
    Level& level = open_.back();
    if (level.has_members) sink_.write(",");
    level.has_members = true;
    if (layout_ == Layout::Indented) new_line(open_.size());
    write_string(sink_, name);
    sink_.write(layout_ == Layout::Indented ? ": " : ":");
    after_key_ = true;
}

void Writer::begin(char bracket) {
    before_value();
    sink_.write(std::string_view(&bracket, 1));
    open_.push_back({false});
}

void Writer::end(char bracket) {
    bool had_members = open_.back().has_members;
    open_.pop_back();
    if (had_members && layout_ == Layout::Indented) new_line(open_.size());
    sink_.write(std::string_view(&bracket, 1));
}

void Writer::begin_object() { begin('{'); }
void Writer::end_object() { end('}'); }
void Writer::begin_array() { begin('['); }
void Writer::end_array() { end(']'); }

void Writer::preformatted(std::string_view json) {
    before_value();
    sink_.write(json);
}

void Writer::null() {
    before_value();
    sink_.write("null");
}

void Writer::boolean(bool b) {
    before_value();
    sink_.write(b ? "true" : "false");
}

void Writer::number(std::uint64_t n) {
    before_value();
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    sink_.write(std::string_view(buffer, end - buffer));
}

void Writer::number(std::int64_t n) {
    before_value();
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, n);
    sink_.write(std::string_view(buffer, end - buffer));
}

void Writer::number(double d) {
    before_value();
    char buffer[40];
    sink_.write(std::string_view(buffer, format_number_into(d, buffer)));
}

void Writer::string(std::string_view s) {
    before_value();
    write_string(sink_, s);
}

void Writer::value(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Null: return null();
        case Value::Kind::Bool: return boolean(v.as_bool());
        case Value::Kind::Unsigned: return number(v.as_unsigned());
        case Value::Kind::Signed: return number(v.as_signed());
        case Value::Kind::Float: return number(v.as_float());
        case Value::Kind::String: return string(v.as_string());
        case Value::Kind::Array:
            begin_array();
            for (const Value& item : v.as_array()) value(item);
            return end_array();
        case Value::Kind::Object:
            begin_object();
            for (const auto& [name, member] : v.as_object()) {
                key(name);
                value(member);
            }
            return end_object();
    }
}

namespace {

// The text is written into a buffer that keeps its capacity from one call to the
// next, and copied out once at its exact size: a large document does not grow
// a string by doubling, through blocks big enough to be mapped and unmapped.
std::string written(const Value& value, Layout layout) {
    thread_local std::string buffer;
    buffer.clear();
    StringSink sink(buffer);
    Writer(sink, layout).value(value);
    std::string out(buffer);
    // A rare huge document does not stay held by the thread.
    if (buffer.capacity() > (std::size_t{16} << 20)) std::string().swap(buffer);
    return out;
}

}  // namespace

std::string to_compact(const Value& value) { return written(value, Layout::Compact); }

std::string to_indented(const Value& value) { return written(value, Layout::Indented); }

}  // namespace korvix::json
