#pragma once
// Key chords as the engine reads them ("ctrl + alt - h": modifier words, a dash, a
// key name) and the test of whether two chord texts name the same physical keys
// through aliases ("left" and "leftarrow", "alt" and "lalt"), so a binding that
// another one would shadow can be refused.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/key_codes.h"
#include "engine/core/modifier_mask.h"

namespace korvix_engine::config {

struct ChordParts {
    std::optional<std::string_view> modifiers;  // none for a bare key
    std::string_view key;
};

// Cut at every "-" and trimmed: one piece is a bare key, two are the modifier words
// and the key; more pieces give none (a dash key is written "minus").
std::optional<ChordParts> split_chord(std::string_view chord);

// A chord resolved to what the keyboard sees.
struct PhysicalChord {
    ModifierMask modifiers;
    std::optional<KeyCode> code;  // none when no key has the name
    std::string key_name;         // after the alias ("left" → "leftarrow")
};

// None when the chord does not read (too many dashes, a word that is no modifier).
std::optional<PhysicalChord> resolve_physical_chord(std::string_view chord,
                                                    std::span<const KeymapEntry> keymap = {});

// Whether one key press would trigger both: the same key (by code, or by name when a
// name has no code) and modifiers that overlap (modifiers_overlap).
bool chords_collide(const PhysicalChord& a, const PhysicalChord& b);

// The two texts resolved and compared with chords_collide; false when either does
// not read. With the empty keymap keys resolve through the fixed tables alone.
bool same_physical_chord(std::string_view a, std::string_view b,
                         std::span<const KeymapEntry> keymap = {});

// Chords taken one by one, each checked against those taken before.
class PhysicalChordSet {
public:
    explicit PhysicalChordSet(std::span<const KeymapEntry> keymap = {}) : keymap_(keymap) {}

    // Adds the chord and gives none; when it collides with one added before, gives
    // that one's text instead (and is not added). A chord that does not read is not
    // added and gives none: its fault is reported where chords are read.
    std::optional<std::string> add(std::string_view chord);

private:
    struct Taken {
        ModifierMask modifiers;
        std::string chord;
    };
    std::span<const KeymapEntry> keymap_;
    std::map<std::string, std::vector<Taken>, std::less<>> by_key_;
};

}  // namespace korvix_engine::config
