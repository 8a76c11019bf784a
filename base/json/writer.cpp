/*
 * Produces JSON text from a stream of tokens or from a whole Value. Writer keeps a stack of open
 * levels, each remembering whether it has members yet; every value passes through before_value,
 * which places commas and line breaks. Calls must nest properly, with a key before each value
 * inside an object. Strings and floats use the shared text pieces. Whole values go through
 * written, which picks append_compact for compact text and Writer for indented.
 */
#include "base/json/writer.h"

#include <charconv>

#include "base/json/compact_text.h"
#include "base/json/text_pieces.h"

namespace korvix::json {

namespace {

// Gives write_quoted the write(std::string_view) it expects and passes the bytes on to a Sink held
// by reference, which must outlive it.
struct SinkOut {
    Sink& sink;
    void write(std::string_view bytes) { sink.write(bytes); }
};

void write_string(Sink& sink, std::string_view s) {
    SinkOut out{sink};
    text::write_quoted(out, s);
}

}  // namespace

std::string format_number(double d) {
    char buffer[40];
    return std::string(buffer, text::format_number_into(d, buffer));
}

std::string quote(std::string_view text) {
    std::string out;
    // Room for the text and its two quotes; escapes can still make it grow.
    out.reserve(text.size() + 2);
    StringSink sink(out);
    write_string(sink, text);
    return out;
}

void Writer::new_line(std::size_t depth) {
    static constexpr std::string_view spaces = "                                ";
    sink_.write("\n");
    std::size_t count = depth * 2;
    // Deep indents go out in several pieces, as one slice cannot be longer than spaces.
    while (count > 0) {
        std::size_t piece = std::min(count, spaces.size());
        sink_.write(spaces.substr(0, piece));
        count -= piece;
    }
}

// Right after a key there is nothing to separate, since key already wrote any comma and line
// break; the flag is used up here. A value at the top level gets neither.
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

// Needs an open object, because open_.back() is undefined on an empty stack.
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
    // Runs before the push because the comma and the indent belong to the enclosing level.
    before_value();
    sink_.write(std::string_view(&bracket, 1));
    open_.push_back({false});
}

void Writer::end(char bracket) {
    bool had_members = open_.back().has_members;
    // Popped first so that the closing bracket is indented at the parent's depth.
    open_.pop_back();
    if (had_members && layout_ == Layout::Indented) new_line(open_.size());
    sink_.write(std::string_view(&bracket, 1));
}

void Writer::begin_object() { begin('{'); }
void Writer::end_object() { end('}'); }
void Writer::begin_array() { begin('['); }
void Writer::end_array() { end(']'); }

// The text goes out unchecked and is not indented again, so it must already be one complete JSON
// value.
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
    // Enough for the 20 digits of the largest value, so the conversion cannot run out of room and
    // ec is not consulted.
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
    sink_.write(std::string_view(buffer, text::format_number_into(d, buffer)));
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
    if (layout == Layout::Compact) {
        append_compact(buffer, value);
    } else {
        StringSink sink(buffer);
        Writer(sink, layout).value(value);
    }
    // A copy, not a move: moving would hand the kept capacity to the caller.
    std::string out(buffer);
    // A rare huge document does not stay held by the thread.
    if (buffer.capacity() > (std::size_t{16} << 20)) std::string().swap(buffer);
    return out;
}

}  // namespace

std::string to_compact(const Value& value) { return written(value, Layout::Compact); }

std::string to_indented(const Value& value) { return written(value, Layout::Indented); }

}  // namespace korvix::json
