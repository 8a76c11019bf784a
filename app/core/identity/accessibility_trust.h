#pragma once
// The application's model of the Accessibility permission: macOS not trusting
// the application is one problem (grant it); macOS trusting it while the engine
// is refused anyway is another (try again, then reset the permission).

#include <cstdint>

namespace korvix_app::identity {

struct AccessibilityTrust {
    enum class Need : std::uint8_t { none, grant, retry, reset };

    bool hostTrusted = false;
    std::int64_t refusals = 0;  // engine refusals in a row while trusted

    explicit AccessibilityTrust(bool trusted) : hostTrusted(trusted) {}

    Need need() const {
        if (!hostTrusted) return Need::grant;
        if (refusals == 0) return Need::none;
        return refusals == 1 ? Need::retry : Need::reset;
    }
    // Records the host's trust; true exactly when it was just gained. A change
    // either way starts the count of refusals again.
    bool observeHost(bool trusted) {
        const bool gained = trusted && !hostTrusted;
        if (trusted != hostTrusted) refusals = 0;
        hostTrusted = trusted;
        return gained;
    }
    // Counts only while the host is trusted.
    void engineRefused() {
        if (hostTrusted) ++refusals;
    }
    void engineStarted() { refusals = 0; }
    void cleared() { refusals = 0; }

    friend bool operator==(const AccessibilityTrust&, const AccessibilityTrust&) = default;
};

}  // namespace korvix_app::identity
