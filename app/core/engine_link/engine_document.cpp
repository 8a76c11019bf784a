/*
 * Turns the user's settings into the JSON object the window engine is configured with.
 * engineDictionary drives the work: it first builds the display list, the shortcuts and the rules
 * with the functions above it, then sets every key in alphabetical order. The small helpers
 * convert single values: numbers to integers, enumerations to their raw values, maps to objects,
 * color text to upper case. Nothing here keeps state or reports an error; input that cannot be
 * converted is clamped, skipped or passed on in a simpler form.
 */
#include "app/core/engine_link/engine_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "app/core/keys/key_chord.h"

namespace korvix_app::engine_link {

namespace json = korvix::json;

namespace {

// Truncated toward zero; a value no integer can hold (only an unvalidated
// configuration has one) is clamped, and one that is no number is 0.
std::int64_t wholeNumber(double value) {
    // NaN would pass through the clamp unchanged, and casting it to an integer is undefined, so it
    // leaves here.
    if (std::isnan(value)) return 0;
    // Just under 2^63 (about 9.223e18), so the cast below is defined for infinities and huge
    // values too. Ordinary values only lose their fraction: 12.9 gives 12 and -3.7 gives -3.
    constexpr double limit = 9.2e18;
    return static_cast<std::int64_t>(std::clamp(std::trunc(value), -limit, limit));
}

json::Value policyValue(const settings::LayoutPolicy& policy) {
    json::Object object;
    object.set("mode", json::Value(coding::rawValue(policy.mode)));
    object.set("slots", json::Value(policy.slots));
    return json::Value(std::move(object));
}

// The converter runs once per entry, and the map's keys become the object's keys unchanged.
template <class T, class Convert>
json::Value mapValue(const std::map<std::string, T>& map, Convert convert) {
    json::Object object;
    for (const auto& [key, value] : map) object.set(key, convert(value));
    return json::Value(std::move(object));
}

json::Value axisValue(settings::LayoutAxis axis) { return json::Value(coding::rawValue(axis)); }

// Reads a display id from a settings key, or nothing unless the whole key is a decimal number of
// 32 bits. std::from_chars accepts no plus sign, so one is removed first: "+5" gives 5, while "+",
// "-1", "12a" and "4294967296" give nothing.
std::optional<std::uint32_t> displayNumber(std::string_view key) {
    if (!key.empty() && key.front() == '+') key.remove_prefix(1);
    std::uint32_t value = 0;
    const auto* end = key.data() + key.size();
    const auto [last, error] = std::from_chars(key.data(), end, value);
    if (key.empty() || error != std::errc() || last != end) return std::nullopt;
    return value;
}

// Changes ASCII letters only, whatever the locale; other bytes stay as they are.
std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

}  // namespace

// Both branches fill parts with the modifiers first and the key last, which the joining below
// relies on.
std::string engineChord(std::string_view chord) {
    std::vector<std::string> parts;
    if (auto parsed = keys::KeyChord::parsing(chord)) {
        parts = parsed->modifiers();
        parts.push_back(parsed->key());
    } else {
        std::string lower(chord);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        std::size_t start = 0;
        while (start <= lower.size()) {
            // The last piece has no "+" after it, so the end of the text stands in; start then
            // passes the size and the loop ends.
            const std::size_t plus = std::min(lower.find('+', start), lower.size());
            // Empty pieces are dropped: "Ctrl++H" leaves "ctrl" and "h", which becomes "ctrl - h".
            if (plus > start) parts.push_back(lower.substr(start, plus - start));
            start = plus + 1;
        }
    }
    // An empty text has no pieces, and back() below needs at least one.
    if (parts.empty()) return {};
    std::string text;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) text += (i == 0 ? "" : " + ") + parts[i];
    // A key without modifiers stands alone, with no dash before it.
    return text.empty() ? parts.back() : text + " - " + parts.back();
}

json::Object engineRule(const settings::WindowRule& rule) {
    json::Object object;
    object.set("bundleId", json::Value(rule.bundleIdentifier));
    object.set("floating", json::Value(rule.floating));
    // A floating rule leaves out its width, though a height that is set is still sent below.
    if (!rule.floating) object.set("widthRatio", json::Value(rule.preferredWidth));
    // These tests ask whether a value is present, not what it is, so an index of 0 is still sent.
    if (rule.index) object.set("index", json::Value(*rule.index));
    if (rule.grid) object.set("grid", json::Value(*rule.grid));
    if (rule.dontFocus) object.set("dontFocus", json::Value(*rule.dontFocus));
    if (rule.titleRegex) object.set("titleRegex", json::Value(*rule.titleRegex));
    if (rule.displayId) object.set("displayId", json::Value(*rule.displayId));
    if (rule.heightRatio) object.set("heightRatio", json::Value(*rule.heightRatio));
    if (rule.workspace) object.set("workspace", json::Value(*rule.workspace));
    return object;
}

// With display 2 switched off, connected displays 1 and 2 give [1], and display 2 alone gives [0].
// Connected displays keep their order, and one with no entry in the map counts as switched on.
std::vector<std::uint32_t> managedDisplayIDs(const std::map<std::string, bool>& enabledDisplays,
                                             const std::vector<std::uint32_t>& connected) {
    std::vector<std::uint32_t> off;
    for (const auto& [key, enabled] : enabledDisplays) {
        if (enabled) continue;
        // A key that is no display number is ignored and switches nothing off.
        if (auto id = displayNumber(key)) off.push_back(*id);
    }
    // A switched-off display counts even while disconnected: the result is then the explicit list
    // of connected ones, not the empty list.
    if (off.empty()) return {};
    std::vector<std::uint32_t> managed;
    for (std::uint32_t id : connected)
        if (std::find(off.begin(), off.end(), id) == off.end()) managed.push_back(id);
    // An empty list would mean every display, the opposite of what the user chose.
    if (managed.empty()) managed.push_back(0);
    return managed;
}

json::Object engineDictionary(const settings::AppConfiguration& c,
                              const std::vector<std::uint32_t>& connectedDisplays) {
    json::Array enabled;
    for (std::uint32_t id : managedDisplayIDs(c.enabledDisplays, connectedDisplays)) enabled.emplace_back(id);

    json::Object shortcuts;
    for (const auto& binding : c.shortcuts) {
        // A binding without a key adds no entry, so its action is absent rather than present with
        // an empty list.
        if (binding.key.empty()) continue;
        json::Array chords;
        for (const std::string& chord : binding.chords()) chords.emplace_back(engineChord(chord));
        shortcuts.set(binding.action, json::Value(std::move(chords)));
    }
    json::Array rules;
    for (const auto& rule : c.rules) rules.emplace_back(engineRule(rule));

    json::Object document;
    // Reduced motion overrides the user's duration, which is sent again once the setting is off.
    document.set("animationMs", json::Value(c.reducedMotion ? 0 : wholeNumber(c.animationMilliseconds)));
    document.set("axis", axisValue(c.axis));
    document.set("borderColor", json::Value(upperCased(c.borderColor)));
    document.set("borderEnabled", json::Value(c.focusBorder));
    document.set("centerMode", json::Value(coding::rawValue(c.centerMode)));
    document.set("dimInactive", json::Value(c.dimInactive));
    document.set("displayAxes", mapValue(c.displayAxes, axisValue));
    document.set("displayLayouts", mapValue(c.displayLayouts, policyValue));
    document.set("dragModifier", json::Value(coding::rawValue(c.dragModifier)));
    document.set("edgePadding", json::Value(wholeNumber(c.edgePadding)));
    document.set("enabledDisplays", json::Value(std::move(enabled)));
    document.set("focusFollowsMouse", json::Value(c.focusFollowsMouse));
    document.set("gap", json::Value(wholeNumber(c.gap)));
    document.set("gestureFingers", json::Value(c.gestureFingers));
    document.set("layoutMode", json::Value(coding::rawValue(c.layoutMode)));
    document.set("layoutSlots", json::Value(c.layoutSlots));
    document.set("modifierScroll", json::Value(c.modifierScroll));
    document.set("mouseFollowsFocus", json::Value(c.mouseFollowsFocus));
    // Passed on with its fraction, unlike the paddings and the gap, which are cut to whole
    // numbers.
    document.set("newWindowWidth", json::Value(c.newWindowWidth));
    document.set("reducedMotion", json::Value(c.reducedMotion));
    document.set("rules", json::Value(std::move(rules)));
    document.set("schemaVersion", json::Value(2));
    document.set("shortcuts", json::Value(std::move(shortcuts)));
    document.set("snapToWindows", json::Value(c.snapToWindows));
    document.set("trackpadGestures", json::Value(c.trackpadGestures));
    document.set("workspaceAxes", mapValue(c.workspaceAxes, axisValue));
    document.set("workspaceLayouts", mapValue(c.workspaceLayouts, policyValue));
    return document;
}

}  // namespace korvix_app::engine_link
