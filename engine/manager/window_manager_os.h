/*
 * Declares the window manager that runs on the real macOS ports. It borrows the ports, keeps its
 * own ends of the event and resolver channels, and fixes its window-server connection at
 * construction. Queries go out through the ports with that connection, while new application
 * objects and the configuration watcher are given the senders to report through.
 */
#pragma once
// The window-manager interface on the ports. It holds no cache: every query asks
// the window server afresh.

#include "engine/manager/window_manager_api.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/ports.h"
#include "engine/platform/window_id_resolver.h"

namespace korvix_engine::manager {

// Final, with no locking of its own. Work meant for another thread should use the function from
// on_screen_window_ids_reader, which does not refer back to this object.
class WindowManagerOS final : public WindowManagerApi {
public:
    // Takes the main connection from the window server.
    WindowManagerOS(macos::Ports& ports, platform::EventSender events, platform::ResolverSender resolver);

    EngineResult<std::unique_ptr<ApplicationApi>> new_application(const ProcessApi& process) override;
    std::vector<macos::WindowId> get_associated_windows(macos::WindowId window) override;
    std::vector<DisplaySpaces> present_displays() override;
    EngineResult<macos::DisplayId> active_display_id() override;
    EngineResult<macos::SpaceId> active_display_space(macos::DisplayId display) override;
    bool is_fullscreen_space(macos::DisplayId display) override;
    void warp_mouse(std::int32_t x, std::int32_t y) override;
    EngineResult<ApplicationWindows> existing_application_window_list(
        ApplicationApi& application, std::span<const macos::SpaceId> spaces,
        const config::Config& config) override;
    EngineResult<macos::WindowId> find_window_at_point(macos::Point point) override;
    EngineResult<std::vector<macos::WindowId>> windows_in_space(macos::SpaceId space) override;
    bool is_window_ordered_out(macos::WindowId window) override;
    EngineStatus quit() override;
    EngineResult<std::unique_ptr<platform::ConfigFileWatcher>> watch_config_file(
        const std::filesystem::path& path) override;
    std::optional<macos::Point> cursor_position() override;
    void dim_windows(std::span<const macos::WindowId> windows, float level) override;
    std::optional<std::vector<macos::WindowId>> on_screen_window_ids() override;
    std::function<std::optional<std::vector<macos::WindowId>>()> on_screen_window_ids_reader() override;

    macos::ConnectionId connection() const { return connection_; }

private:
    // Borrowed, not owned: the ports must outlive this object and the reader functions it hands
    // out.
    macos::Ports& ports_;
    platform::EventSender events_;
    platform::ResolverSender resolver_;
    // Set once in the constructor and never refreshed.
    macos::ConnectionId connection_;
};

}  // namespace korvix_engine::manager
