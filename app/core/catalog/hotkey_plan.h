#pragma once
// The application's own system-wide hot keys: their ids, the set that the
// settings and profiles want registered, and the difference to what is
// registered now. Registering them is the hot-key service's business.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/layout_profile.h"

namespace korvix_app::catalog {

// One wanted hot key. The chord is the text as written in the settings, not
// normalised, so rewriting it ("Ctrl+Alt+Z" for "ctrl+alt+z") is a change.
struct HotkeyAssignment {
    std::string id;
    std::string chord;
    friend auto operator<=>(const HotkeyAssignment&, const HotkeyAssignment&) = default;
};

class HotkeyPlan {
public:
    HotkeyPlan() = delete;

    static constexpr std::string_view cheatSheetID = "cheat-sheet";
    static constexpr std::string_view overviewID = "strip-overview";
    static constexpr std::string_view undoID = "undo-layout";
    // "profile:" and the profile's id in upper-case UUID text.
    static std::string profileID(const ids::Uuid& profile);

    struct Changes {
        std::set<HotkeyAssignment> remove;
        std::set<HotkeyAssignment> add;
        friend bool operator==(const Changes&, const Changes&) = default;
    };

    // Every hot key whose text parses as a chord; an empty text means none.
    static std::set<HotkeyAssignment> wanted(std::string_view cheatSheet, std::string_view overview,
                                             std::string_view undo,
                                             const std::vector<settings::LayoutProfile>& profiles);
    static Changes changes(const std::set<HotkeyAssignment>& registered, const std::set<HotkeyAssignment>& wanted);
};

}  // namespace korvix_app::catalog
