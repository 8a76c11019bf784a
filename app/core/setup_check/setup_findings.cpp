/*
 * Turns one reading of the Mac into a list of problems with their fixes, and runs the preference
 * writes that some fixes ask for. findings() builds its candidates in a fixed order, then drops
 * the ignored kinds in a last pass, so ignoring one never reorders the rest. Titles and details
 * leave here as untranslated keys, except the rival tools' detail, which holds their names.
 * writeArguments() and undoArguments() both give argument lists in the shape SetupFixRunner::run()
 * hands to the defaults tool.
 */
#include "app/core/setup_check/setup_findings.h"

#include <array>

namespace korvix_app::setup_check {

namespace {

// Indexed by the numeric value of Kind, so the order must follow the enum: edgeTiling is 2 and
// must stay third here. The strings double as finding ids, so after a rename an ignored set that
// holds the old string no longer matches.
constexpr std::array<std::string_view, 5> kFindingKinds = {"competitor", "separateSpaces", "edgeTiling",
                                                           "stageManager", "swipeGestures"};

std::string joinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// Needs at least one known rival in the snapshot, which findings() checks first. The names cover
// applications and bare processes, the apps only those with a bundle identifier. With just "yabai"
// running the detail reads "yabai", no Quit is offered and Ignore is the single fix.
SetupFinding competitorFinding(const MacSetupSnapshot& snapshot) {
    const auto apps = CompetitorCatalog::runningApps(snapshot.runningBundleIdentifiers);
    const auto names = CompetitorCatalog::running(snapshot.runningBundleIdentifiers, snapshot.runningProcessNames);
    SetupFinding f{SetupFinding::Kind::competitor, "Other window managers are running", joinedNames(names),
                   std::nullopt, {}};
    if (apps.size() == 1) {
        // The name is kept apart from the title because the confirmation holds the same "%@" and
        // is filled from the same argument.
        f.fixes.push_back({SetupFix::Quit{{apps[0].bundleIdentifier}}, "Quit %@", apps[0].name,
                           "Quit %@? Windows it arranged stay where they are."});
    } else if (apps.size() > 1) {
        SetupFix::Quit quit;
        for (const auto& app : apps) quit.bundleIdentifiers.push_back(app.bundleIdentifier);
        f.fixes.push_back(
            {std::move(quit), "Quit All", std::nullopt, "Quit these apps? Windows they arranged stay where they are."});
    }
    f.fixes.push_back({SetupFix::Ignore{}, "Ignore", std::nullopt, std::nullopt});
    return f;
}

}  // namespace

std::vector<std::string> DefaultsChange::writeArguments() const {
    return {"write", domain, key, "-bool", value ? "true" : "false"};
}

std::vector<std::string> DefaultsChange::undoArguments(std::optional<bool> previous) const {
    // Tests whether a value was set, not what it was. An earlier false is written back as false;
    // an unset key is deleted, so that macOS falls back to its own default instead of a stored
    // value.
    if (!previous) return {"delete", domain, key};
    return {"write", domain, key, "-bool", *previous ? "true" : "false"};
}

std::string_view SetupFinding::rawValue(Kind kind) { return kFindingKinds[static_cast<std::size_t>(kind)]; }

// The match is exact, case included: "edgeTiling" gives its kind, "EdgeTiling" gives none.
std::optional<SetupFinding::Kind> SetupFinding::kindFromRawValue(std::string_view rawValue) {
    for (std::size_t i = 0; i < kFindingKinds.size(); ++i)
        if (kFindingKinds[i] == rawValue) return static_cast<Kind>(i);
    return std::nullopt;
}

std::vector<SetupFinding> MacSetupCheck::findings(const MacSetupSnapshot& snapshot, bool trackpadGestures,
                                                  std::int64_t gestureFingers, bool usesVerticalGestures,
                                                  const std::set<std::string, std::less<>>& ignored) {
    using Kind = SetupFinding::Kind;
    const std::string desktop(desktopAndDock);
    std::vector<SetupFinding> all;

    if (!CompetitorCatalog::running(snapshot.runningBundleIdentifiers, snapshot.runningProcessNames).empty())
        all.push_back(competitorFinding(snapshot));

    // Comparing the optional with true keeps a setting that could not be read from being reported;
    // none and false both pass silently. The next two checks work the same way.
    if (snapshot.displaysShareSpaces == true) {
        all.push_back({Kind::separateSpaces,
                       "Turn on Displays have separate Spaces",
                       "Korvix keeps one strip per display. In Mission Control settings, enable Displays have "
                       "separate Spaces, then log out and back in.",
                       desktop,
                       {{SetupFix::OpenSettings{desktop}, "Open Desktop & Dock", std::nullopt, std::nullopt}}});
    }
    if (snapshot.edgeTilingEnabled == true) {
        all.push_back({Kind::edgeTiling,
                       "Turn off macOS edge tiling",
                       "Dragging a window to a screen edge makes macOS tile it, which competes with Korvix.",
                       desktop,
                       {{SetupFix::WriteDefaults{{std::string(windowManagerDomain), "EnableTilingByEdgeDrag", false},
                                                 false},
                         "Turn Off", std::nullopt, std::nullopt}}});
    }
    if (snapshot.stageManagerEnabled == true) {
        all.push_back({Kind::stageManager,
                       "Turn off Stage Manager",
                       "Stage Manager rearranges windows on its own and conflicts with a scrolling strip.",
                       desktop,
                       {{SetupFix::WriteDefaults{{std::string(windowManagerDomain), "GloballyEnabled", false}, true},
                         "Turn Off", std::nullopt, "Turn off Stage Manager? Your windows may flicker for a moment."}}});
    }
    if (trackpadGestures && TrackpadFingers::isTaken(gestureFingers, snapshot, usesVerticalGestures)) {
        // 4 is swapped for 3, and any other count for 4.
        const std::int64_t other = gestureFingers == 4 ? 3 : 4;
        SetupFinding f{Kind::swipeGestures, "A macOS swipe gesture uses the same fingers", {}, std::string(trackpad), {}};
        // With three fingers chosen and taken, a free four leads to "Use %@ Fingers" with "4".
        // When four is taken too, changing the count would not help, so modifier scroll is offered
        // instead.
        if (TrackpadFingers::isTaken(other, snapshot, usesVerticalGestures)) {
            f.detail = std::string(TrackpadFingers::noFingersFree);
            f.fixes.push_back({SetupFix::UseModifierScroll{}, "Use Modifier Scroll Instead", std::nullopt, std::nullopt});
        } else {
            f.detail = "Change or disable the matching swipe in Trackpad settings, or choose a different finger "
                       "count in Korvix.";
            f.fixes.push_back({SetupFix::SetGestureFingers{other}, "Use %@ Fingers", std::to_string(other), std::nullopt});
        }
        f.fixes.push_back(
            {SetupFix::OpenSettings{std::string(trackpad)}, "Open Trackpad Settings", std::nullopt, std::nullopt});
        all.push_back(std::move(f));
    }

    std::vector<SetupFinding> kept;
    for (SetupFinding& f : all)
        if (!ignored.contains(f.id())) kept.push_back(std::move(f));
    return kept;
}

runtime::Task<DefaultsRun> SetupFixRunner::run(std::vector<std::string> defaultsArguments, bool restartWindowManager,
                                               Tool tool) {
    const std::filesystem::path defaults("/usr/bin/defaults");
    const auto written = co_await tool(defaults, std::move(defaultsArguments));
    // A tool that could not start and one that exited with a non-zero status count as the same
    // failure. Returning here keeps the window manager from being restarted for a preference that
    // was not written.
    if (!written || *written != 0) co_return DefaultsRun::writeFailed;
    if (!restartWindowManager) co_return DefaultsRun::done;
    const std::filesystem::path killall("/usr/bin/killall");
    std::vector<std::string> restartArguments{"WindowManager"};
    const auto restarted = co_await tool(killall, std::move(restartArguments));
    // The write has already succeeded at this point and stays in place, which is why this result
    // is distinct from writeFailed.
    if (!restarted || *restarted != 0) co_return DefaultsRun::restartFailed;
    co_return DefaultsRun::done;
}

}  // namespace korvix_app::setup_check
