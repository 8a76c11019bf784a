/*
 * Builds the fault texts from small pieces: the describe functions name the value found, name_list
 * names the choices, and the remaining functions join these into one sentence. Text taken from the
 * user is first cut to the quoting limit and then escaped, in that order, so an escape is never
 * split by the cut. The functions hold no state and return new strings.
 */
#include "base/json/messages.h"

#include "base/json/writer.h"
#include "base/utf8/utf8.h"

namespace korvix::json {

namespace {

void append_unicode_escape(std::string& out, unsigned code_point) {
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code_point >> shift) & 0xF];
}

}  // namespace

// Works on UTF-8 bytes, so the two-byte and three-byte characters to be escaped are recognised by
// their byte patterns; other bytes are copied unchanged.
std::string escape_for_message(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            append_unicode_escape(out, c);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // After the lead byte 0xC2 the second byte equals the code point: C2 85 is U+0085.
            append_unicode_escape(out, static_cast<unsigned char>(text[i + 1]));
            // Steps over the second byte, which would otherwise be copied after its own escape.
            ++i;
        } else if (c == 0xE2 && text.substr(i + 1, 1) == "\x80" && i + 2 < text.size() &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            append_unicode_escape(out, text[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// The limit counts bytes before escaping, so the result can be longer than kQuotedBytes.
std::string quote_for_message(std::string_view text) {
    const std::string_view shown = utf8::prefix(text, kQuotedBytes);
    std::string out = escape_for_message(shown);
    if (shown.size() < text.size()) out += "\xE2\x80\xA6";  // …
    return out;
}

// Names are escaped but not cut to the quoting limit. An empty list reads "expected nothing" in
// the callers' sentences.
std::string name_list(std::span<const std::string_view> names) {
    auto ticked = [](std::string_view name) { return "`" + escape_for_message(name) + "`"; };
    if (names.empty()) return "nothing";
    if (names.size() == 1) return ticked(names[0]);
    if (names.size() == 2) return ticked(names[0]) + " or " + ticked(names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += ticked(names[i]);
    }
    return out;
}

std::string describe_unsigned(std::uint64_t n) { return "integer `" + std::to_string(n) + "`"; }
std::string describe_signed(std::int64_t n) { return "integer `" + std::to_string(n) + "`"; }
// Spelled by the writer's format_number, as std::to_string would give a fixed six decimals.
std::string describe_float(double d) { return "floating point `" + format_number(d) + "`"; }
std::string describe_bool(bool b) { return std::string("boolean `") + (b ? "true" : "false") + "`"; }

// Double quotes are escaped here because only this form is enclosed in them: a"b becomes string
// "a\"b". The backslashes are added after the cut, so they do not count towards the limit.
std::string describe_string(std::string_view s) {
    std::string out = "string \"";
    for (char c : quote_for_message(s)) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Both arguments go in as they stand, so user text must already have been through a describe
// function or quote_for_message.
std::string invalid_type(std::string_view what, std::string_view expected) {
    return "invalid type: " + std::string(what) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view what, std::string_view expected) {
    return "invalid value: " + std::string(what) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// Only the key is shortened; the expected names are listed in full.
std::string unknown_field(std::string_view key, std::span<const std::string_view> expected) {
    return "unknown field `" + quote_for_message(key) + "`, expected " + name_list(expected);
}

std::string unknown_variant(std::string_view word, std::span<const std::string_view> expected) {
    return "unknown variant `" + quote_for_message(word) + "`, expected " + name_list(expected);
}

std::string missing_field(std::string_view key) {
    return "missing field `" + quote_for_message(key) + "`";
}

std::string duplicate_field(std::string_view key) {
    return "duplicate field `" + quote_for_message(key) + "`";
}

}  // namespace korvix::json
