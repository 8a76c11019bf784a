/*
 * Turns raw trackpad values and lists of running software into answers about the Mac's setup.
 * TrackpadPreferences combines a key's values from several domains into on or off; TrackpadFingers
 * works from the snapshot fields that hold such results to say which finger counts macOS leaves
 * free. CompetitorCatalog looks up bundle identifiers and process names in two fixed tables.
 */
#include "app/core/setup_check/mac_setup_snapshot.h"

#include <algorithm>
#include <set>

namespace korvix_app::setup_check {

namespace {

// Position links a name to its Key: rawValue indexes this array with the enum value, and key casts
// the index back. The order must match the declaration of Key, and a new key needs its name in the
// same place.
constexpr std::array<std::string_view, 5> kTrackpadKeys = {
    "TrackpadThreeFingerHorizSwipeGesture", "TrackpadFourFingerHorizSwipeGesture",
    "TrackpadThreeFingerVertSwipeGesture", "TrackpadFourFingerVertSwipeGesture", "TrackpadThreeFingerDrag"};

// An absent value counts as off, since an empty optional never equals true.
bool on(const std::optional<bool>& value) { return value == true; }

}  // namespace

std::string_view TrackpadPreferences::rawValue(Key key) { return kTrackpadKeys[static_cast<std::size_t>(key)]; }

std::optional<TrackpadPreferences::Key> TrackpadPreferences::key(std::string_view rawValue) {
    for (std::size_t i = 0; i < kTrackpadKeys.size(); ++i)
        if (kTrackpadKeys[i] == rawValue) return static_cast<Key>(i);
    return std::nullopt;
}

// One nonzero value is enough: {0, 1} is on, {none, 0} is off. With no value at all the key's
// default decides, which is on for the two four-finger swipes and off for the others.
bool TrackpadPreferences::isOn(Key key, std::span<const std::optional<std::int64_t>> values) {
    // Tells a stored 0, which means off, from nothing stored, which leads to the default.
    bool anyRead = false;
    for (const auto& value : values) {
        if (!value) continue;
        anyRead = true;
        if (*value != 0) return true;
    }
    if (anyRead) return false;
    return key == Key::fourFingerHorizontalSwipe || key == Key::fourFingerVerticalSwipe;
}

// Vertical swipes count only when the caller asks for them, while three-finger drag takes three
// fingers in either case. Any count other than 4 is treated as three.
bool TrackpadFingers::isTaken(std::int64_t fingers, const MacSetupSnapshot& s, bool vertical) {
    if (fingers == 4) return on(s.fourFingerSwipeEnabled) || (vertical && on(s.fourFingerVerticalSwipeEnabled));
    return on(s.threeFingerSwipeEnabled) || on(s.threeFingerDragEnabled) ||
           (vertical && on(s.threeFingerVerticalSwipeEnabled));
}

std::optional<TrackpadFingers::Availability> TrackpadFingers::availability(const MacSetupSnapshot& s, bool vertical) {
    // This tests whether the fields are present, not what they hold: five absent ones mean
    // unknown, while a single false is enough to go on.
    if (!s.fourFingerSwipeEnabled && !s.threeFingerSwipeEnabled && !s.fourFingerVerticalSwipeEnabled &&
        !s.threeFingerVerticalSwipeEnabled && !s.threeFingerDragEnabled)
        return std::nullopt;
    // With just the four-finger horizontal swipe on, three is false and four is true, which gives
    // onlyThreeFree.
    const bool three = isTaken(3, s, vertical), four = isTaken(4, s, vertical);
    if (three && four) return Availability::noneFree;
    if (three) return Availability::onlyFourFree;
    if (four) return Availability::onlyThreeFree;
    return Availability::bothFree;
}

// Both counts being free gives no text, so callers must handle an absent hint.
std::optional<std::string> TrackpadFingers::hint(Availability availability) {
    switch (availability) {
        case Availability::bothFree: return std::nullopt;
        case Availability::onlyThreeFree:
            return "Three fingers are free on this Mac; macOS uses four for its own gestures.";
        case Availability::onlyFourFree:
            return "Four fingers are free on this Mac; macOS uses three for its own gestures.";
        case Availability::noneFree: return std::string(noFingersFree);
    }
    return std::nullopt;
}

// The table is built on the first call and lives until the program ends, so references and views
// into it stay valid; runningApps relies on that.
const std::map<std::string, std::string, std::less<>>& CompetitorCatalog::known() {
    static const std::map<std::string, std::string, std::less<>> apps = {
        {"com.knollsoft.Rectangle", "Rectangle"},
        {"com.knollsoft.Hookshot", "Rectangle Pro"},
        {"com.crowdcafe.windowmagnet", "Magnet"},
        {"com.manytricks.Moom", "Moom"},
        {"com.MrKai77.Loop", "Loop"},
        {"com.hegenberg.BetterSnapTool", "BetterSnapTool"},
        {"com.amethyst.Amethyst", "Amethyst"},
        {"bobko.aerospace", "AeroSpace"},
        {"com.highlyopinionated.swish", "Swish"},
        {"com.barut.OmniWM", "OmniWM"},
        {"org.hammerspoon.Hammerspoon", "Hammerspoon"},
    };
    return apps;
}

const std::map<std::string, std::string, std::less<>>& CompetitorCatalog::knownProcesses() {
    static const std::map<std::string, std::string, std::less<>> processes = {{"yabai", "yabai"}};
    return processes;
}

// Both lookups feed one set of display names, so an app found by identifier and by process is
// named once, and the result is sorted. Unknown entries are dropped.
std::vector<std::string> CompetitorCatalog::running(std::span<const std::string> bundleIdentifiers,
                                                    std::span<const std::string> processNames) {
    std::set<std::string> names;
    for (const std::string& id : bundleIdentifiers)
        if (auto found = known().find(id); found != known().end()) names.insert(found->second);
    for (const std::string& process : processNames)
        if (auto found = knownProcesses().find(process); found != knownProcesses().end()) names.insert(found->second);
    return {names.begin(), names.end()};
}

// Unlike running, this keeps the identifier beside the name and drops repeats by identifier, so
// two identifiers sharing a name would both stay.
std::vector<CompetitorCatalog::RunningApp> CompetitorCatalog::runningApps(
    std::span<const std::string> bundleIdentifiers) {
    std::vector<RunningApp> apps;
    // Holds views of the table's own keys, not of the caller's strings.
    std::set<std::string_view> seen;
    for (const std::string& id : bundleIdentifiers) {
        auto found = known().find(id);
        if (found == known().end() || !seen.insert(found->first).second) continue;
        apps.push_back({found->first, found->second});
    }
    // Replaces the input's order by name order, compared byte by byte, so capitals sort before
    // small letters.
    std::sort(apps.begin(), apps.end(), [](const RunningApp& a, const RunningApp& b) { return a.name < b.name; });
    return apps;
}

}  // namespace korvix_app::setup_check
