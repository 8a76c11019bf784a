/*
 * Cleans, stores and displays workspace names, and strips workspace shortcuts of chords that are
 * taken. Stored text passes through sanitized(), which validates keys and runs clean() on the
 * names, before byNumber() turns it into the numeric map that label() reads. renaming() uses the
 * same clean() but works on the raw stored map. The functions return new values and leave the
 * caller's map untouched.
 */
#include "app/core/workspaces/workspace_names.h"

#include <charconv>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/text/text.h"

namespace korvix_app::workspaces {

namespace {

// Each newline character (CR LF counts as two) becomes one space.
std::string newlinesToSpaces(std::string_view s) {
    // The Unicode separators take two or three bytes in UTF-8, so they are matched as prefixes and
    // skipped whole.
    static constexpr std::string_view kNewlines[] = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        bool replaced = false;
        for (std::string_view newline : kNewlines) {
            if (s.substr(i).starts_with(newline)) {
                out += ' ';
                i += newline.size();
                replaced = true;
                break;
            }
        }
        // Other text is copied byte by byte, which keeps multi-byte characters intact.
        if (!replaced) out += s[i++];
    }
    return out;
}

// An optional sign and ASCII digits, within the signed 64-bit range.
std::optional<std::int64_t> workspaceNumberOf(std::string_view key) {
    // std::from_chars accepts a minus sign but no plus, so a leading plus is removed first.
    if (key.starts_with('+')) key.remove_prefix(1);
    if (key.empty() || key.starts_with('+')) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    // The end check refuses trailing text such as "3a"; a number beyond 64 bits sets the error.
    if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> WorkspaceNames::clean(std::string_view proposed) {
    // The first trim keeps leading blanks from using up the limit; the second removes a blank left
    // at the cut. For example, 39 letters, a space and another word are cut to 40 characters, then
    // trimmed to the 39 letters.
    std::string name = text::trimmed(text::truncateGraphemes(text::trimmed(newlinesToSpaces(proposed)), limit));
    if (name.empty()) return std::nullopt;
    return name;
}

StoredNames WorkspaceNames::sanitized(const StoredNames& stored) {
    StoredNames clean;
    for (const auto& [key, value] : stored) {
        auto number = workspaceNumberOf(key);
        if (!number || *number < firstNumber || *number > lastNumber) continue;
        // Different spellings fall together here: "03" and "3" both become "3". The map visits
        // "03" first, so the name under "3" wins if both clean to something.
        if (auto name = WorkspaceNames::clean(value)) clean[std::to_string(*number)] = std::move(*name);
    }
    return clean;
}

std::map<std::int64_t, std::string> WorkspaceNames::byNumber(const StoredNames& stored) {
    std::map<std::int64_t, std::string> names;
    // The keys are "1" to "9" after sanitized(), so std::stoll cannot throw and no two entries
    // collide.
    for (auto& [key, value] : sanitized(stored)) names.emplace(std::stoll(key), value);
    return names;
}

StoredNames WorkspaceNames::renaming(std::int64_t number, std::string_view name, const StoredNames& stored) {
    if (number < firstNumber || number > lastNumber) return stored;
    // Copies the raw map, so entries that sanitized() would drop survive a rename.
    StoredNames changed = stored;
    if (auto cleaned = clean(name)) {
        changed[std::to_string(number)] = std::move(*cleaned);
    } else {
        changed.erase(std::to_string(number));
    }
    return changed;
}

std::string WorkspaceNames::label(std::int64_t number, const std::map<std::int64_t, std::string>& names) {
    if (auto found = names.find(number); found != names.end()) {
        return std::to_string(number) + " \u00b7 " + text::composable(found->second);
    }
    return localization::formatCount(localization::L("Workspace %d"), number);
}

std::vector<settings::ShortcutBinding> WorkspaceShortcuts::yielding(
    const std::set<std::string, std::less<>>& identities, std::vector<settings::ShortcutBinding> bindings) {
    if (identities.empty()) return bindings;
    for (settings::ShortcutBinding& binding : bindings) {
        if (!catalog::ShortcutCatalog::workspaceNumber(binding.action)) continue;
        std::vector<std::string> kept;
        bool removed = false;
        for (std::string& chord : binding.chords()) {
            auto parsed = keys::KeyChord::parsing(chord);
            if (parsed && identities.contains(parsed->identity())) {
                removed = true;
                continue;
            }
            kept.push_back(std::move(chord));
        }
        // A binding that lost nothing keeps its original key text; rebuilding is for changed ones.
        if (!removed) continue;
        // The remaining chords are joined in their old order: losing B from A;B;C gives A;C. If
        // none remain, the key stays empty.
        binding.key.clear();
        for (const std::string& chord : kept) {
            if (!binding.key.empty()) binding.key += ';';
            binding.key += chord;
        }
    }
    return bindings;
}

}  // namespace korvix_app::workspaces
