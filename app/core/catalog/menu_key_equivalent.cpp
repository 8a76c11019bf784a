/*
 * Translates a chord into the key and flags a menu item needs. make() first folds the modifiers
 * into four flags, then tries the key as a named special key, as named punctuation, and last as a
 * single character. A key that fits none of these gives no equivalent, whatever its modifiers.
 */
#include "app/core/catalog/menu_key_equivalent.h"

#include <string_view>
#include <utility>

namespace korvix_app::catalog {

namespace {

// "lctrl" and "rctrl" are "ctrl", and so on; every other name stays.
std::string_view plainModifier(std::string_view name) {
    // The size test also keeps front() off an empty name. The prefix goes only if a known modifier
    // remains, so a name like "left" is returned whole.
    if (name.size() > 1 && (name.front() == 'l' || name.front() == 'r')) {
        std::string_view rest = name.substr(1);
        if (rest == "ctrl" || rest == "alt" || rest == "cmd" || rest == "shift") return rest;
    }
    return name;
}

}  // namespace

std::optional<MenuKeyEquivalent> MenuKeyEquivalent::make(const keys::KeyChord& chord) {
    using S = Special;
    static constexpr std::pair<std::string_view, Special> kSpecialKeys[] = {
        {"left", S::left},       {"right", S::right},     {"up", S::up},
        {"down", S::down},       {"home", S::home},       {"end", S::end},
        {"pageup", S::pageUp},   {"pagedown", S::pageDown}, {"delete", S::deleteKey},
        {"forwarddelete", S::forwardDelete}, {"escape", S::escape}, {"tab", S::tab},
        {"space", S::space},     {"return", S::returnKey}};
    static constexpr std::pair<std::string_view, char> kPunctuationKeys[] = {
        {"equal", '='},  {"minus", '-'}, {"semicolon", ';'},   {"comma", ','},
        {"period", '.'}, {"slash", '/'}, {"backslash", '\\'}, {"quote", '\''},
        {"grave", '`'},  {"leftbracket", '['}, {"rightbracket", ']'}};

    // The blank is only a placeholder: each path that returns an equivalent overwrites it. The
    // space key itself becomes Special::space.
    MenuKeyEquivalent equivalent{Character{' '}};
    for (const auto& name : chord.modifiers()) {
        std::string_view plain = plainModifier(name);
        // The flags accumulate, so "lctrl" and "rctrl" together still set control once.
        equivalent.control = equivalent.control || plain == "ctrl";
        equivalent.option = equivalent.option || plain == "alt";
        equivalent.command = equivalent.command || plain == "cmd";
        equivalent.shift = equivalent.shift || plain == "shift";
    }
    const std::string& key = chord.key();
    for (const auto& [name, special] : kSpecialKeys)
        if (key == name) {
            equivalent.key = special;
            return equivalent;
        }
    for (const auto& [name, character] : kPunctuationKeys)
        if (key == name) {
            equivalent.key = Character{character};
            return equivalent;
        }
    // Named keys were handled above, so a longer name left here, such as "f5", has no menu form;
    // an empty key is turned away too.
    if (key.size() != 1) return std::nullopt;
    equivalent.key = Character{key.front()};
    return equivalent;
}

}  // namespace korvix_app::catalog
