#pragma once
// What each confirmation sheet says, from the request the store published:
// a link that would apply a profile or set up its desk, a desk that would
// open or quit applications, a first change of the Dock. Names in it are
// the user's or a link's data; the sheet shows every text as plain text.

#include <string>
#include <vector>

#include "app/core/profiles/profile_requests.h"
#include "app/core/settings/layout_profile.h"

namespace korvix_app::profiles {

// One line of what happens: a symbol before its text, and the applications
// it is about, shown under it as icons (the first `shownAppsPerLine`, then
// "…"); the sheet reads out their names.
struct ConfirmationLine {
    std::string symbol;  // a glyph's symbol name; empty: none
    std::string text;
    std::vector<std::string> apps;  // bundle identifiers
    friend bool operator==(const ConfirmationLine&, const ConfirmationLine&) = default;
};

struct ConfirmationContent {
    std::string title;
    std::string message;
    std::vector<ConfirmationLine> lines;  // what happens, in order
    std::string note;
    std::string confirmLabel;
    friend bool operator==(const ConfirmationContent&, const ConfirmationContent&) = default;
};

// A list of applications shows this many, then "…".
inline constexpr std::size_t shownAppsPerLine = 10;

// `profile` is the profile as it is now (none when it has gone): the sheet
// names what of it would change besides the layout.
ConfirmationContent linkConfirmationContent(const LinkConfirmationRequest& request,
                                            const settings::LayoutProfile* profile);
ConfirmationContent deskConfirmationContent(const DeskConfirmationRequest& request);
ConfirmationContent dockConfirmationContent(const DockConfirmationRequest& request);

}  // namespace korvix_app::profiles
