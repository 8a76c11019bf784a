// The configuration's validation: its limits, its rules and its shortcuts.
#include <charconv>
#include <cmath>
#include <limits>

#include <re2/re2.h>

#include "app/core/catalog/chord_checker.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/keys/key_catalog.h"
#include "app/core/keys/key_chord.h"
#include "app/core/settings/app_configuration.h"
#include "app/core/text/text.h"

namespace korvix_app::settings {

namespace {

using Verdict = korvix::Result<void, ConfigurationError>;

// Written so that NaN falls outside every range.
bool within(double value, double low, double high) { return value >= low && value <= high; }

// Digits with an optional leading "+", no blanks, at most `max`.
bool isUnsignedDecimal(std::string_view text, std::uint64_t max) {
    // std::from_chars takes no leading plus, so one is removed by hand and a second sign is
    // refused: "+7" passes, "++7", "+-7" and "" do not.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+') || text.starts_with('-')) return false;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "12a" fails, and a number beyond 64 bits comes back as
    // an error instead of wrapping around before it is compared with `max`.
    return error == std::errc() && end == text.data() + text.size() && value <= max;
}

// Display ids are limited to 32 bits: "4294967295" is a key, "4294967296" is not.
bool isDisplayKey(std::string_view key) { return isUnsignedDecimal(key, 0xFFFF'FFFF); }

// A signed 64-bit decimal integer ("-3", "+3", "3"); none for anything else.
std::optional<std::int64_t> gridNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.starts_with('+')) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Title patterns compile with RE2 under the same options as the engine's, so
// the application never keeps a pattern the engine would refuse.
bool isEngineTitlePattern(const std::string& pattern) {
    RE2::Options options;
    // A bad pattern is ordinary user input here and is reported through the result, so RE2 need
    // not log it.
    options.set_log_errors(false);
    // RE2 refuses a pattern whose compiled form does not fit this 1 MiB budget, so the number
    // helps decide which patterns count as valid and must stay equal to the engine's.
    options.set_max_mem(std::int64_t{1} << 20);
    RE2 compiled(pattern, options);
    return compiled.ok();
}

// Each refusal is the same invalidRule, so the order of the tests does not show in the result.
// Optional fields are tested just when they are set.
Verdict checkRule(const WindowRule& rule) {
    const std::string& bundle = rule.bundleIdentifier;
    if (bundle.empty() || text::graphemeCount(bundle) > 255 || text::hasControlOrFormatCharacter(bundle)) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    if (!std::isfinite(rule.preferredWidth) || !within(rule.preferredWidth, 0.1, 1.0)) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    if (rule.index && (*rule.index < 0 || *rule.index > 1000)) return korvix::fail(ConfigurationError::invalidRule);
    if (rule.heightRatio && (!std::isfinite(*rule.heightRatio) || !within(*rule.heightRatio, 0.1, 1.0))) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    if (rule.workspace && (*rule.workspace < 1 || *rule.workspace > 9)) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    // The length is tested first, so a pattern of more than 1000 graphemes is refused without
    // being compiled.
    if (rule.titleRegex &&
        (text::graphemeCount(*rule.titleRegex) > 1000 || !isEngineTitlePattern(*rule.titleRegex))) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    if (rule.grid) return AppConfiguration::validateGrid(*rule.grid, rule.floating);
    return {};
}

// An action may go without a shortcut: an empty key passes once the action is known. Any other key
// must yield one to eight chords.
Verdict checkBinding(const ShortcutBinding& binding) {
    if (!catalog::ShortcutCatalog::knownActions().contains(binding.action)) {
        return korvix::fail(ConfigurationError::invalidShortcut);
    }
    if (binding.key.empty()) return {};
    const std::vector<std::string> chords = binding.chords();
    if (chords.empty() || chords.size() > 8) return korvix::fail(ConfigurationError::invalidShortcut);
    for (const std::string& text : chords) {
        auto chord = keys::KeyChord::parsing(text);
        // The text must equal what parsing and serialising give back, so a chord is stored in one
        // spelling. Without a primary modifier, just a function key will do.
        if (!chord || chord->serialized() != text || chord->modifiers().size() > 4 ||
            (!chord->hasPrimaryModifier() && !keys::KeyCatalog::functionKeys().contains(chord->key()))) {
            return korvix::fail(ConfigurationError::invalidShortcut);
        }
    }
    return {};
}

bool isHexColor(std::string_view color) {
    if (color.size() != 7 || color[0] != '#') return false;
    for (char c : color.substr(1)) {
        // The cast matters because std::isxdigit is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

// Needs exactly one colon with a number on both sides: "1:5" is a key, while "15", "1:" and
// "1:2:3" are not.
bool AppConfiguration::isWorkspaceKey(std::string_view key) {
    const std::size_t colon = key.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view display = key.substr(0, colon);
    const std::string_view space = key.substr(colon + 1);
    if (space.find(':') != std::string_view::npos) return false;
    return isDisplayKey(display) && isUnsignedDecimal(space, std::numeric_limits<std::uint64_t>::max());
}

// Reads columns, rows, x, y, width and height, and accepts them when the cell area lies inside the
// grid. With "4:2:3:0:1:2", x 3 leaves one column, enough for width 1; "4:2:3:0:2:2" needs two and
// is refused.
Verdict AppConfiguration::validateGrid(std::string_view grid, bool floating) {
    std::vector<std::int64_t> numbers;
    std::string_view rest = grid;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // Without a further colon, substr takes the whole remainder, and the break below ends the
        // loop after this last piece.
        const std::string_view piece = rest.substr(0, colon);
        if (!piece.empty()) {
            if (auto n = gridNumber(piece)) numbers.push_back(*n);
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    // Must come before the numbers are read by index, since the lines below rely on all six being
    // there. A grid on a rule that does not float is refused here too.
    if (!floating || numbers.size() != 6) return korvix::fail(ConfigurationError::invalidRule);
    const std::int64_t columns = numbers[0], rows = numbers[1], x = numbers[2], y = numbers[3];
    const std::int64_t width = numbers[4], height = numbers[5];
    if (columns <= 0 || rows <= 0 || x < 0 || y < 0 || width <= 0 || height <= 0) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    // All four are positive or zero, so "x + width ≤ columns" is checked without overflow.
    if (x > columns || width > columns - x || y > rows || height > rows - y) {
        return korvix::fail(ConfigurationError::invalidRule);
    }
    return {};
}

// Stops at the first refused rule; the caller learns the kind of error but not which rule caused
// it.
Verdict AppConfiguration::validateRules() const {
    for (const WindowRule& rule : rules) {
        if (auto verdict = checkRule(rule); !verdict) return verdict;
    }
    return {};
}

Verdict AppConfiguration::validateShortcuts() const {
    for (const ShortcutBinding& binding : shortcuts) {
        if (auto verdict = checkBinding(binding); !verdict) return verdict;
    }
    return {};
}

// The order decides which error the user sees when several things are wrong: plain limits, then
// single rules, then single shortcuts, then map keys and slots, and repeated actions or chords
// last.
Verdict AppConfiguration::validated(const AppConfiguration* changedFrom) const {
    // Without a predecessor both lists count as changed. Otherwise they are compared as whole
    // vectors, so editing or moving one rule has the full list checked again.
    const bool rulesChanged = !changedFrom || changedFrom->rules != rules;
    const bool shortcutsChanged = !changedFrom || changedFrom->shortcuts != shortcuts;
    constexpr auto invalid = ConfigurationError::invalidValues;

    // The list sizes are limited here, ahead of the checks on single entries, so at most 256 rules
    // get their patterns compiled. A new window width of 0 is accepted as a value of its own,
    // outside the range 0.3 to 1.0.
    const bool plainLimits = within(gap, 0, 64) && within(animationMilliseconds, 0, 600) &&
                             rules.size() <= 256 && shortcuts.size() <= 100 && within(edgePadding, 0, 64) &&
                             (gestureFingers == 3 || gestureFingers == 4) && isHexColor(borderColor) &&
                             (newWindowWidth == 0 || (std::isfinite(newWindowWidth) && within(newWindowWidth, 0.3, 1.0)));
    if (!plainLimits) return korvix::fail(invalid);
    if (rulesChanged) {
        if (auto verdict = validateRules(); !verdict) return verdict;
    }
    if (shortcutsChanged) {
        if (auto verdict = validateShortcuts(); !verdict) return verdict;
    }

    for (const auto& entry : displayAxes) {
        if (!isDisplayKey(entry.first)) return korvix::fail(invalid);
    }
    for (const auto& entry : enabledDisplays) {
        if (!isDisplayKey(entry.first)) return korvix::fail(invalid);
    }
    for (const auto& entry : workspaceAxes) {
        if (!isWorkspaceKey(entry.first)) return korvix::fail(invalid);
    }
    if (layoutSlots < 1 || layoutSlots > 4) return korvix::fail(invalid);
    for (const auto& entry : displayLayouts) {
        if (!isDisplayKey(entry.first)) return korvix::fail(invalid);
    }
    for (const auto& entry : workspaceLayouts) {
        if (!isWorkspaceKey(entry.first)) return korvix::fail(invalid);
    }
    // Both maps hold the same policy type and keep the same bounds as layoutSlots above, because
    // layoutPolicy() may return any of the three.
    for (const auto* policies : {&displayLayouts, &workspaceLayouts}) {
        for (const auto& entry : *policies) {
            if (entry.second.slots < 1 || entry.second.slots > 4) return korvix::fail(invalid);
        }
    }

    // Runs after the bindings passed one by one, so the chords compared here are already in their
    // serialised spelling.
    if (shortcutsChanged) {
        // Holds views of the action names inside `shortcuts`, which stays unchanged during this
        // call.
        std::set<std::string_view> actions;
        for (const ShortcutBinding& binding : shortcuts) {
            if (!actions.insert(binding.action).second) return korvix::fail(ConfigurationError::duplicateShortcut);
        }
        if (!catalog::ChordChecker::duplicates(shortcuts).empty()) {
            return korvix::fail(ConfigurationError::duplicateShortcut);
        }
    }
    return {};
}

}  // namespace korvix_app::settings
