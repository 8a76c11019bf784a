/*
 * Checks how the reader turns stored preferences and the process list into a snapshot, without
 * touching the real Mac. An in-memory preference store and a scripted system stand behind one
 * reader, and the tests change them between readings to see the next result follow.
 */
#include "app/core/setup_check/mac_setup_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace korvix_app::setup_check {
namespace {

struct FakeSystem final : MacSetupSystem {
    std::map<std::int32_t, std::string> processes;  // names as raw bytes
    std::int64_t major = 14;
    int failedNameOf = -1;
    int countOverride = -1;

    int listAllPids(std::int32_t* buffer, int capacity) const override {
        // A call without a buffer asks for the count, a call with one fills it. The override
        // affects the count alone, so a test can make the sizing step report 0 while processes
        // exist.
        if (countOverride >= 0 && !buffer) return countOverride;
        if (!buffer) return static_cast<int>(processes.size());
        int written = 0;
        for (const auto& [pid, name] : processes) {
            if (written == capacity) break;
            buffer[written++] = pid;
        }
        return written;
    }
    int processName(std::int32_t pid, char* buffer, std::uint32_t size) const override {
        auto found = processes.find(pid);
        // Zero bytes stands for a name that could not be read, whether the process is unknown or
        // picked to fail.
        if (found == processes.end() || pid == failedNameOf) return 0;
        // Copies at most size - 1 bytes and adds no terminator, so the caller has to go by the
        // returned length.
        const std::size_t n = std::min<std::size_t>(found->second.size(), size - 1);
        std::memcpy(buffer, found->second.data(), n);
        return static_cast<int>(n);
    }
    std::int64_t operatingSystemMajorVersion() const override { return major; }
};

TEST(MacSetupReader, ReadsThePreferencesTheCheckNeeds) {
    preferences::MemoryPreferenceDomains domains;
    FakeSystem system;
    domains.set("com.apple.spaces", "spans-displays", 1);
    domains.set("com.apple.WindowManager", "GloballyEnabled", true);
    domains.set("com.apple.AppleMultitouchTrackpad", "TrackpadThreeFingerDrag", 1);
    domains.set("com.apple.driver.AppleBluetoothMultitouch.trackpad", "TrackpadFourFingerHorizSwipeGesture", 0);
    const MacSetupReader reader(domains, system);

    const MacSetupSnapshot s = reader.snapshot({"com.knollsoft.Rectangle"});
    // The expected list pins the order of the domains and that each appears once, although several
    // keys are read from one domain.
    EXPECT_EQ(domains.synchronized(),
              (std::vector<std::string>{"com.apple.WindowManager", "com.apple.spaces",
                                        "com.apple.AppleMultitouchTrackpad",
                                        "com.apple.driver.AppleBluetoothMultitouch.trackpad"}));
    EXPECT_EQ(s.runningBundleIdentifiers, (std::vector<std::string>{"com.knollsoft.Rectangle"}));
    // The store holds the integer 1 here, and it reads as true just like the Boolean below.
    EXPECT_EQ(s.displaysShareSpaces, true);
    EXPECT_EQ(s.stageManagerEnabled, true);
    EXPECT_EQ(s.edgeTilingEnabled, std::nullopt);  // macOS 14 without a stored value
    EXPECT_EQ(s.threeFingerDragEnabled, true);
    // The 0 stored for the second trackpad domain is a value read, so it overrides the default of
    // on; the vertical swipe has no stored value and keeps that default.
    EXPECT_EQ(s.fourFingerSwipeEnabled, false);
    EXPECT_EQ(s.fourFingerVerticalSwipeEnabled, true);  // the default
    EXPECT_EQ(s.threeFingerSwipeEnabled, false);

    // The same reader sees the new version, so it must not be cached at construction. From 14 to
    // 15 the unset key changes from none to true, and a stored false then wins over that.
    system.major = 15;
    EXPECT_EQ(reader.snapshot({}).edgeTilingEnabled, true);
    domains.set("com.apple.WindowManager", "EnableTilingByEdgeDrag", false);
    EXPECT_EQ(reader.snapshot({}).edgeTilingEnabled, false);

    domains.set("com.apple.spaces", "spans-displays", "1");  // a text is not a Boolean
    EXPECT_EQ(reader.boolean("spans-displays", "com.apple.spaces"), std::nullopt);
    EXPECT_EQ(reader.boolean("missing", "com.apple.spaces"), std::nullopt);
}

TEST(MacSetupReader, FindsRivalProcessesByName) {
    preferences::MemoryPreferenceDomains domains;
    FakeSystem system;
    // The literal is split because "\xffba" would be read as one longer hex escape. The broken
    // name must not match, and the repeated "yabai" must come out once.
    system.processes = {{1, "launchd"}, {200, "yabai"}, {201, "yabai"}, {300, "ya\xff" "bai"}, {0, "yabai"}};
    const MacSetupReader reader(domains, system);
    EXPECT_EQ(reader.runningRivalProcesses(), (std::vector<std::string>{"yabai"}));
    EXPECT_EQ(reader.snapshot({}).runningProcessNames, (std::vector<std::string>{"yabai"}));

    system.processes = {{200, "yabai"}};
    // The process is listed, but its name cannot be read, so it must be skipped.
    system.failedNameOf = 200;
    EXPECT_TRUE(reader.runningRivalProcesses().empty());
    system.failedNameOf = -1;
    system.countOverride = 0;  // the listing failed
    EXPECT_TRUE(reader.runningRivalProcesses().empty());
}

}  // namespace
}  // namespace korvix_app::setup_check
