/*
 * Registers for a process's accessibility notifications and turns the callbacks into events or
 * resolver messages. add_observer keeps one ObserverContext per key and passes its address to the
 * system, which hands it back to the static on_notification; that is how the callback finds its
 * channels and its key. A window's notifications become events straight from the number in the
 * key. Those of the application carry an element, whose number is looked up in windows_ before the
 * message goes to the resolver.
 */
#include "engine/manager/ax_observer_handler.h"

#include <cstdlib>
#include <mutex>

#include "base/spdlog.h"
#include "engine/platform/error_texts.h"
#include "engine/platform/run_loop_source.h"

namespace korvix_engine::manager::app {

namespace {

constexpr std::string_view kCreate = "korvix_engine::manager::app::AxObserverHandler::new";
constexpr std::string_view kAddObserver = "korvix_engine::manager::app::AxObserverHandler::add_observer";

using platform::EngineError;
using platform::ResolverKind;
namespace events = platform::events;

platform::WindowId event_window(macos::WindowId id) { return static_cast<platform::WindowId>(id); }

// Nullopt means the name has no window event, which the callback logs as unhandled. AXTitleChanged
// with id 42 gives WindowTitleChanged for window 42.
std::optional<platform::Event> window_event(std::string_view notification, macos::WindowId id) {
    if (notification == "AXUIElementDestroyed")
        return events::WindowDestroyed{event_window(id), platform::WindowDestroySource::Accessibility};
    if (notification == "AXWindowMiniaturized") return events::WindowMinimized{event_window(id)};
    if (notification == "AXWindowDeminiaturized") return events::WindowDeminimized{event_window(id)};
    if (notification == "AXTitleChanged") return events::WindowTitleChanged{event_window(id)};
    return std::nullopt;
}

// Both focus notifications map to Focused, so the resolver cannot tell from the kind whether the
// window or an element within it changed.
std::optional<ResolverKind> resolver_kind(std::string_view notification) {
    if (notification == "AXFocusedWindowChanged" || notification == "AXFocusedUIElementChanged")
        return ResolverKind::Focused;
    if (notification == "AXWindowMoved") return ResolverKind::Moved;
    if (notification == "AXWindowResized") return ResolverKind::Resized;
    if (notification == "AXMenuOpened") return ResolverKind::MenuOpened;
    if (notification == "AXMenuClosed") return ResolverKind::MenuClosed;
    return std::nullopt;
}

}  // namespace

EngineResult<std::unique_ptr<AxObserverHandler>> AxObserverHandler::create(macos::Ports& ports, macos::Pid pid,
                                                                            platform::EventSender events,
                                                                            platform::ResolverSender resolver) {
    auto& ax = ports.accessibility();
    const auto created = ax.observer_create(pid, &AxObserverHandler::on_notification);
    if (created.error != macos::ax_error::success)
        return korvix::fail(EngineError::permission_denied(std::string(kCreate) + ": error creating observer."));
    if (!created.observer) return korvix::fail(platform::nullptr_passed());
    // Common modes keep notifications coming while the run loop is in a tracking mode, for example
    // during a menu or a drag.
    if (auto added = platform::add_run_loop_source(ax, ports.run_loop(), created.observer,
                                                   macos::RunLoopMode::Common);
        !added) {
        // No handler owns the observer yet, so it must be released by hand on this path; from the
        // return below on, the destructor does it.
        ax.observer_release(created.observer);
        return korvix::fail(std::move(added).error());
    }
    return std::unique_ptr<AxObserverHandler>(
        new AxObserverHandler(ports, created.observer, std::move(events), std::move(resolver)));
}

// The source comes off the run loop before the observer it belongs to is released. contexts_ is
// destroyed after this body, so the addresses handed out as refcon stay valid until then.
AxObserverHandler::~AxObserverHandler() {
    auto& ax = ports_.accessibility();
    platform::remove_run_loop_source(ax, ports_.run_loop(), observer_);
    ax.observer_release(observer_);
}

// The lock covers the search, not the use of the result. The pointer stays good afterwards because
// the vector holds unique_ptrs: when it grows, the pointers move but the contexts stay where they
// are.
ObserverContext* AxObserverHandler::find_context(ObserverKey key) const {
    std::shared_lock lock(contexts_mutex_);
    for (const auto& context : contexts_)
        if (context->key == key) return context.get();
    return nullptr;
}

// A key seen before gets its old context back, so repeated calls register with the same refcon and
// add no duplicates.
EngineResult<std::vector<std::string>> AxObserverHandler::add_observer(
    const macos::AxElement& element, std::span<const std::string_view> notifications, ObserverKey key) {
    ObserverContext* context = find_context(key);
    if (!context) {
        {
            // This inner block releases the exclusive lock before find_context takes the shared
            // one; a shared_mutex is not recursive, so holding both on one thread would deadlock.
            std::unique_lock lock(contexts_mutex_);
            contexts_.push_back(std::make_unique<ObserverContext>(ObserverContext{events_, resolver_, key, &windows_}));
        }
        context = find_context(key);
        if (!context) {
            spdlog::critical("inserted observer context must be present");
            std::abort();
        }
    }

    auto& ax = ports_.accessibility();
    const std::string observer = platform::handle_text(observer_.id);
    std::vector<std::string> refused;
    bool any_registered = false;
    // Names are tried independently. If three answer success, cannot-complete and some other
    // error, the call succeeds, the second name is returned as refused and the third is just
    // logged.
    for (const auto notification : notifications) {
        spdlog::debug("adding {} {} {}", notification, platform::kAxElementDebug, observer);
        const macos::AxError result = ax.observer_add_notification(observer_, element, notification, context);
        // An existing registration counts as success, so a caller can repeat the whole list after
        // a partial refusal.
        if (result == macos::ax_error::success || result == macos::ax_error::notification_already_registered) {
            any_registered = true;
        } else if (result == macos::ax_error::cannot_complete) {
            refused.emplace_back(notification);
        } else {
            spdlog::error("error adding {} {} {}: {}", notification, platform::kAxElementDebug, observer, result);
        }
    }
    // When cannot-complete is the answer to the whole list, the caller gets this failure, not a
    // list of refused names.
    if (!any_registered)
        return korvix::fail(EngineError::permission_denied(std::string(kAddObserver) +
                                                           ": unable to register any observers!"));
    // Comes after the failure return, so an element for which nothing was registered is not
    // remembered.
    if (key.is_window) windows_.remember(element, key.window_id);
    return refused;
}

void AxObserverHandler::remove_observer(ObserverKey key, const macos::AxElement& element,
                                        std::span<const std::string_view> notifications) {
    // Done before the context check, so the element stops standing for the window even if the key
    // has no context.
    if (key.is_window) windows_.forget(key.window_id);
    if (!find_context(key)) {
        spdlog::debug("{} ({}) already un-observed, skipping!", key.is_window ? "window" : "application",
                      key.window_id);
        return;
    }
    auto& ax = ports_.accessibility();
    const std::string observer = platform::handle_text(observer_.id);
    for (const auto notification : notifications) {
        spdlog::debug("removing {} {} {}", notification, platform::kAxElementDebug, observer);
        // A failed removal is logged and the loop goes on, so one name cannot keep the rest
        // registered.
        const macos::AxError result = ax.observer_remove_notification(observer_, element, notification);
        if (result != macos::ax_error::success)
            spdlog::debug("error removing {} {} {}: {}", notification, platform::kAxElementDebug, observer, result);
    }
}

void AxObserverHandler::on_notification(macos::ObserverRef, const macos::AxElement* element,
                                        std::string_view notification, void* refcon) {
    if (!refcon) return;
    const auto& context = *static_cast<const ObserverContext*>(refcon);
    // The key settles the window's number, so this branch never touches the element. That matters
    // for a destroyed window, whose element can no longer be asked.
    if (context.key.is_window) {
        // Its number may be given to a window opened later.
        if (notification == "AXUIElementDestroyed") context.windows->forget(context.key.window_id);
        if (auto event = window_event(notification, context.key.window_id))
            (void)context.events.send(std::move(*event));
        else
            spdlog::error("unhandled window notification: {}", notification);
        return;
    }
    // The application's key carries no window, so from here on the element is the sole clue to
    // which window is meant and must be present.
    if (!element || !*element) {
        spdlog::error("invalid element {}: {}", platform::hex_address(0), platform::nullptr_passed().message());
        return;
    }
    // A new window has no number in windows_ yet, so the event carries the element itself. For the
    // resolver's kinds the number is looked up, and an element not remembered is sent with 0.
    if (notification == "AXCreated") {
        (void)context.events.send(events::WindowCreated{*element});
    } else if (const auto kind = resolver_kind(notification)) {
        // A closed resolver channel hands the element back; it is dropped here.
        (void)context.resolver.try_send(platform::ResolverMessage{
            *element, *kind, event_window(context.windows->window_of(*element))});
    } else {
        spdlog::error("unhandled application notification: {}", notification);
    }
}

}  // namespace korvix_engine::manager::app
