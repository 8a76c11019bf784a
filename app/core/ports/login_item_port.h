#pragma once
// The application's own login item (SMAppService.mainApp).

#include <cstdint>
#include <optional>
#include <string>

namespace korvix_app::ports {

// SMAppService.Status.
enum class LoginItemStatus : std::uint8_t { notRegistered, enabled, requiresApproval, notFound };

class LoginItemPort {
public:
    virtual ~LoginItemPort() = default;
    virtual LoginItemStatus status() = 0;
    // registerAndReturnError: / unregisterAndReturnError: the error's description, or none.
    virtual std::optional<std::string> registerItem() = 0;
    virtual std::optional<std::string> unregisterItem() = 0;
    // SMAppService.openSystemSettingsLoginItems.
    virtual void openSystemSettingsLoginItems() = 0;
};

}  // namespace korvix_app::ports
