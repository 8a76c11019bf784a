#pragma once
// Resources that hold the platform's objects: the window-manager interface, and
// the objects of the main thread (the platform handle with every event source,
// the receiving end of the event channel, the configuration watch, the overlay
// windows and the status item). The schedule runs every system on the main
// thread, so holding them in the world is safe. Each reaches outside the world,
// so no system that reads one is skipped for want of a change.

#include <memory>
#include <optional>

#include "engine/manager/window_manager_api.h"
#include "engine/platform/config_file_watcher.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/menu_bar.h"
#include "engine/platform/overlay_windows.h"
#include "engine/platform/own_frame_writes.h"
#include "engine/platform/platform_handlers.h"

namespace korvix_engine::model {

// The engine's one interface to the window server as a whole.
struct WindowManager {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<manager::WindowManagerApi> api;
    manager::WindowManagerApi* operator->() const { return api.get(); }
};

// The platform handle; dropping it tears every event source down.
struct PlatformHandle {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<platform::PlatformHandlers> handlers;
    platform::PlatformHandlers* operator->() const { return handlers.get(); }
};

// The receiving end of the event channel.
struct EventReceiverHandle {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    platform::EventReceiver receiver;
};

// The watch of the configuration file; it lives as long as the application.
struct ConfigWatcher {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<platform::ConfigFileWatcher> watcher;
};

// The dimming and border overlays.
struct OverlayWindowsHandle {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<platform::OverlayWindows> overlays;
    platform::OverlayWindows* operator->() const { return overlays.get(); }
};

// The window of the flash message on screen, if any, and the user interface it
// is drawn with (none: flash messages are not shown).
struct FlashMessageWindow {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::optional<platform::macos::OverlayWindowRef> window;
    platform::macos::Ports* ports = nullptr;
};

// The engine's own user interface (pasteboard, alerts, tools); null where there is none.
struct EngineUserInterface {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    platform::macos::UiPort* ui = nullptr;
};

// The frames the engine wrote lately, which tells their echoes from the user's
// moves (shared with the resolver thread).
struct OwnFrameWritesHandle {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::shared_ptr<platform::OwnFrameWrites> writes;
};

// The status item and its menu.
struct MenuBarHandle {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::unique_ptr<platform::MenuBar> menu_bar;
    platform::MenuBar* operator->() const { return menu_bar.get(); }
};

}  // namespace korvix_engine::model
