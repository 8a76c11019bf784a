#pragma once
// A named, portable layout configuration the user applies by hand, by hot
// key, when a set of displays is connected, or from automation; optionally
// with its own Dock and its own desk.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/desks/work_desk.h"
#include "app/core/dock/profile_dock.h"
#include "app/core/ids/uuid.h"
#include "app/core/settings/app_configuration.h"
#include "base/json/value.h"

namespace korvix_app::settings {

struct LayoutProfile {
    static constexpr std::array<std::string_view, 4> starterNames = {"Coding", "Writing", "Research", "Portrait"};

    ids::Uuid id;
    std::string name;  // for a starter, also the localisation key of its name
    // Always portable: holds nothing tied to this Mac's displays.
    AppConfiguration configuration;
    std::optional<std::string> hotkey;       // chord text of its global hot key
    std::optional<std::string> arrangement;  // display-set signature it is applied for
    bool starter = false;
    std::optional<dock::ProfileDock> dock;
    std::optional<desks::WorkDesk> desk;

    friend bool operator==(const LayoutProfile&, const LayoutProfile&) = default;

    // Stores the portable form of the configuration.
    static LayoutProfile make(ids::Uuid id, std::string name, const AppConfiguration& configuration,
                              std::optional<std::string> hotkey = std::nullopt,
                              std::optional<std::string> arrangement = std::nullopt, bool starter = false,
                              std::optional<dock::ProfileDock> dock = std::nullopt,
                              std::optional<desks::WorkDesk> desk = std::nullopt);

    // A starter's name in the user's language; any other profile's name as stored.
    std::string displayName() const;
    // Coding, Writing, Research and Portrait, each with a fresh id on every call.
    static std::vector<LayoutProfile> starters();

    // A missing id is a fresh one; a missing "starter" is whether the name is
    // exactly a starter's; the configuration is made portable.
    static coding::Decoded<LayoutProfile> decode(const coding::json::Node& node);
    // id, name, configuration and starter always; the optional keys when set.
    korvix::json::Value encode() const;
};

// Whether every number the profile would write is finite (JSON has no form
// for the others, and writing them would silently change them).
bool hasOnlyFiniteNumbers(const LayoutProfile& profile);
bool hasOnlyFiniteNumbers(const AppConfiguration& configuration);

}  // namespace korvix_app::settings
