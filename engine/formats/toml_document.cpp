#include "engine/formats/toml_document.h"

#include <toml++/toml.h>

#include <algorithm>
#include <sstream>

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

}  // namespace

const TomlValue* TomlValue::find(std::string_view key) const {
    for (const Entry& entry : entries) {
        if (entry.key == key) return &entry.value;
    }
    return nullptr;
}

korvix::Result<TomlValue> parse_toml_document(std::string_view text) {
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        const TomlPosition at = position_of(error.source());
        return korvix::fail(types::escape_control_characters(describe(error)) + " at line " + std::to_string(at.line) + " column " +
                            std::to_string(at.column));
    }
    TomlValue root = convert(parsed.table());
    root.position = {1, 1};
    return root;
}

}  // namespace korvix_engine::formats
