#pragma once
// The engine's one observer of workspace, distributed and default-centre
// notifications, and of every process's key-value observations. Each
// notification becomes one Event; a key-value change on a process that was not
// yet ready sends ApplicationLaunched so the engine tries that process again.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/platform/event_channel.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::platform {

class WorkspaceObserver {
public:
    static std::shared_ptr<WorkspaceObserver> create(EventSender sender, macos::Ports& ports);
    WorkspaceObserver(const WorkspaceObserver&) = delete;
    WorkspaceObserver& operator=(const WorkspaceObserver&) = delete;
    // Removes itself from the three notification centres.
    ~WorkspaceObserver();

    // Registers for the eleven notifications.
    void start();

    // Called on the main thread right after the Dock restarted, before the event
    // is sent; the platform start uses it to observe the new Dock.
    void set_dock_restart_hook(std::function<void()> hook);

    // The key-value callback of the process observations; `context` is the
    // process's ProcessObservation.
    static void observe_value(void* observer, std::string_view key_path, macos::Pid object,
                              const macos::KvoChange& change, void* context);

private:
    WorkspaceObserver(EventSender sender, macos::Ports& ports);

    enum class Selector : std::uint8_t {
        ActiveDisplayDidChange,
        ActiveSpaceDidChange,
        DidActivateApplication,
        DidDeactivateApplication,
        DidHideApplication,
        DidUnhideApplication,
        DidWake,
        DidChangeMenuBarHiding,
        DidChangeTheme,
        DidChangeDockPref,
        DidRestartDock,
    };
    template <Selector S>
    static void on_notification(void* observer, const macos::Notification& notification);
    void handle(Selector selector, const macos::Notification& notification);
    void send(Event event) const;

    EventSender sender_;
    macos::Ports& ports_;
    bool initialised_ = false;
    std::mutex hook_mutex_;
    std::function<void()> dock_restart_hook_;
};

}  // namespace korvix_engine::platform
