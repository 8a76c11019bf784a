/*
 * Turns one binding's `key` text into chords, keycap labels and display text, and reads and writes
 * the binding as JSON. The text methods build on each other: displayKeys() joins the groups of
 * keycapGroups(), which parses the pieces chords() split off. Nothing is cached, so a call works
 * from the current `key`.
 */
#include "app/core/settings/shortcut_binding.h"

#include "app/core/keys/key_chord.h"
#include "app/core/text/text.h"

namespace korvix_app::settings {

std::vector<std::string> ShortcutBinding::chords() const {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = key.find(';', start);
        // A final ";" leaves start at the length of `key`, where substr still gives an empty
        // piece, so "a;" yields just "a".
        std::string piece = text::trimmed(std::string_view(key).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (!piece.empty()) out.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

std::vector<std::vector<std::string>> ShortcutBinding::keycapGroups() const {
    std::vector<std::vector<std::string>> groups;
    // chords() returns a fresh vector that lives for the whole loop, so its texts can be moved
    // from below.
    for (std::string& chord : chords()) {
        if (auto parsed = keys::KeyChord::parsing(chord)) {
            groups.push_back(parsed->keycaps());
        } else {
            groups.push_back({std::move(chord)});
        }
    }
    return groups;
}

std::string ShortcutBinding::displayKeys() const {
    std::string out;
    bool first = true;
    for (const auto& group : keycapGroups()) {
        if (!first) out += "  /  ";
        first = false;
        for (const std::string& label : group) out += label;
    }
    return out;
}

coding::Decoded<ShortcutBinding> ShortcutBinding::decode(const coding::json::Node& node) {
    // The result serves only as a type check; the fields are read from the node itself, action
    // first.
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    auto action = coding::readRequiredField(node, "action", coding::readString);
    if (!action) return korvix::fail(std::move(action).error());
    auto key = coding::readRequiredField(node, "key", coding::readString);
    if (!key) return korvix::fail(std::move(key).error());
    return ShortcutBinding{std::move(*action), std::move(*key)};
}

korvix::json::Value ShortcutBinding::encode() const {
    korvix::json::Object object;
    object.set("action", action);
    object.set("key", key);
    return object;
}

}  // namespace korvix_app::settings
