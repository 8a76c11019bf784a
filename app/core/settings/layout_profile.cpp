/*
 * Builds layout profiles, turns them into JSON and back, and checks their numbers before they are
 * written. Profiles built by make() and those read by decode() both pass their configuration
 * through portable(), while encode() writes the members as they stand. A profile's name is kept as
 * stored throughout, and is translated only when displayName() is asked for it.
 */
#include "app/core/settings/layout_profile.h"

#include <algorithm>
#include <cmath>

#include "app/core/localization/localizer.h"

namespace korvix_app::settings {

namespace json = korvix::json;

LayoutProfile LayoutProfile::make(ids::Uuid id, std::string name, const AppConfiguration& configuration,
                                  std::optional<std::string> hotkey, std::optional<std::string> arrangement,
                                  bool starter, std::optional<dock::ProfileDock> dock,
                                  std::optional<desks::WorkDesk> desk) {
    // The braces fill the members in the order the struct declares them, so reordering the struct
    // means reordering this list.
    return LayoutProfile{id,      std::move(name), configuration.portable(), std::move(hotkey), std::move(arrangement),
                         starter, std::move(dock), std::move(desk)};
}

std::string LayoutProfile::displayName() const { return starter ? localization::L(name) : name; }

std::vector<LayoutProfile> LayoutProfile::starters() {
    std::vector<LayoutProfile> profiles;
    for (std::string_view name : starterNames) {
        // A new configuration in each round, so that one starter's gap or axis does not carry over
        // to the next.
        AppConfiguration configuration;
        if (name == "Coding") configuration.gap = 10;
        if (name == "Writing") configuration.gap = 24;
        if (name == "Research") configuration.gap = 14;
        if (name == "Portrait") configuration.axis = LayoutAxis::vertical;
        // The random ids also mean that two default-constructed PersistedSettings, which are
        // filled from here, do not compare equal.
        profiles.push_back(make(ids::Uuid::random(), std::string(name), configuration, std::nullopt, std::nullopt,
                                true));
    }
    return profiles;
}

coding::Decoded<LayoutProfile> LayoutProfile::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    LayoutProfile profile;
    // Kept optional so that a missing id can be told from one that was read. Decoding the same
    // text without an id twice gives two profiles with different ids.
    std::optional<ids::Uuid> id;
    if (auto read = coding::readOptionalField(node, "id", id, coding::readUuid); !read) {
        return korvix::fail(std::move(read).error());
    }
    profile.id = id ? *id : ids::Uuid::random();
    auto name = coding::readRequiredField(node, "name", coding::readString);
    if (!name) return korvix::fail(std::move(name).error());
    profile.name = std::move(*name);
    auto configuration = coding::readRequiredField(node, "configuration", AppConfiguration::decode);
    if (!configuration) return korvix::fail(std::move(configuration).error());
    // Repeated on reading, since the text may hold a configuration that did not come from make().
    profile.configuration = configuration->portable();
    std::optional<bool> starter;
    // The whole list is evaluated, from top to bottom, before the loop body first runs: later
    // fields are read even when an earlier one failed, and the loop then reports the first failure
    // in this order. The values go straight into the profile, which is dropped on failure.
    for (auto status : {
             coding::readOptionalField(node, "hotkey", profile.hotkey, coding::readString),
             coding::readOptionalField(node, "arrangement", profile.arrangement, coding::readString),
             coding::readOptionalField(node, "starter", starter, coding::readBool),
             coding::readOptionalField(node, "dock", profile.dock, dock::ProfileDock::decode),
             coding::readOptionalField(node, "desk", profile.desk, desks::WorkDesk::decode),
         }) {
        if (!status) return korvix::fail(std::move(status).error());
    }
    // A stored flag wins over the name: "Coding" with starter false stays the user's own profile.
    // Without the flag, "Coding" is taken for a starter but "coding" is not, as the comparison is
    // exact.
    profile.starter = starter ? *starter
                              : std::find(starterNames.begin(), starterNames.end(), profile.name) != starterNames.end();
    return profile;
}

json::Value LayoutProfile::encode() const {
    json::Object object;
    object.set("id", id.text());
    object.set("name", name);
    object.set("configuration", configuration.encode());
    if (hotkey) object.set("hotkey", *hotkey);
    if (arrangement) object.set("arrangement", *arrangement);
    // Written even when false. If it were left out, a user's profile named "Writing" would be read
    // back as a starter.
    object.set("starter", starter);
    if (dock) object.set("dock", dock->encode());
    if (desk) object.set("desk", desk->encode());
    return object;
}

bool hasOnlyFiniteNumbers(const AppConfiguration& c) {
    if (!std::isfinite(c.gap) || !std::isfinite(c.animationMilliseconds) || !std::isfinite(c.edgePadding) ||
        !std::isfinite(c.newWindowWidth)) {
        return false;
    }
    // A rule without a height ratio passes, and so does a configuration without rules.
    return std::all_of(c.rules.begin(), c.rules.end(), [](const WindowRule& rule) {
        return std::isfinite(rule.preferredWidth) && (!rule.heightRatio || std::isfinite(*rule.heightRatio));
    });
}

// The call with the configuration picks the other overload, so this is no recursion. A profile
// without a desk, or a column without a size ratio, has no such number to write and passes.
bool hasOnlyFiniteNumbers(const LayoutProfile& profile) {
    if (!hasOnlyFiniteNumbers(profile.configuration)) return false;
    if (!profile.desk) return true;
    for (const desks::DeskDisplay& display : profile.desk->displays) {
        for (const desks::DeskColumn& column : display.columns) {
            if (column.sizeRatio && !std::isfinite(*column.sizeRatio)) return false;
        }
    }
    return true;
}

}  // namespace korvix_app::settings
