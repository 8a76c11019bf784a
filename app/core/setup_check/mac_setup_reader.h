#pragma once
// Fills a setup snapshot from the user's macOS preferences and the process
// list. Stateless, and safe off the main thread: the store takes its readings
// on a background task.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/preferences/preference_domains.h"
#include "app/core/setup_check/mac_setup_snapshot.h"

namespace korvix_app::setup_check {

// The calls besides the preferences that a reading makes. A port mirroring
// the system's process listing (counts are of process ids, not bytes).
class MacSetupSystem {
public:
    virtual ~MacSetupSystem() = default;
    // Without a buffer: how many processes there are. With one: fills at most
    // `capacity` ids and says how many it wrote. 0 or less on failure.
    virtual int listAllPids(std::int32_t* buffer, int capacity) const = 0;
    // The process's name, up to `size` bytes including a terminating zero;
    // the number of bytes written without it, 0 on failure.
    virtual int processName(std::int32_t pid, char* buffer, std::uint32_t size) const = 0;
    // The running macOS major version (13, 14, 15 ...).
    virtual std::int64_t operatingSystemMajorVersion() const = 0;
};

class MacSetupReader {
public:
    MacSetupReader(preferences::PreferenceDomains& domains, const MacSetupSystem& system)
        : domains_(domains), system_(system) {}

    MacSetupSnapshot snapshot(std::vector<std::string> runningBundleIdentifiers) const;
    // A boolean stored as it is, a number as "not zero"; none when missing or of another kind.
    std::optional<bool> boolean(std::string_view key, std::string_view domain) const;
    static std::optional<bool> boolean(const preferences::PreferenceDomains& domains, std::string_view key,
                                       std::string_view domain);
    // The known rival processes that run, sorted, without repeats.
    std::vector<std::string> runningRivalProcesses() const;

    // The five trackpad fields from `read(key, domain)` for each key and
    // domain; the other fields stay empty or absent.
    using TrackpadRead = std::function<std::optional<std::int64_t>(std::string_view key, std::string_view domain)>;
    static MacSetupSnapshot trackpadReading(const TrackpadRead& read);

private:
    preferences::PreferenceDomains& domains_;
    const MacSetupSystem& system_;
};

}  // namespace korvix_app::setup_check
