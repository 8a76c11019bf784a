/*
 * Turns workspace, Dock, theme and menu bar notifications, and changes in the observed values of a
 * process, into engine events on one channel. After create(), start() registers a callback for
 * each notification with `this` as the context; the callbacks lead through on_notification to
 * handle(), which sends the event. Changes of process values come in separately through
 * observe_value(). The registrations hold a bare pointer, so the destructor removes them before
 * the object goes away.
 */
#include "engine/platform/workspace_observer.h"

#include "base/spdlog.h"
#include "engine/platform/process_observation.h"

namespace korvix_engine::platform {

namespace name = macos::notification_name;
using macos::NotificationCenter;

std::shared_ptr<WorkspaceObserver> WorkspaceObserver::create(EventSender sender, macos::Ports& ports) {
    std::shared_ptr<WorkspaceObserver> observer(new WorkspaceObserver(std::move(sender), ports));
    // Turns on the clean-up in the destructor. Nothing is registered yet; that is left to start().
    observer->initialised_ = true;
    return observer;
}

WorkspaceObserver::WorkspaceObserver(EventSender sender, macos::Ports& ports)
    : sender_(std::move(sender)), ports_(ports) {}

WorkspaceObserver::~WorkspaceObserver() {
    // An object that create() did not finish has nothing to deregister.
    if (!initialised_) return;
    spdlog::info("deregistering callbacks.");
    auto& workspace = ports_.workspace();
    // Removal goes by the observer pointer, once for each of the three centres used in start(). A
    // registration in a further centre needs its own line here, or that centre would keep a
    // dangling pointer.
    workspace.remove_observer(NotificationCenter::Workspace, this);
    workspace.remove_observer(NotificationCenter::Default, this);
    workspace.remove_observer(NotificationCenter::Distributed, this);
}

// Passes `this` as a raw pointer, so the object must stay alive for as long as notifications can
// arrive.
void WorkspaceObserver::start() {
    struct Registration {
        NotificationCenter center;
        std::string_view name;
        std::string_view selector;
        macos::NotificationCallback callback;
    };
    // Each row instantiates on_notification with its own selector, so the callback knows which
    // notification it serves without comparing names. The selector text is used just for the log
    // line below. A new notification needs a row here, a Selector value and a case in handle().
    const Registration registrations[] = {
        {NotificationCenter::Workspace, name::active_display_did_change, "activeDisplayDidChange:",
         &on_notification<Selector::ActiveDisplayDidChange>},
        {NotificationCenter::Workspace, name::active_space_did_change, "activeSpaceDidChange:",
         &on_notification<Selector::ActiveSpaceDidChange>},
        {NotificationCenter::Workspace, name::did_activate_application, "didActivateApplication:",
         &on_notification<Selector::DidActivateApplication>},
        {NotificationCenter::Workspace, name::did_deactivate_application,
         "didDeactivateApplication:", &on_notification<Selector::DidDeactivateApplication>},
        {NotificationCenter::Workspace, name::did_hide_application, "didHideApplication:",
         &on_notification<Selector::DidHideApplication>},
        {NotificationCenter::Workspace, name::did_unhide_application, "didUnhideApplication:",
         &on_notification<Selector::DidUnhideApplication>},
        {NotificationCenter::Workspace, name::did_wake, "didWake:",
         &on_notification<Selector::DidWake>},
        {NotificationCenter::Distributed, name::menu_bar_hiding_changed, "didChangeMenuBarHiding:",
         &on_notification<Selector::DidChangeMenuBarHiding>},
        {NotificationCenter::Distributed, name::theme_changed, "didChangeTheme:",
         &on_notification<Selector::DidChangeTheme>},
        {NotificationCenter::Distributed, name::dock_pref_changed, "didChangeDockPref:",
         &on_notification<Selector::DidChangeDockPref>},
        {NotificationCenter::Default, name::dock_did_restart, "didRestartDock:",
         &on_notification<Selector::DidRestartDock>},
    };
    for (const auto& registration : registrations) {
        spdlog::debug("registering {} with {}", registration.selector, registration.name);
        ports_.workspace().add_observer(registration.center, registration.name,
                                        registration.callback, this);
    }
}

void WorkspaceObserver::set_dock_restart_hook(std::function<void()> hook) {
    // The lock guards against handle() copying the hook on another thread while it is being
    // replaced.
    std::lock_guard lock(hook_mutex_);
    dock_restart_hook_ = std::move(hook);
}

// A static function, because the centre calls back with a plain pointer. It restores the object
// from that pointer and adds the selector fixed at compile time; a null observer is ignored.
template <WorkspaceObserver::Selector S>
void WorkspaceObserver::on_notification(void* observer, const macos::Notification& notification) {
    if (observer) static_cast<WorkspaceObserver*>(observer)->handle(S, notification);
}

// The result is dropped on purpose: a notification callback has no caller that could act on a
// failed send.
void WorkspaceObserver::send(Event event) const { (void)sender_.send(std::move(event)); }

void WorkspaceObserver::handle(Selector selector, const macos::Notification& notification) {
    // A notification without an application gives pid 0, and the application events are still sent
    // with it.
    const ProcessId pid = notification.application_pid.value_or(0);
    // Built for each notification, though just the wake, menu bar and two Dock events carry it.
    const std::string msg = "WorkspaceObserver: " + notification.description;
    switch (selector) {
        case Selector::ActiveDisplayDidChange: return send(events::DisplayChanged{});
        case Selector::ActiveSpaceDidChange: return send(events::SpaceChanged{});
        case Selector::DidActivateApplication: return send(events::ApplicationActivated{pid});
        case Selector::DidDeactivateApplication: return send(events::ApplicationDeactivated{pid});
        case Selector::DidHideApplication: return send(events::ApplicationHidden{pid});
        case Selector::DidUnhideApplication: return send(events::ApplicationVisible{pid});
        case Selector::DidWake: return send(events::SystemWoke{msg});
        case Selector::DidChangeMenuBarHiding: return send(events::MenuBarHiddenChanged{msg});
        case Selector::DidChangeTheme: return send(events::ThemeChanged{});
        case Selector::DidChangeDockPref: return send(events::DockDidChangePref{msg});
        case Selector::DidRestartDock: {
            std::function<void()> hook;
            {
                // The hook is copied under the lock and called after the lock is released. A hook
                // that calls set_dock_restart_hook() would otherwise wait for a lock its own
                // thread holds.
                std::lock_guard lock(hook_mutex_);
                hook = dock_restart_hook_;
            }
            // Runs on the notifying thread and before the event is sent, so the hook has finished
            // by the time the main loop can see DockDidRestart.
            if (hook) hook();
            return send(events::DockDidRestart{msg});
        }
    }
}

// Handles a change in one of two observed values of a process, its activation policy or its
// finished launch. `observer` must point to a WorkspaceObserver and `context` to a
// ProcessObservation, both still alive, as the casts below can't check this.
void WorkspaceObserver::observe_value(void* observer, std::string_view key_path, macos::Pid,
                                      const macos::KvoChange& change, void* context) {
    if (!context || !observer) {
        spdlog::warn("null pointer passed as context");
        return;
    }
    auto& self = *static_cast<WorkspaceObserver*>(observer);
    auto& process = *static_cast<ProcessObservation*>(context);
    // Checked before the value is read, so the else branch below can take the key to be
    // kFinishedLaunching.
    if (key_path != kActivationPolicy && key_path != kFinishedLaunching) {
        spdlog::warn("unknown key path {}", key_path);
        return;
    }
    // A value that is not a number is no change.
    if (!change.new_value) return;
    const std::int64_t value = *change.new_value;

    if (key_path == kActivationPolicy) {
        // A notification that repeats the stored policy is no change, and observation goes on.
        // With 2 stored, a new 2 returns here, while a 0 is stored, ends the policy observation
        // and sends the event.
        if (value == process.policy.load()) return;
        process.policy.store(static_cast<int>(value));
        process.stop_observing_policy();
    } else {
        // Just the value 1 counts as launched; for any other the observation stays in place and
        // waits for the next change.
        if (value != 1) return;
        process.stop_observing_launch();
    }
    // Both keys end in the same event, so the receiver can't tell from it which value changed; the
    // log line below names the key.
    self.send(events::ApplicationLaunched{process.psn(), process.observer()});
    spdlog::debug("got {} for {}", key_path, process.name());
}

}  // namespace korvix_engine::platform
