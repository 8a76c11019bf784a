#pragma once
// An application the engine manages: its identity, its windows through
// Accessibility, and the observation of its accessibility notifications. The
// Application component owns one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/manager/window_api.h"

namespace korvix_engine::manager {

class ApplicationApi {
public:
    virtual ~ApplicationApi() = default;

    virtual macos::Pid pid() const = 0;
    virtual macos::Psn psn() const = 0;
    // The application's own window-server connection; none when it has none.
    virtual std::optional<macos::ConnectionId> connection() const = 0;
    virtual EngineResult<macos::WindowId> focused_window_id() const = 0;
    // None when the focused window cannot be read or is not admitted.
    virtual std::unique_ptr<WindowApi> focused_window(const config::Config& config) const = 0;
    // The windows on the current Spaces that are admitted; empty when the list cannot be read.
    virtual std::vector<std::unique_ptr<WindowApi>> window_list(const config::Config& config) const = 0;
    // The same windows, each observed (observe_window) and then read (read_snapshot);
    // a window whose state cannot be read is left out, its error logged.
    virtual std::vector<ObservedWindow> observed_window_list(const config::Config& config);
    virtual std::vector<macos::WindowId> window_ids() const = 0;
    // True when every application notification was registered; false when some
    // were refused because the application is not ready for them yet.
    virtual EngineResult<bool> observe() = 0;
    virtual EngineResult<bool> observe_window(const WindowApi& window) = 0;
    virtual void unobserve_window(const WindowApi& window) = 0;
    virtual bool is_frontmost() const = 0;
    virtual std::optional<std::string> bundle_id() const = 0;
    virtual std::string name() const = 0;
};

// "app (pid <pid>)", as log texts name an application.
std::string display_name(const ApplicationApi& application);

}  // namespace korvix_engine::manager
