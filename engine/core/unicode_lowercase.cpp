/*
 * Lower-cases UTF-8 text one character at a time: ASCII is handled directly, and other characters
 * are decoded, looked up in a table of runs and encoded again.
 */
#include "engine/core/unicode_lowercase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/utf8/utf8.h"

namespace korvix_engine::core {

namespace {

// One rule for a range of code points: every stride-th one from first to last moves by delta. With
// first 65, last 90, stride 1 and delta 32, code point 67 becomes 99.
struct LowercaseRun {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t stride;
    std::int32_t delta;
};

constexpr LowercaseRun kRuns[] = {
#include "engine/core/unicode_lowercase_table.inc"
};

std::uint32_t lower_code_point(std::uint32_t cp) {
    // Finds the first run that starts beyond cp; the run before it is the only candidate. This
    // needs the table sorted by first, with no overlapping runs.
    auto run = std::upper_bound(std::begin(kRuns), std::end(kRuns), cp,
                                [](std::uint32_t c, const LowercaseRun& r) { return c < r.first; });
    if (run == std::begin(kRuns)) return cp;
    --run;
    if (cp > run->last || (cp - run->first) % run->stride != 0) return cp;
    // Signed arithmetic, because a delta may be negative.
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(cp) + run->delta);
}

}  // namespace

std::string to_lower_unicode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {  // the common case: ASCII
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
            ++i;
            continue;
        }
        const auto decoded = korvix::utf8::decode(text, i);
        if (!decoded) {
            // Only one byte is copied and skipped, so decoding resumes at the very next byte.
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const char32_t cp = decoded->code_point;
        // This letter becomes two code points, which a single delta cannot express.
        if (cp == 0x130) {
            out += "i\xCC\x87";  // LATIN CAPITAL LETTER I WITH DOT ABOVE: i + combining dot
        } else {
            korvix::utf8::append(out, lower_code_point(cp));
        }
        i += decoded->length;
    }
    return out;
}

}  // namespace korvix_engine::core
