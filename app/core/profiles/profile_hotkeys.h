#pragma once
// Who already uses each key chord: the shortcut bindings, the application's
// own hot keys and the profiles' hot keys, so a new hot key can be refused
// with the name of its owner. Keys are chord identities.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/layout_profile.h"
#include "app/core/settings/shortcut_binding.h"

namespace korvix_app::profiles {

struct ProfileHotkeys {
    using Owners = std::map<std::string, std::string, std::less<>>;

    // Later sources replace earlier owners: bindings, the cheat sheet, the
    // strip overview, undo, then the profiles (all but `excluding`).
    static Owners reserved(const std::vector<settings::ShortcutBinding>& shortcuts, std::string_view cheatSheet,
                           std::string_view overview, std::string_view undo,
                           const std::vector<settings::LayoutProfile>& profiles,
                           const std::optional<ids::Uuid>& excluding);
};

}  // namespace korvix_app::profiles
