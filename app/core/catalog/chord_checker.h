#pragma once
// Whether a chord is already taken: by another action's binding (which blocks
// saving), by one of the caller's reserved hot keys, by macOS, or by the
// VoiceOver modifier keys (advice only). Chords compare by identity.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app/core/keys/key_chord.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::catalog {

struct ChordWarning {
    struct Duplicate {
        std::string action;
        friend bool operator==(const Duplicate&, const Duplicate&) = default;
    };
    struct System {
        std::string name;
        friend bool operator==(const System&, const System&) = default;
    };
    struct Reserved {
        std::string name;
        friend bool operator==(const Reserved&, const Reserved&) = default;
    };
    struct VoiceOver {
        friend bool operator==(const VoiceOver&, const VoiceOver&) = default;
    };
    using Kind = std::variant<Duplicate, System, Reserved, VoiceOver>;

    Kind kind;
    bool blocksSaving() const { return std::holds_alternative<Duplicate>(kind); }
    friend bool operator==(const ChordWarning&, const ChordWarning&) = default;
};

class ChordChecker {
public:
    ChordChecker() = delete;

    // The warnings for putting `chord` on `action`: duplicates in binding
    // order, then reserved, system and VoiceOver. `reserved` maps chord
    // identities to their owner's display name.
    static std::vector<ChordWarning> warnings(const keys::KeyChord& chord, std::string_view action,
                                              const std::vector<settings::ShortcutBinding>& bindings,
                                              const std::map<std::string, std::string, std::less<>>& reserved);
    // Every chord identity bound more than once, with the actions binding it
    // in binding order (an action that binds a chord twice is listed twice).
    static std::map<std::string, std::vector<std::string>> duplicates(
        const std::vector<settings::ShortcutBinding>& bindings);
};

}  // namespace korvix_app::catalog
