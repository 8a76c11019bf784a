#pragma once
// The user's own names for the virtual workspaces 1 to 9 (stored under
// "workspaceNames" in settings.json, keyed by the number in decimal), and the
// rule by which workspace shortcuts give way to chords other features use.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::workspaces {

using StoredNames = std::map<std::string, std::string>;

struct WorkspaceNames {
    static constexpr std::int64_t firstNumber = 1;
    static constexpr std::int64_t lastNumber = 9;
    static constexpr std::size_t limit = 40;  // user-perceived characters

    // Line breaks become spaces, the ends are trimmed, at most 40 characters
    // are kept; none when nothing is left.
    static std::optional<std::string> clean(std::string_view proposed);
    // Only entries whose key is a number from 1 to 9 and whose name cleans to
    // something, keyed by the plain decimal number.
    static StoredNames sanitized(const StoredNames& stored);
    static std::map<std::int64_t, std::string> byNumber(const StoredNames& stored);
    // Sets (or, for a blank name, removes) one name; other entries stay as they are.
    static StoredNames renaming(std::int64_t number, std::string_view name, const StoredNames& stored);
    // "3 · Mail" for a named workspace (a name with bidirectional controls
    // isolated), else the localised "Workspace %d".
    static std::string label(std::int64_t number, const std::map<std::int64_t, std::string>& names);
};

struct WorkspaceShortcuts {
    // The bindings with every workspace chord whose identity is in
    // `identities` removed (chords that do not parse stay); other bindings,
    // and bindings that lost nothing, are unchanged.
    static std::vector<settings::ShortcutBinding> yielding(const std::set<std::string, std::less<>>& identities,
                                                           std::vector<settings::ShortcutBinding> bindings);
};

}  // namespace korvix_app::workspaces
