/*
 * Encodes code points as UTF-8, decodes one sequence at a position, and measures how many bytes an
 * ill-formed sequence takes up. The decoder signals failure with length 0, and the measuring
 * function then tells a caller how far to move on.
 */
#include "engine/formats/json/utf8.h"

namespace korvix_engine::json {

// U+20AC takes the three-byte branch and gives E2 82 AC. The value is not checked, so surrogates
// and numbers above 10FFFF must be kept out by the caller.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns the sequence length, or 0 at the end of the text and for ill-formed input. Use cp only
// when the result is not 0, since a refused sequence may already have written it.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& cp) {
    auto byte = [&](std::size_t k) -> char32_t {
        // Reading past the end gives 0, which is no continuation byte, so a cut-off sequence fails
        // without a separate length check.
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    char32_t b0 = byte(0);
    if (at >= text.size()) return 0;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(1)) {
        cp = ((b0 & 0x1F) << 6) | (byte(1) & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && continuation(1) && continuation(2)) {
        cp = ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        // Refuses overlong forms and surrogates: E0 80 80 decodes to 0 and ED A0 80 to D800, and
        // both return 0.
        return (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        cp = ((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        return (cp >= 0x10000 && cp <= 0x10FFFF) ? 4 : 0;
    }
    return 0;
}

// Needs at to be inside the text, and returns at least 1, so a caller stepping by it moves
// forward. For E2 82 41 it returns 2 and leaves 41 to be read on its own; for F0 80 it returns 1.
std::size_t ill_formed_utf8_length(std::string_view text, std::size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    // The range the second byte must fall in; later bytes take any continuation.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // overlong below
        if (b0 == 0xED) high = 0x9F;  // surrogates above
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;   // overlong below
        if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF above
    } else {
        return 1;
    }
    std::size_t taken = 1;
    while (taken < length && at + taken < text.size()) {
        const auto b = static_cast<unsigned char>(text[at + taken]);
        if (b < low || b > high) break;
        // The narrowed range holds for the second byte only, so it is widened again before the
        // third.
        low = 0x80;
        high = 0xBF;
        ++taken;
    }
    return taken;
}

}  // namespace korvix_engine::json
