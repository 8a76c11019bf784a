#pragma once
// The built-in release notes, the comparison of version texts they use, and
// the rule that shows them once after an update. Item texts are English and
// shown through the localiser.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_app::onboarding {

struct ReleaseNotes {
    struct Entry {
        std::string version;
        std::vector<std::string> items;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    static const std::vector<Entry>& entries();

    // Dot-separated numbers, compared piece by piece; a missing piece counts
    // as 0, and so does a piece that is not a number or does not fit (so 0.1
    // and 0.1.0 are the same, 1.10 is newer than 1.9, and 1.2a reads as 1.0).
    static std::strong_ordering compare(std::string_view a, std::string_view b);
    // The notes of the newest release up to that version.
    static std::optional<Entry> entry(std::string_view version);
    // After onboarding, once per newer version that has notes to show.
    static bool shouldShow(const std::optional<std::string>& lastSeen, std::string_view current, bool onboarded);
};

}  // namespace korvix_app::onboarding
