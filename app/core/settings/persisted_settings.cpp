/*
 * Turns the whole of the kept settings into JSON and back, and derives the configuration in which
 * workspace shortcuts do not clash with profile hot keys. Reading starts from the defaults,
 * overwrites what the document holds, and then settles the values that need more than a plain
 * read: the language, the minimap mode and the workspace names. Writing leaves out some members
 * whose absence reads back as the same value, so those omissions depend on the defaults in the
 * struct.
 */
#include "app/core/settings/persisted_settings.h"

#include "app/core/keys/key_chord.h"
#include "app/core/localization/app_languages.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::settings {

namespace json = korvix::json;

coding::Decoded<PersistedSettings> PersistedSettings::decode(const json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    // The defaults include the starter profiles, so a document without "profiles" ends up with
    // them, under fresh ids.
    PersistedSettings s;
    // These give the list and map readers the one-argument form that the field readers take.
    auto profiles = [](const json::Node& n) { return coding::readArray(n, LayoutProfile::decode); };
    auto texts = [](const json::Node& n) { return coding::readArray(n, coding::readString); };
    auto names = [](const json::Node& n) { return coding::readMap(n, coding::readString); };
    std::optional<std::string> language;
    // Read aside rather than into the member, which already holds navigating and could not show
    // whether the key was there.
    std::optional<MinimapMode> minimapMode;
    std::optional<bool> showMinimap;

    // In the reading order, so the first unreadable key is the one reported.
    for (auto status : {
             coding::readField(node, "configuration", s.configuration, AppConfiguration::decode),
             coding::readField(node, "profiles", s.profiles, profiles),
             coding::readField(node, "appearance", s.appearance, coding::readString),
             coding::readOptionalField(node, "language", language, coding::readString),
             coding::readField(node, "onboarded", s.onboarded, coding::readBool),
             coding::readOptionalField(node, "minimapMode", minimapMode, coding::readEnum<MinimapMode>),
             coding::readOptionalField(node, "showMinimap", showMinimap, coding::readBool),
             coding::readField(node, "manageAtLaunch", s.manageAtLaunch, coding::readBool),
             coding::readField(node, "showInDock", s.showInDock, coding::readBool),
             coding::readField(node, "tutorialCompleted", s.tutorialCompleted, coding::readBool),
             coding::readOptionalField(node, "lastSeenVersion", s.lastSeenVersion, coding::readString),
             coding::readField(node, "cheatSheetHotkey", s.cheatSheetHotkey, coding::readString),
             coding::readField(node, "overviewHotkey", s.overviewHotkey, coding::readString),
             coding::readField(node, "undoHotkey", s.undoHotkey, coding::readString),
             coding::readField(node, "showChangeHUD", s.showChangeHUD, coding::readBool),
             coding::readField(node, "ignoredSetupFindings", s.ignoredSetupFindings, texts),
             coding::readField(node, "workspaceNames", s.workspaceNames, names),
             coding::readField(node, "restoreLastDesk", s.restoreLastDesk, coding::readBool),
             coding::readField(node, "moveDockInVerticalMode", s.moveDockInVerticalMode, coding::readBool),
         }) {
        if (!status) return korvix::fail(std::move(status).error());
    }
    // The ternary needs the type spelled out, because its other branch is nullopt. The view points
    // into the local string, which outlives the call.
    s.language = localization::AppLanguages::supported(language ? std::optional<std::string_view>(*language)
                                                                 : std::nullopt);
    if (minimapMode) {
        s.minimapMode = *minimapMode;
    } else {
        // Comparing the optional with false holds only when it contains false. A missing
        // "showMinimap" therefore gives navigating, as true does; testing it with "!" instead
        // would turn the minimap off for a missing key.
        s.minimapMode = showMinimap == false ? MinimapMode::off : MinimapMode::navigating;
    }
    s.workspaceNames = workspaces::WorkspaceNames::sanitized(s.workspaceNames);
    return s;
}

json::Value PersistedSettings::encode() const {
    json::Object o;
    o.set("configuration", configuration.encode());
    json::Array list;
    list.reserve(profiles.size());
    for (const LayoutProfile& profile : profiles) list.push_back(profile.encode());
    // Written even when empty: without the key, the next read would bring the starters back for a
    // user who had removed all profiles.
    o.set("profiles", std::move(list));
    o.set("appearance", appearance);
    o.set("language", language);
    o.set("onboarded", onboarded);
    // Only the current key is written, so a document that came with just "showMinimap" has its
    // mode fixed under "minimapMode" from the next save on.
    o.set("minimapMode", coding::rawValue(minimapMode));
    o.set("manageAtLaunch", manageAtLaunch);
    o.set("showInDock", showInDock);
    o.set("tutorialCompleted", tutorialCompleted);
    if (lastSeenVersion) o.set("lastSeenVersion", *lastSeenVersion);
    o.set("cheatSheetHotkey", cheatSheetHotkey);
    o.set("overviewHotkey", overviewHotkey);
    o.set("undoHotkey", undoHotkey);
    o.set("showChangeHUD", showChangeHUD);
    // An empty list is left out and comes back as the default, which is empty too. The same goes
    // for the workspace names below.
    if (!ignoredSetupFindings.empty()) {
        json::Array findings;
        for (const std::string& finding : ignoredSetupFindings) findings.emplace_back(finding);
        o.set("ignoredSetupFindings", std::move(findings));
    }
    if (!workspaceNames.empty()) {
        json::Object names;
        for (const auto& [number, name] : workspaceNames) names.set(number, name);
        o.set("workspaceNames", std::move(names));
    }
    // Both flags default to true, so only false has to be stored. Changing either default would
    // change the meaning of files already written without the key.
    if (!restoreLastDesk) o.set("restoreLastDesk", false);
    if (!moveDockInVerticalMode) o.set("moveDockInVerticalMode", false);
    return o;
}

// Text that does not parse as a chord is skipped without an error, so it takes no shortcut away
// from a workspace. Profiles that share an identity add it once.
std::set<std::string, std::less<>> PersistedSettings::profileHotkeyIdentities() const {
    std::set<std::string, std::less<>> identities;
    for (const LayoutProfile& profile : profiles) {
        if (!profile.hotkey) continue;
        if (auto chord = keys::KeyChord::parsing(*profile.hotkey)) identities.insert(chord->identity());
    }
    return identities;
}

// Works on a copy and replaces only its shortcuts, starting from the stored ones each time. The
// result does not follow later changes: after a profile's hot key or the configuration changes, it
// has to be asked for again.
AppConfiguration PersistedSettings::configurationInForce() const {
    AppConfiguration inForce = configuration;
    inForce.shortcuts = workspaces::WorkspaceShortcuts::yielding(profileHotkeyIdentities(), configuration.shortcuts);
    return inForce;
}

}  // namespace korvix_app::settings
