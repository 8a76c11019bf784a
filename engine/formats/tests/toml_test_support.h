/*
 * Tests push TOML text through read_toml or error_of and compare the outcome as plain strings.
 * read_toml builds a fresh layout service for each call, so cases share no state. Fields gathers a
 * record's fields in the order of the calls: add turns a value into text with a show overload,
 * nest with the caller's function, and both append to out_ through put until str returns the line.
 */
#pragma once
// Shared by the configuration-reader tests: a keyboard-layout service with the
// US layout, a one-call reader, and printers that show which fields of a record
// are set ("sliver_width=0 center_mode=2"), so tables of cases stay one line each.

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/keyboard_layout.h"
#include "engine/core/option_model.h"
#include "engine/formats/config_toml_reader.h"

namespace korvix_engine::testing_support {

inline std::shared_ptr<config::FixedKeyboardLayoutService> us_layout_service() {
    return std::make_shared<config::FixedKeyboardLayoutService>(
        std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
}

// The configuration the text reads into, or the display text of its error.
inline korvix::Result<config::InnerConfig, core::EngineError> read_toml(const std::string& text) {
    auto layouts = us_layout_service();
    return formats::parse_config_toml(text, *layouts);
}

// A successful read gives "(read)", so a test that expects an error sees a plain mismatch instead
// of asking a successful result for its error.
inline std::string error_of(const std::string& text) {
    auto read = read_toml(text);
    return read ? std::string("(read)") : read.error().display();
}

class Fields {
public:
    template <class T>
    Fields& add(const char* name, const std::optional<T>& value) {
        if (value) put(name, show(*value));
        return *this;
    }
    template <class T>
    Fields& add(const char* name, const std::vector<T>& values) {
        // A vector has no unset state, so an empty one still prints, as name=[], while an empty
        // optional leaves no trace.
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + show(values[i]);
        put(name, text + "]");
        return *this;
    }
    template <class Record>
    Fields& nest(const char* name, const std::optional<Record>& record, std::string (*describe)(const Record&)) {
        // Record is deduced from both arguments, so describe has to be a function or function
        // pointer; a bare lambda does not deduce. A record that is present but described by empty
        // text shows as name={}.
        if (record) put(name, "{" + describe(*record) + "}");
        return *this;
    }
    std::string str() const { return out_; }

private:
    void put(const char* name, const std::string& value) { out_ += (out_.empty() ? "" : " ") + std::string(name) + "=" + value; }

    static std::string show(bool value) { return value ? "true" : "false"; }
    static std::string show(const std::string& value) { return "\"" + value + "\""; }
    // The number is decimal: U'A' shows as U+65.
    static std::string show(char32_t value) { return "U+" + std::to_string(static_cast<unsigned>(value)); }
    static std::string show(config::ModifierMask value) {
        char text[8];
        // Pads to three hex digits, so bits 0x8 show as 0x008; the buffer has room for five.
        std::snprintf(text, sizeof text, "0x%03x", static_cast<unsigned>(value.bits()));
        return text;
    }
    static std::string show(const config::BorderRadiusValue& value) {
        return value.points ? show(*value.points) : "auto";
    }
    static std::string show(const config::InitialWindowWidth& value) {
        return value.ratio ? show(*value.ratio) : "complement_focused";
    }
    template <class T>
    static std::string show(const std::vector<T>& values) {
        std::string text = "[";
        for (std::size_t i = 0; i < values.size(); ++i) text += (i ? "," : "") + show(values[i]);
        return text + "]";
    }
    template <class T>
    static std::string show(T value) {
        // Scoped enums have no stream output, so they show as their number. Other values get the
        // stream's default six significant digits: 0.12345678 shows as 0.123457 and 2.0 as 2.
        if constexpr (std::is_enum_v<T>) {
            return std::to_string(static_cast<int>(value));
        } else {
            std::ostringstream text;
            text << value;
            return text.str();
        }
    }

    std::string out_;
};

}  // namespace korvix_engine::testing_support
