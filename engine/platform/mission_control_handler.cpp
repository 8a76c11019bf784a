/*
 * Turns the Dock's Mission Control notifications into engine events. observe finds the Dock
 * process, attaches an accessibility observer to it with this object as context, and hooks that
 * observer into the run loop; from then on on_notification translates a name through
 * mission_control_event and sends the result over sender_. observer_ and element_ are set together
 * at the end of observe and cleared together by unobserve, so observing() is true only after a
 * finished set-up. The observer is bound to one process id, which is why a restarted Dock needs
 * observe_restarted_dock.
 */
#include "engine/platform/mission_control_handler.h"

#include "base/spdlog.h"
#include "engine/platform/error_texts.h"
#include "engine/platform/run_loop_source.h"

namespace korvix_engine::platform::mission_control {

namespace {

constexpr std::string_view kDockPid =
    "korvix_engine::platform::mission_control::MissionControlHandler::dock_pid";
constexpr std::string_view kObserve =
    "korvix_engine::platform::mission_control::MissionControlHandler::observe";

}  // namespace

// Matches by position in kNotifications, so reordering that array means reordering these lines
// too: index 3, "AXExposeExit", gives MissionControlExit.
std::optional<Event> mission_control_event(std::string_view notification) {
    if (notification == kNotifications[0]) return events::MissionControlShowAllWindows{};
    if (notification == kNotifications[1]) return events::MissionControlShowFrontWindows{};
    if (notification == kNotifications[2]) return events::MissionControlShowDesktop{};
    if (notification == kNotifications[3]) return events::MissionControlExit{};
    return std::nullopt;
}

MissionControlHandler::MissionControlHandler(EventSender sender, macos::Ports& ports)
    : sender_(std::move(sender)), ports_(ports) {}

MissionControlHandler::~MissionControlHandler() {
    if (!observer_) spdlog::warn("unobserving without observe or element");
    // Comes before the sender is dropped, because a registered callback holds this object's
    // address and reads sender_.
    unobserve();
    sender_.reset();
}

EngineResult<macos::Pid> MissionControlHandler::dock_pid() {
    const auto pids = ports_.processes().running_applications_with_bundle_identifier(kDockBundleId);
    if (pids.empty())
        return korvix::fail(EngineError::not_found(std::string(kDockPid) + ": can not find dock."));
    return pids.front();
}

EngineStatus MissionControlHandler::observe() {
    const auto pid = dock_pid();
    if (!pid) {
        spdlog::warn("{}; starting without Mission Control observation until the Dock restarts",
                     pid.error().display());
        return {};
    }
    auto& ax = ports_.accessibility();
    const auto element = ax.create_application(*pid);
    if (!element || !*element) return korvix::fail(nullptr_passed());
    const auto created = ax.observer_create(*pid, &MissionControlHandler::on_notification);
    if (created.error != macos::ax_error::success)
        return korvix::fail(EngineError::permission_denied(std::string(kObserve) + ": error creating observer."));
    if (!created.observer) return korvix::fail(nullptr_passed());

    for (const auto notification : kNotifications) {
        spdlog::debug("{} {}", notification, handle_text(created.observer.id));
        const macos::AxError result =
            ax.observer_add_notification(created.observer, *element, notification, this);
        // A name that can't be registered is logged and skipped; the others are still tried and
        // observe can still succeed.
        if (result != macos::ax_error::success &&
            result != macos::ax_error::notification_already_registered) {
            spdlog::error("error registering {} for application {}: {}", notification, *pid, result);
        }
    }
    // Until its source is on the run loop, the observer delivers nothing. On failure the new
    // observer is known only to this local, out of reach of unobserve, so it is released right
    // here.
    if (auto added = add_run_loop_source(ax, ports_.run_loop(), created.observer,
                                         macos::RunLoopMode::Default);
        !added) {
        ax.observer_release(created.observer);
        return added;
    }
    // An earlier observation is dropped only once the new one is complete, so the failing returns
    // above leave it in place. unobserve resets both fields, hence the assignments follow it.
    unobserve();
    observer_ = created.observer;
    element_ = *element;
    return {};
}

void MissionControlHandler::observe_restarted_dock() {
    unobserve();
    // Callers get no error: a failure is only logged, and observing() then stays false.
    if (const auto observed = observe(); !observed)
        spdlog::warn("observing the restarted Dock: {}", observed.error().display());
}

// Takes back the steps of observe: the notifications, then the run loop source, and the observer
// last because both earlier steps still use it. Resetting both fields turns a repeated call into a
// no-op.
void MissionControlHandler::unobserve() {
    auto& ax = ports_.accessibility();
    if (observer_ && element_) {
        for (const auto notification : kNotifications) {
            spdlog::debug("{} {}", notification, handle_text(observer_->id));
            const macos::AxError result = ax.observer_remove_notification(*observer_, *element_, notification);
            if (result != macos::ax_error::success &&
                result != macos::ax_error::notification_already_registered) {
                spdlog::error("error unregistering {}: {}", notification, result);
            }
        }
        remove_run_loop_source(ax, ports_.run_loop(), *observer_);
        ax.observer_release(*observer_);
    } else if (observer_) {
        ax.observer_release(*observer_);
        spdlog::warn("unobserving without observe or element");
    }
    observer_.reset();
    element_.reset();
}

void MissionControlHandler::on_notification(macos::ObserverRef, const macos::AxElement*,
                                            std::string_view notification, void* refcon) {
    if (notification.empty()) {
        spdlog::error("nullptr 'notification' passed.");
        return;
    }
    if (!refcon) {
        spdlog::error("Zero passed to MissionControlHandler.");
        return;
    }
    // refcon is the `this` that observe passed at registration, so the handler must stay at one
    // address while it is observed.
    auto& handler = *static_cast<MissionControlHandler*>(refcon);
    const auto event = mission_control_event(notification);
    if (!event) {
        spdlog::warn("Unknown mission control event: {}", notification);
        return;
    }
    if (!handler.sender_) return;
    if (const auto sent = handler.sender_->send(*event); !sent)
        spdlog::error("error sending event: {}", sent.error().display());
}

}  // namespace korvix_engine::platform::mission_control
