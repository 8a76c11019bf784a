#pragma once
// One reading of what the setup check needs of the Mac: rival window managers
// that run, whether Spaces span the displays, macOS edge tiling, Stage
// Manager, and which trackpad swipes macOS itself uses; with the catalogs that
// interpret it.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvix_app::setup_check {

struct MacSetupSnapshot {
    std::vector<std::string> runningBundleIdentifiers;
    std::vector<std::string> runningProcessNames;  // running rival tools without a bundle
    std::optional<bool> displaysShareSpaces;       // "Displays have separate Spaces" is off
    std::optional<bool> edgeTilingEnabled;
    std::optional<bool> stageManagerEnabled;
    std::optional<bool> fourFingerSwipeEnabled;  // horizontal
    std::optional<bool> threeFingerSwipeEnabled;
    std::optional<bool> fourFingerVerticalSwipeEnabled;
    std::optional<bool> threeFingerVerticalSwipeEnabled;
    std::optional<bool> threeFingerDragEnabled;

    friend bool operator==(const MacSetupSnapshot&, const MacSetupSnapshot&) = default;
};

// Where macOS keeps the trackpad's gesture settings, and how one gesture's
// on/off state follows from them.
struct TrackpadPreferences {
    static constexpr std::string_view builtInDomain = "com.apple.AppleMultitouchTrackpad";
    static constexpr std::string_view magicTrackpadDomain = "com.apple.driver.AppleBluetoothMultitouch.trackpad";
    static constexpr std::array<std::string_view, 2> domains = {builtInDomain, magicTrackpadDomain};

    enum class Key : std::uint8_t {
        threeFingerHorizontalSwipe,
        fourFingerHorizontalSwipe,
        threeFingerVerticalSwipe,
        fourFingerVerticalSwipe,
        threeFingerDrag,
    };
    static std::string_view rawValue(Key key);
    static std::optional<Key> key(std::string_view rawValue);
    // On when any value read is not 0; the gesture's default (on for the
    // four-finger swipes) when nothing was read.
    static bool isOn(Key key, std::span<const std::optional<std::int64_t>> values);
};

// Which finger counts are still free for the engine's swipe gesture.
struct TrackpadFingers {
    enum class Availability : std::uint8_t { bothFree, onlyThreeFree, onlyFourFree, noneFree };

    static constexpr std::string_view noFingersFree =
        "macOS uses both three and four fingers for its own gestures. Use Modifier + scroll instead, or turn one "
        "of them off in Trackpad settings.";

    // Vertical swipes count only when a strip runs vertically.
    static bool isTaken(std::int64_t fingers, const MacSetupSnapshot& snapshot, bool vertical);
    // None when the trackpad's settings were not read at all.
    static std::optional<Availability> availability(const MacSetupSnapshot& snapshot, bool vertical);
    // English; none when both counts are free.
    static std::optional<std::string> hint(Availability availability);
};

// The rival window managers the check knows.
struct CompetitorCatalog {
    struct RunningApp {
        std::string bundleIdentifier;
        std::string name;
        friend bool operator==(const RunningApp&, const RunningApp&) = default;
    };

    // Bundle identifier to application name.
    static const std::map<std::string, std::string, std::less<>>& known();
    // Process name to display name, for tools that run without a bundle.
    static const std::map<std::string, std::string, std::less<>>& knownProcesses();

    // The names of the known rivals among them, without repeats, in code point order.
    static std::vector<std::string> running(std::span<const std::string> bundleIdentifiers,
                                            std::span<const std::string> processNames);
    // The known applications among them, without repeats, by name.
    static std::vector<RunningApp> runningApps(std::span<const std::string> bundleIdentifiers);
};

}  // namespace korvix_app::setup_check
