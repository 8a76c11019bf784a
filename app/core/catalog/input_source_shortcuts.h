#pragma once
// Whether a chord collides with macOS's shortcuts for switching keyboard input
// sources ("Select previous/next input source", symbolic hot keys 60 and 61).
// They only act with two or more keyboard input sources enabled. The system's
// values are read through `SystemShortcutReading`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

// A macOS symbolic hot key as the system stores it.
struct SymbolicHotKey {
    static constexpr std::int64_t kShift = 0x20000;
    static constexpr std::int64_t kControl = 0x40000;
    static constexpr std::int64_t kOption = 0x80000;
    static constexpr std::int64_t kCommand = 0x100000;

    bool enabled = false;
    std::int64_t keyCode = 0;
    std::int64_t modifiers = 0;  // other bits than the four above are ignored

    // The chord it stands for (whether enabled or not); none when the key code
    // names no key.
    std::optional<keys::KeyChord> chord() const;
    friend bool operator==(const SymbolicHotKey&, const SymbolicHotKey&) = default;
};

// Reads the system's shortcut settings; the live reader and a null reader
// (no hot keys, one input source) stand behind it.
class SystemShortcutReading {
public:
    virtual ~SystemShortcutReading() = default;
    virtual std::optional<SymbolicHotKey> symbolicHotKey(int id) const = 0;
    virtual std::optional<int> enabledInputSourceCount() const = 0;
};

class InputSourceShortcuts {
public:
    InputSourceShortcuts() = delete;

    struct Clash {
        int hotKeyID = 0;
        std::string name;  // localised
        friend bool operator==(const Clash&, const Clash&) = default;
    };

    // The overview hot key offered in place of one that clashes.
    static constexpr std::string_view replacementOverview = "ctrl+alt+o";

    // The first of the two system shortcuts (60, then 61) that has the chord's
    // identity, is enabled and can act; an unreadable entry counts as its default.
    static std::optional<Clash> clash(const keys::KeyChord& chord, const SystemShortcutReading& reader);
};

}  // namespace korvix_app::catalog
