#pragma once
// A key chord as the application stores and compares it: "ctrl+alt+h".
// Parsing gives the normal form (aliases resolved, modifiers in the stored
// order ctrl, alt, cmd, shift, then sided names), so equal chords are equal
// values; `identity` is the form every comparison uses; `keycaps` and
// `spokenName` are what views draw and read aloud.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::keys {

class KeyChord {
public:
    // "ctrl", "alt", "cmd", "shift": the stored order of the plain modifiers.
    static std::span<const std::string_view> modifierOrder();
    // "control" → "ctrl", "option" and "opt" → "alt", "command" → "cmd".
    static std::optional<std::string_view> modifierAlias(std::string_view name);
    // "lctrl", "rctrl", "lalt", "ralt", "lcmd", "rcmd", "lshift", "rshift":
    // accepted as written, never folded into the plain names.
    static std::span<const std::string_view> sidedModifiers();

    // The chord a text names, case-insensitively, or none (empty, unknown key,
    // unknown or repeated modifier, a bare key without modifier).
    static std::optional<KeyChord> parsing(std::string_view text);
    // Takes names that are already canonical; only sorts the modifiers.
    KeyChord(std::vector<std::string> modifiers, std::string key);

    const std::vector<std::string>& modifiers() const { return modifiers_; }
    const std::string& key() const { return key_; }

    // The stored form: modifiers in stored order, then the key, joined by "+".
    std::string serialized() const;
    // The comparison form: modifiers sorted as texts, then the key ("alt+ctrl+h").
    std::string identity() const;
    // A modifier other than exactly "shift" ("lshift" counts).
    bool hasPrimaryModifier() const;
    // One label per modifier (in the order ctrl, alt, shift, cmd) and one for the key.
    std::vector<std::string> keycaps() const;
    std::string spokenName() const;
    static std::string spokenName(std::span<const std::string> keycaps);
    // The keycaps joined and isolated left to right, for use inside a sentence.
    std::string inlineKeycaps() const;

    friend bool operator==(const KeyChord&, const KeyChord&) = default;

private:
    std::vector<std::string> modifiers_;
    std::string key_;
};

}  // namespace korvix_app::keys
