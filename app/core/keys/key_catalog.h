#pragma once
// Every key a chord may name: its canonical name, its macOS virtual key code
// (the simulated desktop's keyboard uses the same codes), the aliases users
// write and the symbol drawn on its keycap. Tables are built once, on first
// use, and never change.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace korvix_app::keys {

struct KeyEntry {
    std::string_view name;
    std::uint16_t code;
};

struct KeyCatalog {
    // The 73 keys in table order: letters, digits, punctuation, named keys,
    // navigation, function keys.
    static std::span<const KeyEntry> entries();
    static const std::map<std::uint16_t, std::string>& namesByKeyCode();
    static const std::map<std::string, std::uint16_t, std::less<>>& keyCodesByName();
    static const std::set<std::string, std::less<>>& validKeyNames();
    // What users write for a key → its name ("=" → equal, "esc" → escape).
    static const std::map<std::string, std::string, std::less<>>& characterAliases();
    static const std::set<std::string, std::less<>>& functionKeys();
    // Modifier or key name → keycap symbol (sided modifiers share theirs).
    static const std::map<std::string, std::string, std::less<>>& symbols();

    // The canonical name of a key as written: lower-cased, an alias replaced
    // by its key; none when no key has that name ("plus").
    static std::optional<std::string> canonicalKey(std::string_view name);
};

}  // namespace korvix_app::keys
