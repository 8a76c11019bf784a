// Whether a configuration that has been read may be used: ranges, key forms,
// counts, window-rule patterns and shortcut chords, first fault first.

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <span>

#include "engine/core/chord_normal_form.h"
#include "engine/core/config.h"
#include "engine/core/key_chord.h"
#include "engine/core/title_pattern.h"
#include "base/json/messages.h"

namespace korvix_engine::core {

namespace {

using korvix::Status;

// The configuration's messages quote map keys and action names as written (a
// short front part of a long one), with control characters escaped so each
// message stays one line.
std::string quoted(std::string_view user_text) { return korvix::json::quote_for_message(user_text); }

// Decimal digits after at most one leading "+", with a value of at most `max`.
bool is_decimal_at_most(std::string_view text, std::uint64_t max) {
    // Just one sign is removed, so "+12" passes while "++1" fails at the second sign, and a lone
    // "+" fails as empty.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        unsigned digit = static_cast<unsigned>(c - '0');
        // Tests before multiplying, so value cannot overflow even when max is the largest 64-bit
        // number. With max 65535 and value 6553, digit 5 passes because (65535 - 5) / 10 is 6553,
        // and digit 6 fails because (65535 - 6) / 10 is 6552. max must be at least 9, or the
        // subtraction could wrap.
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    return true;
}

bool is_display_key(std::string_view key) {
    return is_decimal_at_most(key, std::numeric_limits<std::uint32_t>::max());
}

// Splits at the first colon. "1:5" passes; "1:" fails on its empty second part, and "1:2:3" fails
// because the remaining colon is not a digit.
bool is_workspace_key(std::string_view key) {
    std::size_t colon = key.find(':');
    if (colon == std::string_view::npos) return false;
    return is_display_key(key.substr(0, colon)) &&
           is_decimal_at_most(key.substr(colon + 1), std::numeric_limits<std::uint64_t>::max());
}

// U+0000-U+001F and U+007F-U+009F (the latter as C2 80 to C2 9F in UTF-8).
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // C2 by itself is no control character, since it also leads printable ones such as U+00A9,
        // so the next byte decides. The length test keeps the look-ahead inside the text.
        if (c == 0xC2 && i + 1 < text.size()) {
            unsigned char next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

bool slots_in_range(std::uint8_t slots) { return slots >= 1 && slots <= 4; }

// Both bounds are allowed; NaN and the infinities are refused.
bool ratio_in_range(double ratio) { return std::isfinite(ratio) && ratio >= 0.1 && ratio <= 1.0; }

// The caller must have made sure that rule.grid holds a value. For a floating rule "4:2:1:0:2:1"
// fits, as 1 + 2 is at most 4 and 0 + 1 at most 2; "4:2:3:0:2:1" is refused because 3 + 2 exceeds
// 4.
Status check_grid(const std::string& p, const Rule& rule) {
    std::vector<std::uint64_t> cells;
    std::string_view rest = *rule.grid;
    while (true) {
        std::size_t colon = rest.find(':');
        // Without a further colon, the count is npos and the piece is all that remains, which
        // makes it the last one.
        std::string_view piece = rest.substr(0, colon);
        if (!is_decimal_at_most(piece, 65535)) {
            return korvix::fail(p + ".grid: needs six whole-number cell coordinates");
        }
        // The check above has refused empty pieces, so front() has a character to read, and it has
        // bounded the value, so stoull cannot go out of range.
        if (piece.front() == '+') piece.remove_prefix(1);
        cells.push_back(std::stoull(std::string(piece)));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    // Sums of two 16-bit numbers in 64 bits cannot overflow.
    bool fits = cells.size() == 6 && rule.floating && cells[0] >= 1 && cells[1] >= 1 &&
                cells[4] >= 1 && cells[5] >= 1 && cells[2] + cells[4] <= cells[0] &&
                cells[3] + cells[5] <= cells[1];
    // A wrong number of cells also ends here: "4:2:1" has valid pieces but only three of them. The
    // size is tested first in the condition, so the indexed reads after it are not reached in that
    // case.
    if (!fits) return korvix::fail(p + ".grid: must fit the screen grid and requires floating=true");
    return {};
}

Status check_title_pattern(const std::string& p, const std::string& pattern) {
    // The length is limited before compiling, so an oversized pattern never reaches the regex
    // engine.
    if (pattern.size() > 2048) return korvix::fail(p + ".titleRegex: pattern is too long");
    auto compiled = config::TitlePattern::compile(pattern);
    if (compiled) return {};  // compiled only to check; not kept
    // The engine's message is cut to one line and escaped, because it may repeat parts of the
    // user's pattern.
    return korvix::fail(p + ".titleRegex: not supported by the engine (" +
                        korvix::json::escape_for_message(regex_error_summary(compiled.error().message)) +
                        "). The engine uses RE2 regex syntax: no lookahead, lookbehind or backreferences");
}

// Looks for duplicates in two steps: first by normalized spelling, then by physical key as the
// keymap resolves it. Both sets span all actions, so a chord repeated within one action is refused
// as well.
Status check_shortcuts(const ShortcutMap& shortcuts, std::span<const config::KeymapEntry> keymap) {
    // One set for the whole call: a chord may be bound once across all actions.
    std::set<std::string, std::less<>> normal_forms;
    // The same keys pressed through different spellings ("left" and "leftarrow",
    // "alt" and "lalt", "ö" and "semicolon" on a German layout) would leave one
    // binding dead; refuse them alike.
    config::PhysicalChordSet physical_chords(keymap);
    for (const auto& [action, shortcut] : shortcuts) {
        std::string p = "shortcuts." + quoted(action);
        if (!command_for_shortcut(action)) return korvix::fail(p + ": unknown shortcut action");
        auto bindings = shortcut.bindings();
        if (bindings.size() > 8) return korvix::fail(p + ": at most eight bindings are allowed per action");
        for (const std::string& binding : bindings) {
            // This comes before the duplicate tests because their messages insert the binding
            // unquoted; without control characters it cannot break the line.
            if (binding.empty() || binding.size() > 100 || has_control_character(binding)) {
                return korvix::fail(p + ": invalid shortcut");
            }
            // insert() reports false in second when the normal form is already present, so one
            // call both tests and records.
            if (!normal_forms.insert(normalize_chord(binding)).second) {
                return korvix::fail(p + ": " + binding + " is assigned more than once");
            }
            // A returned value is the earlier binding that uses the same key, and it is named in
            // the message so the user can find both.
            if (const auto earlier = physical_chords.add(binding)) {
                return korvix::fail(p + ": " + binding + " is assigned more than once: it is the same key as " +
                                    *earlier);
            }
        }
    }
    return {};
}

}  // namespace

// Requires '#' and exactly six hex digits in either case: "#1a2B3c" passes, the short form "#abc"
// does not.
bool is_hex_color(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return false;
    for (char c : text.substr(1)) {
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Picks the last line that is not blank and keeps what follows "error:" in it. From "a(\n
// ^\nerror: unclosed group\n" the empty end is skipped, the third line is chosen and the result is
// "unclosed group".
std::string regex_error_summary(std::string_view error) {
    auto trim = [](std::string_view s) {
        constexpr std::string_view space = " \t\r\n\f\v";
        std::size_t first = s.find_first_not_of(space);
        if (first == std::string_view::npos) return std::string_view();
        return s.substr(first, s.find_last_not_of(space) - first + 1);
    };
    std::string_view line;
    while (!error.empty()) {
        std::size_t cut = error.rfind('\n');
        std::string_view last = cut == std::string_view::npos ? error : error.substr(cut + 1);
        if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
        if (!trim(last).empty()) {
            line = trim(last);
            break;
        }
        // No line break is left, so the whole text was blank and line stays empty.
        if (cut == std::string_view::npos) break;
        error = error.substr(0, cut);
    }
    if (line.empty()) return "invalid pattern";
    std::size_t marker = line.find("error:");
    if (marker != std::string_view::npos) return std::string(trim(line.substr(marker + 6)));
    return std::string(line);
}

// The index counts from zero and gives the same "rules[0]" prefix that the reader's messages use.
// The first fault is returned, so later members go unchecked until it is mended.
Status rule_validate(std::size_t index, const Rule& rule) {
    std::string p = "rules[" + std::to_string(index) + "]";
    if (rule.bundle_id.empty() || rule.bundle_id.size() > 255 || has_control_character(rule.bundle_id)) {
        return korvix::fail(p + ".bundleId: invalid application bundle identifier");
    }
    if (rule.grid) {
        if (auto grid = check_grid(p, rule); !grid) return grid;
    }
    if (rule.title_regex) {
        if (auto pattern = check_title_pattern(p, *rule.title_regex); !pattern) return pattern;
    }
    // The reader admits any 8-bit number here, so 0 and 10 to 255 are stopped at this point.
    if (rule.workspace && (*rule.workspace < 1 || *rule.workspace > 9)) {
        return korvix::fail(p + ".workspace: must be between 1 and 9");
    }
    if (rule.width_ratio && !ratio_in_range(*rule.width_ratio)) {
        return korvix::fail(p + ".widthRatio: must be between 0.1 and 1.0");
    }
    if (rule.height_ratio && !ratio_in_range(*rule.height_ratio)) {
        return korvix::fail(p + ".heightRatio: must be between 0.1 and 1.0");
    }
    return {};
}

// Returns the first fault found, so the order of the tests decides which message the user sees.
// The keymap is used only for the shortcuts, to tell which spellings mean the same physical key.
Status Config::validate(std::span<const config::KeymapEntry> keymap) const {
    // Documents of schema 1 that came through from_value already carry 2 here.
    if (schema_version != 2) return korvix::fail("schemaVersion: unsupported version, expected 2");
    if (!slots_in_range(layout_slots)) return korvix::fail("layoutSlots: must be between 1 and 4");
    for (const auto& [key, policy] : display_layouts) {
        if (!is_display_key(key) || !slots_in_range(policy.slots)) {
            return korvix::fail("displayLayouts." + quoted(key) +
                                ": numeric display ID and 1 to 4 slots required");
        }
    }
    for (const auto& [key, policy] : workspace_layouts) {
        if (!is_workspace_key(key) || !slots_in_range(policy.slots)) {
            return korvix::fail("workspaceLayouts." + quoted(key) +
                                ": displayId:spaceId and 1 to 4 slots required");
        }
    }
    if (gap > 64) return korvix::fail("gap: must be between 0 and 64");
    if (animation_ms > 2000) return korvix::fail("animationMs: must be between 0 and 2000");
    if (edge_padding > 64) return korvix::fail("edgePadding: must be between 0 and 64");
    if (gesture_fingers != 3 && gesture_fingers != 4) return korvix::fail("gestureFingers: must be 3 or 4");
    // Zero is accepted apart from the range, so 0.0 and 0.3 pass while 0.2 is refused.
    bool width_ok = std::isfinite(new_window_width) &&
                    (new_window_width == 0.0 || (new_window_width >= 0.3 && new_window_width <= 1.0));
    if (!width_ok) return korvix::fail("newWindowWidth: must be 0 or between 0.3 and 1.0");
    if (!is_hex_color(border_color)) return korvix::fail("borderColor: must look like #RRGGBB");
    // The counts are tested before the loops over rules and shortcuts, which bounds the work of
    // compiling patterns and comparing chords.
    if (rules.size() > 256) return korvix::fail("rules: at most 256 rules are allowed");
    if (shortcuts.size() > 128) return korvix::fail("shortcuts: at most 128 actions are allowed");
    for (const auto& [key, axis] : display_axes) {
        if (!is_display_key(key)) return korvix::fail("displayAxes." + quoted(key) + ": display IDs must be numeric");
    }
    for (const auto& [key, axis] : workspace_axes) {
        if (!is_workspace_key(key)) {
            return korvix::fail("workspaceAxes." + quoted(key) + ": keys must look like displayId:spaceId");
        }
    }
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (auto rule = rule_validate(i, rules[i]); !rule) return rule;
    }
    return check_shortcuts(shortcuts, keymap);
}

}  // namespace korvix_engine::core
