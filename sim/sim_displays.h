#pragma once
// Displays and screens as the simulated desktop answers one client: the display
// list and bounds, UUIDs, reconfiguration callbacks, the cursor and NSScreen.

#include "engine/platform/macos/display_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

class SimDisplays final : public macos::DisplayPort {
public:
    explicit SimDisplays(SimClient& client) : client_(client) {}

    macos::ActiveDisplaysResult active_display_list() override;
    std::optional<macos::Rect> display_bounds(macos::DisplayId display) override;
    std::optional<macos::Uuid> create_uuid_from_display_id(macos::DisplayId display) override;
    std::optional<std::string> uuid_to_string(const macos::Uuid& uuid) override;
    std::optional<macos::Uuid> uuid_from_string(std::string_view text) override;
    macos::DisplayId display_id_from_uuid(const macos::Uuid& uuid) override;
    macos::CgError register_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                     void* context) override;
    macos::CgError remove_reconfiguration_callback(macos::DisplayReconfigurationProc proc,
                                                   void* context) override;
    macos::CgError set_local_events_suppression_interval(double seconds) override;
    macos::CgError warp_mouse_cursor_position(macos::Point point) override;
    macos::CgError associate_mouse_and_cursor_position(bool connected) override;
    std::vector<macos::ScreenInfo> screens() override;

    // The desktop's half of the calls that take callbacks: the client keeps the
    // proc and its context and passes their token (over the wire, too).
    macos::CgError register_reconfiguration_callback_with_token(std::uint64_t callback);
    macos::CgError remove_reconfiguration_callback_with_token(std::uint64_t callback);

private:
    SimClient& client_;
};

}  // namespace korvix::sim
