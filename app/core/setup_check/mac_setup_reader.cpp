/*
 * Takes one reading of the Mac's setup. snapshot synchronises the preference domains, fills the
 * trackpad fields through trackpadReading, then adds the edge tiling, Spaces and Stage Manager
 * switches and the rival processes that run. The bundle identifiers come from the caller and are
 * stored as given.
 */
#include "app/core/setup_check/mac_setup_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <set>

#include "app/core/text/text.h"

namespace korvix_app::setup_check {

namespace {

constexpr std::string_view kWindowManagerDomain = "com.apple.WindowManager";
constexpr std::string_view kSpacesDomain = "com.apple.spaces";

}  // namespace

MacSetupSnapshot MacSetupReader::snapshot(std::vector<std::string> runningBundleIdentifiers) const {
    // This has to come before the reads below; a further domain read here belongs in the list too.
    for (std::string_view domain : {kWindowManagerDomain, kSpacesDomain, TrackpadPreferences::builtInDomain,
                                    TrackpadPreferences::magicTrackpadDomain}) {
        domains_.synchronize(domain);
    }
    // trackpadReading returns a new snapshot, so it goes first and the other fields are set on its
    // result.
    MacSetupSnapshot s = trackpadReading([&](std::string_view key, std::string_view domain) {
        auto value = domains_.copyValue(key, domain);
        return value ? preferences::integerValue(*value) : std::nullopt;
    });
    const std::int64_t major = system_.operatingSystemMajorVersion();
    // Empty when the key is missing, a present false when turned off. The test below replaces just
    // the empty one, so a missing key becomes true on macOS 15 and stays empty on 14.
    s.edgeTilingEnabled = boolean("EnableTilingByEdgeDrag", kWindowManagerDomain);
    // From macOS 15 edge tiling is on unless the user turned it off.
    if (!s.edgeTilingEnabled && major >= 15) s.edgeTilingEnabled = true;
    s.runningProcessNames = runningRivalProcesses();
    s.displaysShareSpaces = boolean("spans-displays", kSpacesDomain);
    s.stageManagerEnabled = boolean("GloballyEnabled", kWindowManagerDomain);
    s.runningBundleIdentifiers = std::move(runningBundleIdentifiers);
    return s;
}

std::optional<bool> MacSetupReader::boolean(std::string_view key, std::string_view domain) const {
    return boolean(domains_, key, domain);
}

// Static, so code that has the preferences but no MacSetupSystem can use the same conversion.
std::optional<bool> MacSetupReader::boolean(const preferences::PreferenceDomains& domains, std::string_view key,
                                            std::string_view domain) {
    auto value = domains.copyValue(key, domain);
    return value ? preferences::booleanValue(*value) : std::nullopt;
}

std::vector<std::string> MacSetupReader::runningRivalProcesses() const {
    const auto& targets = CompetitorCatalog::knownProcesses();
    const int count = system_.listAllPids(nullptr, 0);
    // A failed count also ends in an empty list, so the result does not tell failure from no
    // rivals.
    if (count <= 0) return {};
    // Room for processes started between the two calls.
    std::vector<std::int32_t> pids(static_cast<std::size_t>(count) + 16, 0);
    const int listed = system_.listAllPids(pids.data(), static_cast<int>(pids.size()));
    if (listed <= 0) return {};

    std::set<std::string> found;
    std::array<char, 256> name{};
    // Keeps the loop inside the buffer even if the call reports more ids than there was room for.
    const std::size_t n = std::min(static_cast<std::size_t>(listed), pids.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (pids[i] <= 0) continue;
        // The buffer is reused, and clearing it keeps the tail of a longer earlier name out of a
        // shorter one.
        name.fill(0);
        const int written = system_.processName(pids[i], name.data(), static_cast<std::uint32_t>(name.size()));
        // A process may have ended since the listing; it is passed over and the rest are still
        // looked at.
        if (written <= 0) continue;
        // The name ends at the first zero byte or at the reported length, whichever comes first,
        // and at most after 256 bytes.
        const std::size_t length = strnlen(name.data(), std::min(static_cast<std::size_t>(written), name.size()));
        const std::string text = text::validUtf8(std::string_view(name.data(), length));
        if (targets.contains(text)) found.insert(text);
    }
    return {found.begin(), found.end()};
}

MacSetupSnapshot MacSetupReader::trackpadReading(const TrackpadRead& read) {
    using Key = TrackpadPreferences::Key;
    // Collects the key's value from each domain and lets isOn combine them, so a gesture that is
    // on in one domain counts as on.
    auto isOn = [&](Key key) {
        std::array<std::optional<std::int64_t>, TrackpadPreferences::domains.size()> values;
        for (std::size_t d = 0; d < values.size(); ++d)
            values[d] = read(TrackpadPreferences::rawValue(key), TrackpadPreferences::domains[d]);
        return TrackpadPreferences::isOn(key, values);
    };
    MacSetupSnapshot s;
    // isOn gives a plain bool, so these five fields are present even when nothing could be read;
    // then the two four-finger swipes are true and the other three false.
    s.fourFingerSwipeEnabled = isOn(Key::fourFingerHorizontalSwipe);
    s.threeFingerSwipeEnabled = isOn(Key::threeFingerHorizontalSwipe);
    s.fourFingerVerticalSwipeEnabled = isOn(Key::fourFingerVerticalSwipe);
    s.threeFingerVerticalSwipeEnabled = isOn(Key::threeFingerVerticalSwipe);
    s.threeFingerDragEnabled = isOn(Key::threeFingerDrag);
    return s;
}

}  // namespace korvix_app::setup_check
