#pragma once
// Everything the application keeps between launches: the live layout
// configuration, the profiles, and the application's preferences and progress
// markers. On disk it is settings.json (see SettingsRepository).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/settings/app_configuration.h"
#include "app/core/settings/configuration_types.h"
#include "app/core/settings/layout_profile.h"
#include "base/json/value.h"

namespace korvix_app::settings {

struct PersistedSettings {
    AppConfiguration configuration;
    std::vector<LayoutProfile> profiles = LayoutProfile::starters();
    std::string appearance = "system";
    std::string language = "system";  // one of the offered codes, or "system"
    bool onboarded = false;
    MinimapMode minimapMode = MinimapMode::navigating;
    bool showInDock = false;
    bool manageAtLaunch = true;
    bool tutorialCompleted = false;
    std::optional<std::string> lastSeenVersion;
    std::string cheatSheetHotkey = "ctrl+alt+slash";
    std::string overviewHotkey = "ctrl+alt+space";
    std::string undoHotkey = "ctrl+alt+z";
    bool showChangeHUD = true;
    std::vector<std::string> ignoredSetupFindings;
    std::map<std::string, std::string> workspaceNames;  // "1"…"9" → name
    bool restoreLastDesk = true;
    bool moveDockInVerticalMode = true;

    friend bool operator==(const PersistedSettings&, const PersistedSettings&) = default;

    // Missing or null keys keep their defaults, unknown keys are ignored, a
    // wrong type or an unknown minimap word fails the whole read. An unknown
    // language is "system"; workspace names are sanitised; the legacy
    // "showMinimap" stands in for a missing minimap mode. Nothing is validated.
    static coding::Decoded<PersistedSettings> decode(const coding::json::Node& node);
    // Optional members only when set, the two opt-out flags only when false.
    korvix::json::Value encode() const;

    // The identities of the profiles' hot keys that parse.
    std::set<std::string, std::less<>> profileHotkeyIdentities() const;
    // The configuration as it goes to the engine and the hot-key registry:
    // workspace shortcuts give way to the profiles' hot keys. The stored
    // configuration keeps its chords, so removing a profile's hot key gives
    // the workspace its chord back.
    AppConfiguration configurationInForce() const;
};

}  // namespace korvix_app::settings
