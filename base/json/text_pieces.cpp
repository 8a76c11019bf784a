/*
 * Turns a double into JSON text in the caller's buffer by letting std::to_chars choose the
 * shortest form and then adjusting it where it stands.
 */
#include "base/json/text_pieces.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace korvix::json::text {

std::size_t format_number_into(double d, char* buffer) {
    if (!std::isfinite(d)) {
        std::memcpy(buffer, "null", 4);
        return 4;
    }
    char* end = std::to_chars(buffer, buffer + 32, d).ptr;
    std::string_view digits(buffer, end - buffer);
    std::size_t e = digits.find('e');
    if (e == std::string_view::npos) {
        if (digits.find('.') == std::string_view::npos) {
            std::memcpy(end, ".0", 2);
            end += 2;
        }
        return end - buffer;
    }
    // Tidy the exponent: "1e+16" -> "1e16", "1e-05" -> "1e-5".
    char* out = buffer + e + 1;
    // Both pointers walk the same bytes, and out never gets ahead of in: "1e-05" keeps the '-',
    // skips one zero and moves the '5' down, giving length 4.
    const char* in = out;
    if (*in == '-') *out++ = *in++;
    else if (*in == '+') ++in;
    while (*in == '0' && in + 1 < end) ++in;
    while (in < end) *out++ = *in++;
    return out - buffer;
}

}  // namespace korvix::json::text
