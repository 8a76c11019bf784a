#include "engine/formats/toml_document.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "engine/formats/toml_library.h"
#include "engine/types/text_escape.h"

namespace korvix_engine::formats {
namespace {

TomlPosition position_of(const toml::source_region& region) {
    return {region.begin.line, region.begin.column};
}

bool before(const TomlPosition& a, const TomlPosition& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

template <class Printable>
std::string printed(const Printable& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

TomlValue convert(const toml::node& node) {
    TomlValue out;
    out.position = position_of(node.source());
    switch (node.type()) {
        case toml::node_type::string:
            out.kind = TomlValue::Kind::String;
            out.text = node.as_string()->get();
            break;
        case toml::node_type::integer:
            out.kind = TomlValue::Kind::Integer;
            out.integer = node.as_integer()->get();
            break;
        case toml::node_type::floating_point:
            out.kind = TomlValue::Kind::Float;
            out.floating = node.as_floating_point()->get();
            break;
        case toml::node_type::boolean:
            out.kind = TomlValue::Kind::Boolean;
            out.boolean = node.as_boolean()->get();
            break;
        case toml::node_type::date:
            out.kind = TomlValue::Kind::DateTime;
            out.text = printed(node.as_date()->get());
            break;
        case toml::node_type::time:
            out.kind = TomlValue::Kind::DateTime;
            out.text = printed(node.as_time()->get());
            break;
        case toml::node_type::date_time:
            out.kind = TomlValue::Kind::DateTime;
            out.text = printed(node.as_date_time()->get());
            break;
        case toml::node_type::array:
            out.kind = TomlValue::Kind::Array;
            for (const toml::node& item : *node.as_array()) out.items.push_back(convert(item));
            break;
        case toml::node_type::table:
        case toml::node_type::none:
            out.kind = TomlValue::Kind::Table;
            if (const toml::table* table = node.as_table()) {
                for (const auto& [key, value] : *table) {
                    out.entries.push_back({std::string(key.str()), position_of(key.source()), convert(value)});
                }
                // toml++ keeps keys sorted; the readers want the order of the text.
                std::stable_sort(out.entries.begin(), out.entries.end(),
                                 [](const TomlValue::Entry& a, const TomlValue::Entry& b) {
                                     return before(a.key_position, b.key_position);
                                 });
            }
            break;
    }
    return out;
}

// toml++ words a float literal beyond the double range as a value it cannot
// interpret; say what happened instead.
std::string describe(const toml::parse_error& error) {
    const std::string_view description = error.description();
    if (description.starts_with("Error while parsing floating-point:") &&
        description.ends_with("could not be interpreted as a value")) {
        return "floating-point number overflowed";
    }
    return std::string(description);
}

// Two kinds of text the TOML parser cannot be given, found by one pass that
// knows strings and comments:
// - Deep keys. The parser builds one table per part of a dotted key, and both
//   it and convert() recurse once per level: a key of some ten thousand parts
//   overflows the stack. Values nest at most 256 deep (the parser's own limit)
//   and a dotted key lies on one line, so bounding the dots outside strings and
//   comments on each line bounds the depth. No configuration comes near it.
// - Non-ASCII characters where the parser asks whether they are white space:
//   outside strings and comments, and after a backslash in a multi-line basic
//   string. Its white-space test reaches an unreachable point for many of them
//   (most Latin, Greek and Cyrillic letters), which is undefined behaviour. Such
//   a character is a fault in TOML except after a line-ending backslash, a form
//   no configuration needs.
constexpr std::size_t kMostDotsOnALine = 1000;

struct TextFault {
    std::string message;
    TomlPosition position;
};

std::optional<TextFault> unreadable_text(std::string_view text) {
    enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral };
    const auto opens = [&](std::size_t at, std::string_view delimiter) {
        return text.substr(at, delimiter.size()) == delimiter;
    };
    // Past a closing delimiter, one or two more quotes still belong to the string.
    const auto close = [&](std::size_t& at, char quote) {
        at += 2;
        for (int extra = 0; extra < 2 && at + 1 < text.size() && text[at + 1] == quote; ++extra) ++at;
    };
    const auto non_ascii = [&](std::size_t at) { return at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80; };
    const auto blank = [&](std::size_t at) {
        return at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n');
    };
    In in = In::Code;
    std::uint32_t line = 1;
    std::size_t line_start = 0;
    std::size_t dots = 0;
    const auto fault = [&](std::size_t at, std::string message) {
        std::uint32_t column = 1;  // in characters, as the parser counts
        for (std::size_t i = line_start; i < at; ++i) column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        return TextFault{std::move(message), {line, column}};
    };
    const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;  // a byte-order mark is read
    for (std::size_t at = start; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            line_start = at + 1;
            dots = 0;
            if (in != In::MultiBasic && in != In::MultiLiteral) in = In::Code;
            continue;
        }
        switch (in) {
            case In::Code:
                if (c == '#') {
                    in = In::Comment;
                } else if (c == '"') {
                    in = opens(at, R"(""")") ? In::MultiBasic : In::Basic;
                    if (in == In::MultiBasic) at += 2;
                } else if (c == '\'') {
                    in = opens(at, "'''") ? In::MultiLiteral : In::Literal;
                    if (in == In::MultiLiteral) at += 2;
                } else if (c == '.' && ++dots > kMostDotsOnALine) {
                    return fault(at, "keys nested too deep: more than " + std::to_string(kMostDotsOnALine) +
                                         " dots outside strings on one line");
                } else if (non_ascii(at)) {
                    return fault(at, "unexpected non-ASCII character outside strings and comments");
                }
                break;
            case In::Comment:
                break;
            case In::Basic:
                if (c == '\\' && at + 1 < text.size() && text[at + 1] != '\n') ++at;
                else if (c == '"') in = In::Code;
                break;
            case In::Literal:
                if (c == '\'') in = In::Code;
                break;
            case In::MultiBasic:
                if (c == '\\') {
                    // The escaped character, or the first one after a line-ending
                    // backslash and the white space and line breaks it removes.
                    std::size_t next = at + 1;
                    if (blank(next)) {
                        for (; blank(next); ++next) {
                            if (text[next] != '\n') continue;
                            ++line;
                            line_start = next + 1;
                            dots = 0;
                        }
                        at = next - 1;
                    } else {
                        at = next;
                    }
                    if (non_ascii(next)) {
                        return fault(next, "non-ASCII character right after a backslash in a multi-line string");
                    }
                } else if (opens(at, R"(""")")) {
                    close(at, '"');
                    in = In::Code;
                }
                break;
            case In::MultiLiteral:
                if (opens(at, "'''")) {
                    close(at, '\'');
                    in = In::Code;
                }
                break;
        }
    }
    return std::nullopt;
}

std::string at_position(const TomlPosition& at) {
    return " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

}  // namespace

const TomlValue* TomlValue::find(std::string_view key) const {
    for (const Entry& entry : entries) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

korvix::Result<TomlValue> parse_toml_document(std::string_view text) {
    if (const std::optional<TextFault> fault = unreadable_text(text)) {
        return korvix::fail(fault->message + at_position(fault->position));
    }
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        return korvix::fail(types::escape_control_characters(describe(error)) + at_position(position_of(error.source())));
    }
    TomlValue root = convert(parsed.table());
    root.position = {1, 1};
    return root;
}

}  // namespace korvix_engine::formats
