/*
 * Converts between UTF-8 bytes, code points and UTF-16 units, and cuts or trims text at character
 * borders. decode() is the single judge of what is well-formed: the other readers walk the text by
 * the length it returns, and each picks its own answer to a failure, such as stopping, refusing or
 * stepping over one byte. Trimming and cutting return views into the caller's bytes, so those
 * bytes must outlive the result.
 */
#include "base/utf8/utf8.h"

namespace korvix::utf8 {

std::optional<DecodedChar> decode(std::string_view text, std::size_t at) {
    if (at >= text.size()) return std::nullopt;
    // A byte past the end reads as 0, which is no continuation byte, so a cut-short sequence fails
    // the ordinary checks. The unsigned cast keeps bytes from 0x80 up from turning negative.
    auto byte = [&](std::size_t k) -> char32_t {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    auto continuation = [&](std::size_t k) { return (byte(k) & 0xC0) == 0x80; };
    const char32_t b0 = byte(0);
    if (b0 < 0x80) return DecodedChar{b0, 1};
    // C0 and C1 are left out because they could only encode values below 0x80, which belong in one
    // byte.
    if (b0 >= 0xC2 && b0 <= 0xDF && continuation(1)) {
        return DecodedChar{((b0 & 0x1F) << 6) | (byte(1) & 0x3F), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF && continuation(1) && continuation(2)) {
        const char32_t cp = ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        // The lead and continuation checks let these through, so the assembled value decides: E0
        // 80 80 gives 0, which is overlong, and ED A0 80 gives 0xD800, a surrogate.
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        return DecodedChar{cp, 3};
    }
    if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        const char32_t cp = ((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                            ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF) return std::nullopt;
        return DecodedChar{cp, 4};
    }
    return std::nullopt;
}

// `at` must lie inside the text, as the lead byte is read without a bounds check.
std::size_t ill_formed_length(std::string_view text, std::size_t at) {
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
        // Only the second byte has a narrowed range. Without this reset F0 90 80 41 would stop at
        // the 80, which is below 0x90, and give 2 instead of 3.
        low = 0x80;
        high = 0xBF;
        ++taken;
    }
    return taken;
}

// The caller must pass a code point that is no surrogate and not above U+10FFFF, since nothing
// here checks it. U+20AC takes the three-byte branch and becomes E2 82 AC.
void append(std::string& out, char32_t cp) {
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

bool is_valid(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        const auto decoded = decode(text, at);
        if (!decoded) return false;
        at += decoded->length;
    }
    return true;
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const auto decoded = decode(text);
        if (!decoded || !is_white_space(decoded->code_point)) break;
        text.remove_prefix(decoded->length);
    }
    while (!text.empty()) {
        // Step back over continuation bytes to the start of the last character.
        std::size_t start = text.size() - 1;
        // A character has at most four bytes, so the search for its start looks no further back
        // than that.
        while (start > 0 && text.size() - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        const auto decoded = decode(text, start);
        // The decoded character must end exactly at the end of the text. In a space followed by a
        // stray 80, the step back lands on the space, whose length of 1 falls short of the end;
        // without this test the stray byte would be cut off in its place.
        if (!decoded || start + decoded->length != text.size() ||
            !is_white_space(decoded->code_point)) {
            break;
        }
        text.remove_suffix(decoded->length);
    }
    return text;
}

std::string_view prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    std::size_t cut = 0;
    while (cut < max_bytes) {
        const auto decoded = decode(text, cut);
        const std::size_t length = decoded ? decoded->length : 1;
        // Stops before a character that would cross the limit, so the result can be shorter than
        // max_bytes: with the euro sign after "ab" and a limit of 4, 2 + 3 is too much and the cut
        // stays at 2.
        if (cut + length > max_bytes) break;
        cut += length;
    }
    return text.substr(0, cut);
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t cut = 0;
    for (std::size_t taken = 0; taken < count && cut < text.size(); ++taken) {
        const auto decoded = decode(text, cut);
        cut += decoded ? decoded->length : 1;
    }
    return text.substr(0, cut);
}

std::optional<std::string> from_utf16(std::span<const std::uint16_t> units) {
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            // Each surrogate carries ten bits. For D83D DE00 this is 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, and the ++i consumes the partner so that the loop does not meet it as a
            // lone low surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        append(text, c);
    }
    return text;
}

std::vector<std::uint16_t> to_utf16(std::string_view text) {
    std::vector<std::uint16_t> units;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decode(text, at);
        if (!decoded) break;
        at += decoded->length;
        const char32_t c = decoded->code_point;
        if (c < 0x10000) {
            units.push_back(std::uint16_t(c));
        } else {
            // Splits the 20 bits left after taking off 0x10000: U+1F600 leaves 0xF600, whose upper
            // part 0x3D gives D83D and whose lower ten bits, 0x200, give DE00.
            units.push_back(std::uint16_t(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(std::uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return units;
}

}  // namespace korvix::utf8
