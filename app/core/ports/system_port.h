#pragma once
// Facts about the machine and the user: when it booted (sysctl kern.boottime),
// the macOS version (NSProcessInfo) and the preferred languages (NSLocale);
// and the system's alert sound (NSBeep).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvix_app::ports {

struct OsVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;
    friend bool operator==(const OsVersion&, const OsVersion&) = default;
};

class SystemPort {
public:
    virtual ~SystemPort() = default;
    // Seconds since 1970 at which the machine booted; none when unreadable.
    virtual std::optional<double> bootTime() = 0;
    virtual OsVersion operatingSystemVersion() = 0;
    // NSLocale.preferredLanguages, most preferred first ("en-US", "de").
    virtual std::vector<std::string> preferredLanguages() = 0;
    // NSBeep: the alert sound, for a key that does nothing.
    virtual void beep() = 0;
};

}  // namespace korvix_app::ports
