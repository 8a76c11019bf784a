#pragma once
// A parsed TOML document as plain values, with every table's entries in the order
// the text gives them and the line and column of every key and value. The typed
// readers of the configuration tables work on this, so only toml_document.cpp
// needs the TOML parser itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace korvix_engine::formats {

// 1-based, as editors count.
struct TomlPosition {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    friend bool operator==(const TomlPosition&, const TomlPosition&) = default;
};

class TomlValue {
public:
    enum class Kind : std::uint8_t { String, Integer, Float, Boolean, DateTime, Array, Table };
    struct Entry;

    Kind kind = Kind::Table;
    TomlPosition position;
    std::string text;  // String: its contents; DateTime: its TOML form
    std::int64_t integer = 0;
    double floating = 0;
    bool boolean = false;
    std::vector<TomlValue> items;  // Array
    std::vector<Entry> entries;    // Table, in document order

    bool is_table() const { return kind == Kind::Table; }
    bool is_array() const { return kind == Kind::Array; }
    // The entry with exactly this key, or nullptr.
    const TomlValue* find(std::string_view key) const;
};

struct TomlValue::Entry {
    std::string key;
    TomlPosition key_position;
    TomlValue value;
};

// The whole text as its root table, or the parser's message with the position
// of the fault ("... at line 3 column 7").
korvix::Result<TomlValue> parse_toml_document(std::string_view text);

}  // namespace korvix_engine::formats
