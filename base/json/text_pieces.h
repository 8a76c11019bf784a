#pragma once
// The pieces of JSON text both writers share (writer.h token by token,
// compact_text.h straight into a string): numbers and quoted strings.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/utf8/utf8.h"

namespace korvix::json::text {

// Writes the number's JSON text into `buffer` (at least 40 bytes): shortest
// round-trip form, ".0" on whole numbers, "null" when not finite. Returns its length.
std::size_t format_number_into(double d, char* buffer);

// The escape of one byte JSON requires escaping, or empty; `scratch` holds a \u form.
inline std::string_view escape_for(unsigned char c, char (&scratch)[7]) {
    switch (c) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\b': return "\\b";
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\f': return "\\f";
        case '\r': return "\\r";
        default: break;
    }
    if (c >= 0x20) return {};
    static constexpr char hex[] = "0123456789abcdef";
    scratch[0] = '\\';
    scratch[1] = 'u';
    scratch[2] = '0';
    scratch[3] = '0';
    scratch[4] = hex[c >> 4];
    scratch[5] = hex[c & 0xF];
    return {scratch, 6};
}

// Whether any of the eight bytes in `v` may need escaping or a UTF-8 check:
// below 0x20, '"', '\\', or 0x80 and above. It may say so of a plain byte
// lying above one that does, never the other way round.
inline bool may_need_a_look(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::uint64_t quote = v ^ (ones * '"');
    const std::uint64_t backslash = v ^ (ones * '\\');
    return ((v | ((v - ones * 0x20) & ~v) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) &
            highs) != 0;
}

// Writes `s` quoted to `out` (anything with write(std::string_view)): each run
// between two escapes is one write, and each ill-formed UTF-8 sequence becomes
// U+FFFD (one per maximal subpart), since the reader refuses ill-formed text.
template <class Out>
void write_quoted(Out& out, std::string_view s) {
    constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD
    out.write("\"");
    std::size_t run = 0;
    char scratch[7];
    std::size_t i = 0;
    while (i < s.size()) {
        // Plain text eight bytes at a time, the common case.
        std::uint64_t eight;
        while (i + 8 <= s.size() && (std::memcpy(&eight, s.data() + i, 8), !may_need_a_look(eight))) i += 8;
        if (i == s.size()) break;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const auto decoded = utf8::decode(s, i)) {
                i += decoded->length;
                continue;
            }
            if (i > run) out.write(s.substr(run, i - run));
            out.write(kReplacementCharacter);
            i += utf8::ill_formed_length(s, i);
            run = i;
            continue;
        }
        if (i > run) out.write(s.substr(run, i - run));
        out.write(escape_for(c, scratch));
        run = ++i;
    }
    if (s.size() > run) out.write(s.substr(run));
    out.write("\"");
}

}  // namespace korvix::json::text
