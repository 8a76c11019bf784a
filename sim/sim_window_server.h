/*
 * Lets code written against the engine's window-server port run on the simulated desktop, for a
 * single client. The object holds nothing but a reference to that client, and the methods reach
 * the shared desktop state through it. Failure shows in different ways: as an error code, as an
 * empty optional, or as a special value such as 0 or -1.
 */
#pragma once
// The window server as the simulated desktop answers one client: connections,
// Spaces, window lists and queries, the front process and event records.

#include "engine/platform/macos/window_server_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
// A forward declaration is enough because the class only holds a reference; the source file
// includes the full type.
class SimClient;

class SimWindowServer final : public macos::WindowServerPort {
public:
    explicit SimWindowServer(SimClient& client) : client_(client) {}

    macos::ConnectionId main_connection_id() override;
    macos::ConnectionForPsnResult connection_for_psn(macos::ConnectionId cid,
                                                     macos::Psn psn) override;
    int space_management_mode(macos::ConnectionId cid) override;
    // Keeps `proc` and `context` on the client's side and then calls
    // register_connection_notify_proc_with_token() with the token it got for them.
    macos::CgError register_connection_notify_proc(macos::ConnectionId cid,
                                                   macos::ConnectionNotifyProc proc,
                                                   std::uint32_t type, void* context) override;
    int space_type(macos::ConnectionId cid, macos::SpaceId space) override;
    std::optional<std::vector<macos::ManagedDisplay>> copy_managed_display_spaces(
        macos::ConnectionId cid) override;
    macos::SpaceId managed_display_current_space(macos::ConnectionId cid,
                                                 std::string_view display_uuid) override;
    std::optional<std::string> copy_active_menu_bar_display_identifier(
        macos::ConnectionId cid) override;
    macos::MenubarHeightResult display_menubar_height(macos::DisplayId display) override;
    // An `owner` of 0 means windows of any process. `options` and both tag masks are accepted but
    // do not filter the result.
    std::optional<std::vector<macos::WindowId>> copy_windows_with_options_and_tags(
        macos::ConnectionId cid, macos::ConnectionId owner, std::span<const macos::SpaceId> spaces,
        std::uint32_t options, std::uint64_t set_tags, std::uint64_t clear_tags) override;
    std::optional<std::vector<macos::WindowQueryRecord>> query_windows(
        macos::ConnectionId cid, std::span<const macos::WindowId> windows) override;
    bool has_corner_radii() override;
    // Empty when radii are switched off for the desktop, when the window is unknown or when it has
    // no radius set.
    std::optional<std::vector<std::int64_t>> copy_corner_radii(macos::ConnectionId cid,
                                                               macos::WindowId window) override;
    std::optional<std::vector<std::int64_t>> copy_associated_windows(
        macos::ConnectionId cid, macos::WindowId window) override;
    // `flags` has no effect. A `start` of 0 searches from the top of the stack.
    macos::FindWindowResult find_window_and_owner(macos::ConnectionId cid, macos::WindowId start,
                                                  int direction, int flags,
                                                  macos::Point point) override;
    macos::OrderedInResult window_is_ordered_in(macos::ConnectionId cid,
                                                macos::WindowId window) override;
    macos::CursorResult current_cursor_location(macos::ConnectionId cid) override;
    // `levels[i]` goes to `windows[i]`, so both spans must have the same length.
    macos::CgError set_window_list_brightness(macos::ConnectionId cid,
                                              std::span<const macos::WindowId> windows,
                                              std::span<const float> levels) override;
    macos::FrontProcessResult front_process() override;
    macos::CgError set_front_process_with_options(macos::Psn psn, macos::WindowId window,
                                                  std::uint32_t options) override;
    macos::CgError post_event_record_to(macos::Psn psn,
                                        std::span<const std::uint8_t> record) override;
    std::optional<std::vector<macos::WindowInfo>> copy_window_list_info(
        std::uint32_t options, macos::WindowId relative_to, std::uint32_t keys) override;

    // The desktop's half of registering a notify proc: the client keeps the proc
    // and its context and passes their token (over the wire, too).
    macos::CgError register_connection_notify_proc_with_token(macos::ConnectionId cid,
                                                              std::uint32_t type,
                                                              std::uint64_t callback);

private:
    // Not owned: the client must outlive this object.
    SimClient& client_;
};

}  // namespace korvix::sim
