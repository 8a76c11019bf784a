/*
 * Compares a chord with the system's two input source shortcuts. clash() reads each one through
 * the reader, turns it into a KeyChord with SymbolicHotKey::chord(), and compares identities, so
 * both sides go through the same chord type.
 */
#include "app/core/catalog/input_source_shortcuts.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "app/core/keys/key_catalog.h"
#include "app/core/localization/localizer.h"

namespace korvix_app::catalog {

std::optional<keys::KeyChord> SymbolicHotKey::chord() const {
    // Checked before the cast below, which would wrap a negative code onto a real one: -65487
    // would become 49.
    if (keyCode < 0) return std::nullopt;
    // Codes past the 16-bit range are looked up as 65535, which names no key.
    auto code = static_cast<std::uint16_t>(std::min<std::int64_t>(keyCode, std::numeric_limits<std::uint16_t>::max()));
    const auto& names = keys::KeyCatalog::namesByKeyCode();
    auto name = names.find(code);
    if (name == names.end()) return std::nullopt;
    std::vector<std::string> modifierNames;
    if (modifiers & kControl) modifierNames.emplace_back("ctrl");
    if (modifiers & kOption) modifierNames.emplace_back("alt");
    if (modifiers & kCommand) modifierNames.emplace_back("cmd");
    if (modifiers & kShift) modifierNames.emplace_back("shift");
    return keys::KeyChord(std::move(modifierNames), name->second);
}

std::optional<InputSourceShortcuts::Clash> InputSourceShortcuts::clash(const keys::KeyChord& chord,
                                                                       const SystemShortcutReading& reader) {
    auto sources = reader.enabledInputSourceCount();
    // An unreadable count is treated like a single source: no clash is reported.
    if (!sources || *sources < 2) return std::nullopt;
    struct Row {
        int id;
        const char* name;
        SymbolicHotKey fallback;
    };
    constexpr std::int64_t space = 49;
    const Row rows[] = {
        {60, "Select previous input source", {true, space, SymbolicHotKey::kControl}},
        {61, "Select next input source", {true, space, SymbolicHotKey::kControl | SymbolicHotKey::kOption}},
    };
    const std::string identity = chord.identity();
    for (const auto& row : rows) {
        // The default replaces only an entry that cannot be read; one read as disabled stays
        // disabled and is skipped.
        SymbolicHotKey hotKey = reader.symbolicHotKey(row.id).value_or(row.fallback);
        // chord() ignores the enabled flag, so it has to be tested here.
        if (!hotKey.enabled) continue;
        auto systemChord = hotKey.chord();
        if (systemChord && systemChord->identity() == identity) return Clash{row.id, localization::L(row.name)};
    }
    return std::nullopt;
}

}  // namespace korvix_app::catalog
