#pragma once
// One bindable action and the chord texts bound to it ("ctrl+alt+h;ctrl+left").

#include <string>
#include <vector>

#include "app/core/coding/decoding.h"
#include "base/json/value.h"

namespace korvix_app::settings {

struct ShortcutBinding {
    std::string action;  // a bindable action of the shortcut catalog; also the id
    std::string key;     // chord texts separated by ";", blanks around each allowed

    const std::string& id() const { return action; }
    // The chord texts: `key` split at ";", each piece trimmed, empty pieces
    // dropped, duplicates kept, in order.
    std::vector<std::string> chords() const;
    // Per chord, the keycap labels to draw; a text that is no chord stands as
    // its own one label.
    std::vector<std::vector<std::string>> keycapGroups() const;
    // The groups' labels run together, groups joined by "  /  ".
    std::string displayKeys() const;

    friend bool operator==(const ShortcutBinding&, const ShortcutBinding&) = default;

    // {"action": text, "key": text}, both required; other keys ignored.
    static coding::Decoded<ShortcutBinding> decode(const coding::json::Node& node);
    korvix::json::Value encode() const;
};

}  // namespace korvix_app::settings
