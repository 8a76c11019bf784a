/*
 * Turns two macOS preference values into what the hot-key clash check asks for: one symbolic hot
 * key, and the number of enabled keyboard input sources. Both methods synchronize the domain, copy
 * the value and check its shape step by step. Nothing is kept between calls, so a later call reads
 * the preferences again.
 */
#include "app/core/system_shortcuts/system_shortcut_readers.h"

#include <string>

namespace korvix_app::system_shortcuts {

using preferences::PreferenceValue;

std::optional<catalog::SymbolicHotKey> SystemPreferencesShortcuts::symbolicHotKey(int id) const {
    constexpr std::string_view domain = "com.apple.symbolichotkeys";
    domains_.synchronize(domain);
    // The entry, value and parameters pointers below lead into this copy, so it must outlive them.
    const auto all = domains_.copyValue("AppleSymbolicHotKeys", domain);
    if (!all || !all->is_object()) return std::nullopt;
    const PreferenceValue* entry = all->find(std::to_string(id));
    if (!entry || !entry->is_object()) return std::nullopt;
    const PreferenceValue* value = entry->find("value");
    const PreferenceValue* parameters = value ? value->find("parameters") : nullptr;
    // Indexes 1 and 2 are read next, so fewer than three parameters have to be turned away first.
    if (!parameters || !parameters->is_array() || parameters->as_array().size() < 3) return std::nullopt;
    const auto keyCode = preferences::integerValue(parameters->as_array()[1]);
    const auto modifiers = preferences::integerValue(parameters->as_array()[2]);
    if (!keyCode || !modifiers) return std::nullopt;
    const PreferenceValue* enabled = entry->find("enabled");
    const auto enabledFlag = enabled ? preferences::booleanValue(*enabled) : std::nullopt;
    // A missing flag, or one that does not read as a boolean, counts as enabled.
    return catalog::SymbolicHotKey{enabledFlag.value_or(true), *keyCode, *modifiers};
}

std::optional<int> SystemPreferencesShortcuts::enabledInputSourceCount() const {
    constexpr std::string_view domain = "com.apple.HIToolbox";
    domains_.synchronize(domain);
    const auto sources = domains_.copyValue("AppleEnabledInputSources", domain);
    if (!sources || !sources->is_array()) return std::nullopt;
    int count = 0;
    for (const PreferenceValue& source : sources->as_array()) {
        // One malformed entry voids the whole count, whereas an entry with a missing or non-text
        // kind is counted.
        if (!source.is_object()) return std::nullopt;
        const PreferenceValue* kind = source.find("InputSourceKind");
        if (kind && kind->is_string() && kind->as_string() == "Non Keyboard Input Method") continue;
        ++count;
    }
    return count;
}

}  // namespace korvix_app::system_shortcuts
