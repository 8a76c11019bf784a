#pragma once
// Edits of a list of bindings: put a chord on an action, take one off, and
// complete a stored list with the catalog actions it lacks.

#include <optional>
#include <string_view>
#include <vector>

#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::catalog {

class ShortcutEditing {
public:
    ShortcutEditing() = delete;

    // Replaces the chord at `index` of every binding of `action`, or appends
    // it when the index is absent or out of range; repeats (by identity) go,
    // the first staying. Never adds a binding.
    static std::vector<settings::ShortcutBinding> setting(std::string_view chord, std::optional<int> index,
                                                          std::string_view action,
                                                          std::vector<settings::ShortcutBinding> bindings);
    // Removes the chord at `index` of every binding of `action`; a binding
    // left without chords keeps the empty key.
    static std::vector<settings::ShortcutBinding> removing(int index, std::string_view action,
                                                           std::vector<settings::ShortcutBinding> bindings);
    // The list unchanged, then a binding for each catalog action it lacks,
    // with those default chords that no chord of the list already uses.
    static std::vector<settings::ShortcutBinding> completing(std::vector<settings::ShortcutBinding> bindings);
};

}  // namespace korvix_app::catalog
