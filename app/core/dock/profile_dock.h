#pragma once
// A profile's own Dock: the applications in Dock order and, optionally, the
// icon size and the hiding setting, put in place when the profile is applied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/settings/configuration_error.h"
#include "base/result.h"
#include "base/json/value.h"

namespace korvix_app::dock {

struct ProfileDock {
    static constexpr std::size_t maxApps = 60;
    static constexpr double minTileSize = 16;
    static constexpr double maxTileSize = 128;

    std::vector<std::string> apps;  // bundle identifiers, from the start of the Dock
    std::optional<std::int64_t> tileSize;
    std::optional<bool> autoHide;
    bool applies = true;

    friend bool operator==(const ProfileDock&, const ProfileDock&) = default;

    // Not empty, at most 155 characters, only ASCII letters and digits, ".", "-", "_".
    static bool isBundleIdentifier(std::string_view text);
    // Refuses more than 60 apps, an app that is no bundle identifier, or a
    // tile size outside 16…128.
    korvix::Result<void, settings::ConfigurationError> validated() const;

    // Missing (or null) "apps" is empty, "applies" true; wrong types fail.
    static coding::Decoded<ProfileDock> decode(const coding::json::Node& node);
    // "apps" and "applies" always, the optional keys when set.
    korvix::json::Value encode() const;
};

}  // namespace korvix_app::dock
