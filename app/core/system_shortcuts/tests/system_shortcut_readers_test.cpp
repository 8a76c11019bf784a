/*
 * Feeds the preference readers from domains held in memory, with well-formed and malformed values
 * side by side, and compares what they make of them. Two small builders produce the nested shapes
 * that macOS stores, with optional parts left out on request. The last test sets the live reader
 * against the one that never touches the system, through the clash check that uses both.
 */
#include "app/core/system_shortcuts/system_shortcut_readers.h"

#include <gtest/gtest.h>

namespace korvix_app::system_shortcuts {
namespace {

namespace json = korvix::json;
using catalog::SymbolicHotKey;

// Builds one hot-key entry. Without a value for enabled the key itself is absent, which is a
// different case from a stored false.
json::Value hotKey(json::Array parameters, std::optional<json::Value> enabled) {
    json::Object value;
    value.set("parameters", std::move(parameters));
    value.set("type", "standard");
    json::Object entry;
    entry.set("value", std::move(value));
    if (enabled) entry.set("enabled", *enabled);
    return entry;
}

TEST(SystemPreferencesShortcuts, ReadsSymbolicHotKeys) {
    preferences::MemoryPreferenceDomains domains;
    json::Object all;
    // The flag may be stored as a number: 0 reads as disabled here. The first parameter, 32, does
    // not appear in any result.
    all.set("60", hotKey({32, 49, 262144}, json::Value(0)));
    all.set("61", hotKey({32, 49, 786432}, std::nullopt));
    all.set("62", hotKey({32, 49}, json::Value(1)));  // too few parameters
    // A key code given as text is not converted, so the whole entry is refused.
    all.set("63", hotKey({32, "49", 0}, json::Value(1)));
    all.set("64", hotKey({32, 50, 0}, json::Value(true)));
    all.set("65", "not a dictionary");
    domains.set("com.apple.symbolichotkeys", "AppleSymbolicHotKeys", all);
    const SystemPreferencesShortcuts reader(domains);

    EXPECT_EQ(reader.symbolicHotKey(60), (SymbolicHotKey{false, 49, 262144}));
    EXPECT_EQ(reader.symbolicHotKey(61), (SymbolicHotKey{true, 49, 786432}));
    EXPECT_EQ(reader.symbolicHotKey(62), std::nullopt);
    EXPECT_EQ(reader.symbolicHotKey(63), std::nullopt);
    EXPECT_EQ(reader.symbolicHotKey(64), (SymbolicHotKey{true, 50, 0}));
    EXPECT_EQ(reader.symbolicHotKey(65), std::nullopt);
    EXPECT_EQ(reader.symbolicHotKey(99), std::nullopt);
    EXPECT_EQ(domains.synchronized().front(), "com.apple.symbolichotkeys");

    // The value now exists but is an array instead of a dictionary, which reads like a missing
    // one.
    domains.set("com.apple.symbolichotkeys", "AppleSymbolicHotKeys", json::Array{});
    EXPECT_EQ(reader.symbolicHotKey(60), std::nullopt);
}

// Builds one input source; without a kind the key is left out.
json::Value source(std::optional<json::Value> kind) {
    json::Object o;
    o.set("KeyboardLayout Name", "U.S.");
    if (kind) o.set("InputSourceKind", *kind);
    return o;
}

TEST(SystemPreferencesShortcuts, CountsKeyboardInputSources) {
    preferences::MemoryPreferenceDomains domains;
    const SystemPreferencesShortcuts reader(domains);
    // Nothing is stored yet, so the count is unknown. That differs from the stored empty list
    // further down, which counts as 0.
    EXPECT_EQ(reader.enabledInputSourceCount(), std::nullopt);

    domains.set("com.apple.HIToolbox", "AppleEnabledInputSources",
                json::Array{source(json::Value("Keyboard Layout")), source(json::Value("Non Keyboard Input Method"))});
    EXPECT_EQ(reader.enabledInputSourceCount(), 1);
    // A missing kind, a number and an unfamiliar text are all counted, since just the exact text
    // for non-keyboard methods leaves a source out.
    domains.set("com.apple.HIToolbox", "AppleEnabledInputSources",
                json::Array{source(std::nullopt), source(json::Value(7)), source(json::Value("Input Mode"))});
    EXPECT_EQ(reader.enabledInputSourceCount(), 3);
    domains.set("com.apple.HIToolbox", "AppleEnabledInputSources", json::Array{});
    EXPECT_EQ(reader.enabledInputSourceCount(), 0);
    domains.set("com.apple.HIToolbox", "AppleEnabledInputSources", json::Array{"text"});
    EXPECT_EQ(reader.enabledInputSourceCount(), std::nullopt);
}

TEST(NoSystemShortcuts, ReportsAMacWithoutClashes) {
    const NoSystemShortcuts none;
    EXPECT_EQ(none.symbolicHotKey(61), std::nullopt);
    EXPECT_EQ(none.enabledInputSourceCount(), 1);
    // The clash check needs two input sources, so it never finds one here.
    EXPECT_EQ(catalog::InputSourceShortcuts::clash(*keys::KeyChord::parsing("ctrl+alt+space"), none), std::nullopt);
    preferences::MemoryPreferenceDomains domains;
    domains.set("com.apple.HIToolbox", "AppleEnabledInputSources", json::Array{source(std::nullopt), source(std::nullopt)});
    // No symbolic hot keys are stored in these domains, so both readers return none for them. They
    // differ in the count alone, 2 here against 1 above, and that is enough to make the same chord
    // clash.
    const SystemPreferencesShortcuts live(domains);
    EXPECT_TRUE(catalog::InputSourceShortcuts::clash(*keys::KeyChord::parsing("ctrl+alt+space"), live));
}

}  // namespace
}  // namespace korvix_app::system_shortcuts
