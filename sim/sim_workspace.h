#pragma once
// Workspace notifications and system facts as the simulated desktop answers one
// client: the three notification centres, user defaults, the OS version and
// low-power mode.

#include "engine/platform/macos/workspace_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

class SimWorkspace final : public macos::WorkspacePort {
public:
    explicit SimWorkspace(SimClient& client) : client_(client) {}

    void add_observer(macos::NotificationCenter center, std::string_view name,
                      macos::NotificationCallback callback, void* observer) override;
    void remove_observer(macos::NotificationCenter center, void* observer) override;
    std::optional<std::string> user_default_string(std::string_view key) override;
    macos::OsVersion operating_system_version() override;
    bool low_power_mode_enabled() override;

    // The desktop's half of the observer calls: the client keeps the callback and
    // its observer and passes their token (over the wire, too).
    void add_observer_with_token(macos::NotificationCenter center, std::string_view name,
                                 std::uint64_t callback);
    void remove_observer_with_token(macos::NotificationCenter center, std::uint64_t callback);

private:
    SimClient& client_;
};

}  // namespace korvix::sim
