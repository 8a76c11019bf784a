/*
 * Rewrites arbitrary bytes as text without raw control characters or invalid UTF-8. The three
 * public functions share one loop, which copies runs of plain ASCII whole and decodes anything
 * else one character at a time. They differ in whether quotes and backslashes are escaped, and in
 * whether an undecodable byte becomes \xNN or U+FFFD.
 */
#include "engine/types/text_escape.h"

#include <cstdint>

#include "base/utf8/utf8.h"

namespace korvix_engine::types {
namespace {

bool needs_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Writes the highest digit first: 0xff with two digits takes shifts 4 and 0 and gives "ff".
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
            // Four digits are enough, since needs_escape accepts nothing above U+2029.
            append_hex(out, static_cast<unsigned>(c), 4);
    }
}

// How a byte that is not UTF-8 is written.
enum class InvalidByte : std::uint8_t { HexEscape, Replacement };

// Appends `text` with controls escaped; inside quotes also quote and backslash.
void append_escaped(std::string& out, std::string_view text, bool quoted,
                    InvalidByte invalid = InvalidByte::HexEscape) {
    while (!text.empty()) {
        // Plain printable ASCII, most of any text, goes over in one piece.
        std::size_t plain = 0;
        // Bytes from 0x80 up end the run whether char is signed or not: as negative values they
        // fail the first comparison, as large ones the second.
        while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F &&
               !(quoted && (text[plain] == '"' || text[plain] == '\\')))
            ++plain;
        out.append(text.substr(0, plain));
        text.remove_prefix(plain);
        if (text.empty()) break;
        const auto decoded = korvix::utf8::decode(text);
        if (!decoded) {
            if (invalid == InvalidByte::Replacement) {
                out += "\xEF\xBF\xBD";  // U+FFFD
            } else {
                out += "\\x";
                append_hex(out, static_cast<std::uint8_t>(text.front()), 2);
            }
            // Dropping a single byte lets decoding resume at the very next one, so valid text
            // after a bad byte is kept.
            text.remove_prefix(1);
            continue;
        }
        const char32_t c = decoded->code_point;
        if (needs_escape(c)) {
            append_escaped_char(out, c);
        } else {
            // In quoted mode the plain run stops at these two characters, so they arrive here
            // although they are printable.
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

std::string escape_snippet_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text, /*quoted=*/true, InvalidByte::Replacement);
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
