/*
 * Holds the key table and the lookups derived from it. The maps by code and by name and the set of
 * valid names are filled from kKeyEntries, so a key added there reaches all three; aliases,
 * function keys and symbols are separate lists that have to be kept in step by hand.
 * canonicalKey() ties aliases and valid names together and turns user input into a table name. The
 * tables are function-local statics, so the returned references stay valid while the program runs.
 */
#include "app/core/keys/key_catalog.h"

#include <array>

#include "app/core/text/text.h"

namespace korvix_app::keys {

namespace {

// The size is written out: a surplus entry does not compile, but a missing one would leave an
// element with an empty name and code 0, which is also the code of "a". Change the number together
// with the list.
constexpr std::array<KeyEntry, 73> kKeyEntries = {{
    {"a", 0},       {"b", 11},         {"c", 8},          {"d", 2},           {"e", 14},
    {"f", 3},       {"g", 5},          {"h", 4},          {"i", 34},          {"j", 38},
    {"k", 40},      {"l", 37},         {"m", 46},         {"n", 45},          {"o", 31},
    {"p", 35},      {"q", 12},         {"r", 15},         {"s", 1},           {"t", 17},
    {"u", 32},      {"v", 9},          {"w", 13},         {"x", 7},           {"y", 16},
    {"z", 6},
    {"1", 18},      {"2", 19},         {"3", 20},         {"4", 21},          {"5", 23},
    {"6", 22},      {"7", 26},         {"8", 28},         {"9", 25},          {"0", 29},
    {"equal", 24},  {"minus", 27},     {"rightbracket", 30}, {"leftbracket", 33}, {"quote", 39},
    {"semicolon", 41}, {"backslash", 42}, {"comma", 43},  {"slash", 44},      {"period", 47},
    {"grave", 50},
    {"return", 36}, {"tab", 48},       {"space", 49},     {"delete", 51},     {"escape", 53},
    {"left", 123},  {"right", 124},    {"down", 125},     {"up", 126},        {"home", 115},
    {"pageup", 116}, {"forwarddelete", 117}, {"end", 119}, {"pagedown", 121},
    {"f1", 122},    {"f2", 120},       {"f3", 99},        {"f4", 118},        {"f5", 96},
    {"f6", 97},     {"f7", 98},        {"f8", 100},       {"f9", 101},        {"f10", 109},
    {"f11", 103},   {"f12", 111},
}};

}  // namespace

std::span<const KeyEntry> KeyCatalog::entries() { return kKeyEntries; }

const std::map<std::uint16_t, std::string>& KeyCatalog::namesByKeyCode() {
    static const auto table = [] {
        std::map<std::uint16_t, std::string> t;
        // emplace keeps the first entry for a code, so two names sharing one would lose the later
        // name here while both stayed in keyCodesByName().
        for (const KeyEntry& e : kKeyEntries) t.emplace(e.code, std::string(e.name));
        return t;
    }();
    return table;
}

// std::less<> lets callers search with a string_view without building a string first.
const std::map<std::string, std::uint16_t, std::less<>>& KeyCatalog::keyCodesByName() {
    static const auto table = [] {
        std::map<std::string, std::uint16_t, std::less<>> t;
        for (const KeyEntry& e : kKeyEntries) t.emplace(std::string(e.name), e.code);
        return t;
    }();
    return table;
}

const std::set<std::string, std::less<>>& KeyCatalog::validKeyNames() {
    static const auto names = [] {
        std::set<std::string, std::less<>> s;
        for (const KeyEntry& e : kKeyEntries) s.emplace(e.name);
        return s;
    }();
    return names;
}

// canonicalKey() searches here with lower-cased text and replaces only once, so the left side must
// be lower case and the right side must be a name from kKeyEntries, not another alias.
const std::map<std::string, std::string, std::less<>>& KeyCatalog::characterAliases() {
    static const std::map<std::string, std::string, std::less<>> aliases = {
        {"=", "equal"},        {"-", "minus"},      {";", "semicolon"},   {",", "comma"},
        {".", "period"},       {"/", "slash"},      {"\\", "backslash"},  {"'", "quote"},
        {"`", "grave"},        {"[", "leftbracket"}, {"]", "rightbracket"}, {"backspace", "delete"},
        {"enter", "return"},   {"esc", "escape"},   {"leftarrow", "left"}, {"rightarrow", "right"},
        {"uparrow", "up"},     {"downarrow", "down"},
    };
    return aliases;
}

const std::set<std::string, std::less<>>& KeyCatalog::functionKeys() {
    static const std::set<std::string, std::less<>> keys = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                                            "f7", "f8", "f9", "f10", "f11", "f12"};
    return keys;
}

// Letters, digits and function keys have no entry; KeyChord::keycaps() shows those in upper case
// instead. The four modifier symbols are also compared literally in KeyChord::spokenName(), so
// changing one here means changing it there.
const std::map<std::string, std::string, std::less<>>& KeyCatalog::symbols() {
    static const std::map<std::string, std::string, std::less<>> symbols = {
        {"ctrl", "\u2303"},   {"lctrl", "\u2303"},  {"rctrl", "\u2303"},
        {"alt", "\u2325"},    {"lalt", "\u2325"},   {"ralt", "\u2325"},
        {"cmd", "\u2318"},    {"lcmd", "\u2318"},   {"rcmd", "\u2318"},
        {"shift", "\u21e7"},  {"lshift", "\u21e7"}, {"rshift", "\u21e7"},
        {"left", "\u2190"},   {"right", "\u2192"},  {"up", "\u2191"},      {"down", "\u2193"},
        {"equal", "="},       {"minus", "\u2212"},  {"space", "Space"},
        {"leftbracket", "["}, {"rightbracket", "]"},
        {"return", "\u21a9"}, {"tab", "\u21e5"},    {"escape", "\u238b"},  {"delete", "\u232b"},
        {"forwarddelete", "\u2326"}, {"home", "\u2196"}, {"end", "\u2198"},
        {"pageup", "\u21de"}, {"pagedown", "\u21df"},
        {"semicolon", ";"},   {"comma", ","},       {"period", "."},       {"slash", "/"},
        {"backslash", "\\"},  {"quote", "'"},       {"grave", "`"},
    };
    return symbols;
}

std::optional<std::string> KeyCatalog::canonicalKey(std::string_view name) {
    std::string lower = text::lowercased(name);
    const auto& aliases = characterAliases();
    // The alias is replaced before the name is checked, because an alias is not itself a valid
    // name: "ESC" becomes "esc", then "escape", which passes.
    if (auto alias = aliases.find(lower); alias != aliases.end()) lower = alias->second;
    if (!validKeyNames().contains(lower)) return std::nullopt;
    return lower;
}

}  // namespace korvix_app::keys
