#pragma once
// What a status banner shows besides its message: the title of its one
// action button (an English text, also its localisation key; none when the
// banner offers no action), its tint and icon by severity, and when it is
// read aloud (when it first shows, and again only when its text changes).

#include <optional>
#include <string>
#include <string_view>

#include "app/core/engine_link/status_banner.h"

namespace korvix_app::controls {

struct BannerContent {
    enum class Tint { brand, caution, red };

    static std::optional<std::string_view> actionTitle(engine_link::StatusBanner::Action action);
    static Tint tint(engine_link::StatusBanner::Severity severity);
    // The system symbol name of the severity's icon.
    static std::string_view symbol(engine_link::StatusBanner::Severity severity);
};

class BannerAnnouncements {
public:
    // Whether a banner now showing this message is to be announced: the
    // first time it shows, and whenever the message differs from the last.
    bool shouldAnnounce(std::string_view message);
    // The banner left the screen: its next showing is a first one.
    void hidden() { last_.reset(); }

private:
    std::optional<std::string> last_;
};

}  // namespace korvix_app::controls
