#pragma once
// The well-known macOS shortcuts a new chord may collide with, keyed by chord
// identity. The names are English localisation keys.

#include <map>
#include <optional>
#include <string>

#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

class SystemShortcuts {
public:
    SystemShortcuts() = delete;

    static const std::map<std::string, std::string, std::less<>>& known();
    static std::optional<std::string> name(const keys::KeyChord& chord);
};

}  // namespace korvix_app::catalog
