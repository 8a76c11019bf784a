#include "engine/types/text_escape.h"

#include <cstdint>
#include <optional>

namespace korvix_engine::types {
namespace {

struct DecodedChar {
    char32_t code_point;
    std::size_t length;
};

// One well-formed UTF-8 sequence at the front of `text`, or none for a byte that
// does not start one (stray continuation, overlong form, surrogate, beyond U+10FFFF).
std::optional<DecodedChar> decode_utf8(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return DecodedChar{lead, 1};
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code_point = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code_point = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code_point = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        code_point = (code_point << 6) | (byte(i) & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        return std::nullopt;
    }
    return DecodedChar{code_point, length};
}

bool needs_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void append_hex(std::string& out, unsigned value, int digits) {
    static constexpr char hex[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

void append_escaped_char(std::string& out, char32_t c) {
    switch (c) {
        case '\t': out += "\\t"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        default:
            out += "\\u";
            append_hex(out, static_cast<unsigned>(c), 4);
    }
}

// Appends `text` with controls escaped; inside quotes also quote and backslash.
void append_escaped(std::string& out, std::string_view text, bool quoted) {
    while (!text.empty()) {
        const auto decoded = decode_utf8(text);
        if (!decoded) {
            out += "\\x";
            append_hex(out, static_cast<std::uint8_t>(text.front()), 2);
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded->code_point;
        if (needs_escape(c)) {
            append_escaped_char(out, c);
        } else {
            if (quoted && (c == '"' || c == '\\')) out += '\\';
            out.append(text.substr(0, decoded->length));
        }
        text.remove_prefix(decoded->length);
    }
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, /*quoted=*/false);
    return out;
}

std::string quote_word_list(std::span<const std::string_view> words) {
    std::string out = "[";
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += ", ";
        out += '"';
        append_escaped(out, words[i], /*quoted=*/true);
        out += '"';
    }
    out += ']';
    return out;
}

}  // namespace korvix_engine::types
