#pragma once
// The readers of macOS's own shortcuts behind the hot-key clash check: one
// that reads the current user's preferences, and one for environments that
// must not touch the system (no shortcuts, a single input source).

#include <optional>

#include "app/core/catalog/input_source_shortcuts.h"
#include "app/core/preferences/preference_domains.h"

namespace korvix_app::system_shortcuts {

class SystemPreferencesShortcuts final : public catalog::SystemShortcutReading {
public:
    explicit SystemPreferencesShortcuts(preferences::PreferenceDomains& domains) : domains_(domains) {}

    // "AppleSymbolicHotKeys" of "com.apple.symbolichotkeys", the entry under
    // the number: its key code and modifiers (parameters 1 and 2), enabled
    // unless it says otherwise; none when anything is missing or malformed.
    std::optional<catalog::SymbolicHotKey> symbolicHotKey(int id) const override;
    // "AppleEnabledInputSources" of "com.apple.HIToolbox", leaving out input
    // methods that are not keyboards; none when unreadable.
    std::optional<int> enabledInputSourceCount() const override;

private:
    preferences::PreferenceDomains& domains_;
};

class NoSystemShortcuts final : public catalog::SystemShortcutReading {
public:
    std::optional<catalog::SymbolicHotKey> symbolicHotKey(int) const override { return std::nullopt; }
    std::optional<int> enabledInputSourceCount() const override { return 1; }
};

}  // namespace korvix_app::system_shortcuts
