#pragma once
// The engine's one interface to the window server as a whole: displays and
// their Spaces, the active display and Space, windows per Space and per
// application, the window under a point, the pointer, dimming, the configuration
// file watch, application objects and the request to quit. The WindowManager
// resource holds one.

#include <filesystem>
#include <memory>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/manager/application_api.h"
#include "engine/manager/display.h"
#include "engine/manager/process_api.h"
#include "engine/platform/config_file_watcher.h"

namespace korvix_engine::manager {

// A display with the ids of its managed Spaces, in the window server's order.
using DisplaySpaces = std::pair<Display, std::vector<macos::SpaceId>>;

// The windows of an application, each observed already with its state read
// after that, and the window-server ids none of them reported.
struct ApplicationWindows {
    std::vector<ObservedWindow> windows;
    std::vector<macos::WindowId> unresolved;
};

class WindowManagerApi {
public:
    virtual ~WindowManagerApi() = default;

    virtual EngineResult<std::unique_ptr<ApplicationApi>> new_application(const ProcessApi& process) = 0;
    virtual std::vector<macos::WindowId> get_associated_windows(macos::WindowId window) = 0;
    virtual std::vector<DisplaySpaces> present_displays() = 0;
    virtual EngineResult<macos::DisplayId> active_display_id() = 0;
    virtual EngineResult<macos::SpaceId> active_display_space(macos::DisplayId display) = 0;
    virtual bool is_fullscreen_space(macos::DisplayId display) = 0;
    virtual void warp_mouse(std::int32_t x, std::int32_t y) = 0;
    virtual EngineResult<ApplicationWindows> existing_application_window_list(
        ApplicationApi& application, std::span<const macos::SpaceId> spaces,
        const config::Config& config) = 0;
    virtual EngineResult<macos::WindowId> find_window_at_point(macos::Point point) = 0;
    virtual EngineResult<std::vector<macos::WindowId>> windows_in_space(macos::SpaceId space) = 0;
    virtual bool is_window_ordered_out(macos::WindowId window) = 0;
    virtual EngineStatus quit() = 0;
    virtual EngineResult<std::unique_ptr<platform::ConfigFileWatcher>> watch_config_file(
        const std::filesystem::path& path) = 0;
    virtual std::optional<macos::Point> cursor_position() = 0;
    // Level 0.0 is normal brightness, the level that undoes dimming.
    virtual void dim_windows(std::span<const macos::WindowId> windows, float level) = 0;
    virtual std::optional<std::vector<macos::WindowId>> on_screen_window_ids() = 0;
    // The same question as a function that may be called on another thread; the
    // system's window manager answers through the desktop alone, so the function
    // outlives it (this default asks this object).
    virtual std::function<std::optional<std::vector<macos::WindowId>>()> on_screen_window_ids_reader() {
        return [this] { return on_screen_window_ids(); };
    }
};

// The canonical path of a symbolic link's target; none for anything else.
std::optional<std::filesystem::path> resolve_symlink(const std::filesystem::path& path);

}  // namespace korvix_engine::manager
