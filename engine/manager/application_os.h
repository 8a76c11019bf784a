#pragma once
// The application interface on the ports.

#include <memory>
#include <optional>
#include <string>

#include "engine/manager/application_api.h"
#include "engine/manager/ax_observer_handler.h"
#include "engine/manager/process_api.h"

namespace korvix_engine::manager::app {

class ApplicationOS final : public ApplicationApi {
public:
    // The application of a process: its own connection, its accessibility
    // element (0.25 s messaging time-out), its bundle identifier and its observer.
    // Nothing is observed until observe().
    static EngineResult<std::unique_ptr<ApplicationOS>> create(macos::Ports& ports,
                                                               macos::ConnectionId main_connection,
                                                               const ProcessApi& process,
                                                               platform::EventSender events,
                                                               platform::ResolverSender resolver);
    // Removes the application notifications, then drops the observer. The process
    // is gone or the engine is ending: its enhanced-interface record goes too, so a
    // later process with the same id starts afresh.
    ~ApplicationOS() override;

    macos::Pid pid() const override { return pid_; }
    macos::Psn psn() const override { return psn_; }
    std::optional<macos::ConnectionId> connection() const override { return connection_; }
    EngineResult<macos::WindowId> focused_window_id() const override;
    std::unique_ptr<WindowApi> focused_window(const config::Config& config) const override;
    std::vector<std::unique_ptr<WindowApi>> window_list(const config::Config& config) const override;
    // One round trip per window fewer than the default: a window's identity is
    // read with its state, after its notifications were registered.
    std::vector<ObservedWindow> observed_window_list(const config::Config& config) override;
    std::vector<macos::WindowId> window_ids() const override;
    EngineResult<bool> observe() override;
    EngineResult<bool> observe_window(const WindowApi& window) override;
    void unobserve_window(const WindowApi& window) override;
    bool is_frontmost() const override;
    std::optional<std::string> bundle_id() const override { return bundle_id_; }
    std::string name() const override { return name_; }

private:
    ApplicationOS(macos::Ports& ports) : ports_(ports) {}

    macos::Ports& ports_;
    std::optional<macos::ConnectionId> connection_;
    std::unique_ptr<AxObserverHandler> handler_;
    std::string name_;
    std::optional<std::string> bundle_id_;
    macos::AxElement element_;
    macos::Psn psn_;
    macos::Pid pid_ = 0;
};

// Sets an element's accessibility messaging time-out to 0.25 seconds.
platform::EngineStatus bound_ax_messaging_timeout(macos::AccessibilityPort& ax, const macos::AxElement& element);

// Whether the system appearance is dark.
bool dark_mode_enabled(macos::WorkspacePort& workspace);

}  // namespace korvix_engine::manager::app
