#include "engine/platform/window_under_point.h"

namespace korvix_engine::platform {

macos::FindWindowResult window_under_point(macos::WindowServerPort& window_server, macos::ConnectionId own,
                                           macos::Point point) {
    auto found = window_server.find_window_and_owner(own, 0, 1, 0, point);
    // Over one of the engine's own overlays: the window below it.
    if (found.status == macos::cg_error::success && found.owner == own)
        found = window_server.find_window_and_owner(own, found.window_id, -1, 0, point);
    return found;
}

}  // namespace korvix_engine::platform
