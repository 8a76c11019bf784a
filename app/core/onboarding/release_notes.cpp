/*
 * Holds the release notes and decides whether to show them after an update. Version strings are
 * split into integers and compared piece by piece, and both the choice of an entry and the
 * decision to show it rest on that comparison.
 */
#include "app/core/onboarding/release_notes.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace korvix_app::onboarding {

namespace {

// A piece read as a decimal integer with an optional sign; anything else,
// overflow included, is 0.
std::int64_t versionPiece(std::string_view piece) {
    // std::from_chars accepts a minus but no plus, so the plus is removed by hand. The digit test
    // after it keeps "+-5" from being read as -5.
    const bool plus = piece.starts_with('+');
    if (plus) piece.remove_prefix(1);
    if (piece.empty() || (plus && (piece[0] < '0' || piece[0] > '9'))) return 0;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // A number followed by other characters is rejected whole: "1b" gives 0, not 1.
    if (error != std::errc() || end != piece.data() + piece.size()) return 0;
    return value;
}

std::vector<std::int64_t> versionPieces(std::string_view version) {
    std::vector<std::int64_t> pieces;
    std::size_t start = 0;
    while (start <= version.size()) {
        // Clamping to the size makes the last piece end at the string's end, after which the start
        // passes the size and the loop stops. Empty pieces are skipped, so "1..2" reads as 1, 2.
        const std::size_t dot = std::min(version.find('.', start), version.size());
        if (dot > start) pieces.push_back(versionPiece(version.substr(start, dot - start)));
        start = dot + 1;
    }
    return pieces;
}

}  // namespace

const std::vector<ReleaseNotes::Entry>& ReleaseNotes::entries() {
    static const std::vector<Entry> notes = {
        {"0.1.0",
         {"A guided first run, and a five-move tutorial that watches your real windows.",
          "A keycap shortcut editor with warnings for clashes with macOS shortcuts.",
          "New actions: first and last window, cycle width, full width, next display, float, equalize and pause.",
          "A menu bar popover with a live minimap, profile hotkeys, and profiles that switch when your displays "
          "change.",
          "Steadier engine: it restarts itself, keeps a log, and no longer interrupts you with alerts."}},
    };
    return notes;
}

std::strong_ordering ReleaseNotes::compare(std::string_view a, std::string_view b) {
    const std::vector<std::int64_t> x = versionPieces(a), y = versionPieces(b);
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        // Missing pieces count as 0, which makes "1.2" equal to "1.2.0".
        const std::int64_t p = i < x.size() ? x[i] : 0, q = i < y.size() ? y[i] : 0;
        if (p != q) return p <=> q;
    }
    return std::strong_ordering::equal;
}

// Picks the latest entry that is not newer than the given version, whatever the order of the list.
// With the single entry 0.1.0, version 0.2.0 still gets those notes and 0.0.9 gets none. The
// pointer stays valid because the list is static.
std::optional<ReleaseNotes::Entry> ReleaseNotes::entry(std::string_view version) {
    const Entry* newest = nullptr;
    for (const Entry& e : entries()) {
        if (compare(e.version, version) > 0) continue;
        if (!newest || compare(e.version, newest->version) > 0) newest = &e;
    }
    if (!newest) return std::nullopt;
    return *newest;
}

bool ReleaseNotes::shouldShow(const std::optional<std::string>& lastSeen, std::string_view current, bool onboarded) {
    if (!onboarded) return false;
    // An equal or older current version shows nothing, so going back to an earlier release stays
    // quiet. With no version seen yet, the notes appear if an entry fits.
    if (lastSeen && compare(*lastSeen, current) >= 0) return false;
    return entry(current).has_value();
}

}  // namespace korvix_app::onboarding
