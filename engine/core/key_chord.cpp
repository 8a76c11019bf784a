/*
 * Splits chord texts, resolves them to modifiers and a key, and tests whether two of them answer
 * to the same key press. Each comparison goes through resolve_physical_chord, so aliases and the
 * keymap count the same everywhere. PhysicalChordSet files chords under their key identity and so
 * compares modifiers only among chords of one key.
 */
#include "engine/core/key_chord.h"

#include "base/utf8/utf8.h"

namespace korvix_engine::config {
namespace {

// Keys that resolve are compared by code, the others by name; the two never meet.
std::string identity_of_key(const PhysicalChord& chord) {
    // The differing first characters keep a code apart from a name: code 18 gives "#18", an
    // unresolved name "18" gives "=18".
    if (chord.code) return std::string("#") + std::to_string(*chord.code);
    return "=" + chord.key_name;
}

}  // namespace

std::optional<ChordParts> split_chord(std::string_view chord) {
    const auto dash = chord.find('-');
    if (dash == std::string_view::npos) return ChordParts{std::nullopt, korvix::utf8::trim_white_space(chord)};
    const std::string_view key = chord.substr(dash + 1);
    // A second dash makes the chord unreadable, so "ctrl - alt - h" gives none.
    if (key.find('-') != std::string_view::npos) return std::nullopt;
    return ChordParts{korvix::utf8::trim_white_space(chord.substr(0, dash)), korvix::utf8::trim_white_space(key)};
}

std::optional<PhysicalChord> resolve_physical_chord(std::string_view chord,
                                                    std::span<const KeymapEntry> keymap) {
    const auto parts = split_chord(chord);
    if (!parts) return std::nullopt;
    // Stays empty for a bare key, which therefore collides only with chords that have no modifiers
    // either.
    ModifierMask modifiers;
    if (parts->modifiers) {
        auto parsed = parse_modifiers(*parts->modifiers);
        if (!parsed) return std::nullopt;
        modifiers = *parsed;
    }
    return PhysicalChord{modifiers, find_key_code(parts->key, keymap),
                         std::string(resolve_key_alias(parts->key))};
}

bool chords_collide(const PhysicalChord& a, const PhysicalChord& b) {
    // "alt - left" and "lalt - leftarrow" collide: both keys resolve to code 123, and the left alt
    // key satisfies both modifier parts.
    return identity_of_key(a) == identity_of_key(b) && modifiers_overlap(a.modifiers, b.modifiers);
}

bool same_physical_chord(std::string_view a, std::string_view b,
                         std::span<const KeymapEntry> keymap) {
    const auto first = resolve_physical_chord(a, keymap);
    const auto second = resolve_physical_chord(b, keymap);
    return first && second && chords_collide(*first, *second);
}

std::optional<std::string> PhysicalChordSet::add(std::string_view chord) {
    // keymap_ is a view, so the entries given to the constructor must outlive the set.
    const auto resolved = resolve_physical_chord(chord, keymap_);
    if (!resolved) return std::nullopt;
    auto& taken = by_key_[identity_of_key(*resolved)];
    // One key can hold several chords with disjoint modifiers, such as "cmd - h" and "alt - h";
    // the earliest added that overlaps is reported.
    for (const Taken& earlier : taken) {
        if (modifiers_overlap(earlier.modifiers, resolved->modifiers)) return earlier.chord;
    }
    taken.push_back({resolved->modifiers, std::string(chord)});
    return std::nullopt;
}

}  // namespace korvix_engine::config
