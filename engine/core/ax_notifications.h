#pragma once
// The accessibility notifications the engine subscribes to: one list registered on
// every application's element, one on every window's, each name by name in order.

#include <array>
#include <string_view>

namespace korvix_engine::core {

inline constexpr std::array<std::string_view, 7> AX_APPLICATION_NOTIFICATIONS = {
    "AXCreated",     "AXFocusedWindowChanged", "AXFocusedUIElementChanged", "AXWindowMoved",
    "AXWindowResized", "AXMenuOpened",         "AXMenuClosed",
};

inline constexpr std::array<std::string_view, 4> AX_WINDOW_NOTIFICATIONS = {
    "AXUIElementDestroyed", "AXWindowMiniaturized", "AXWindowDeminiaturized", "AXTitleChanged",
};

}  // namespace korvix_engine::core
