#pragma once
// The topmost window under a screen point as the window server sees it,
// looking through the engine's own overlays (windows of its own connection).

#include "engine/platform/macos/window_server_port.h"

namespace korvix_engine::platform {

// The window server's answer: a status, the window (0 for none) and the point
// inside that window.
macos::FindWindowResult window_under_point(macos::WindowServerPort& window_server, macos::ConnectionId own,
                                           macos::Point point);

}  // namespace korvix_engine::platform
