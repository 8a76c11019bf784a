#pragma once
// An application's accessibility observer: the callback turns its notifications
// into Events, directly (window destroyed, minimised, retitled, created) or
// through the window-id resolver thread (focus, move, resize, menus). The
// elements of the windows observed are remembered with their ids, so the
// resolver need not ask which window a notification of theirs is about.

#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/macos_alias.h"
#include "engine/manager/window_elements.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/ports.h"
#include "engine/platform/window_id_resolver.h"

namespace korvix_engine::manager::app {

using platform::EngineResult;

// Whose notifications a registration is for: the application (false, 0) or one window.
struct ObserverKey {
    bool is_window = false;
    macos::WindowId window_id = 0;
    friend bool operator==(const ObserverKey&, const ObserverKey&) = default;
};

// A registration's context; its address is the refcon the observer passes back,
// so it is never moved or removed while the handler lives.
struct ObserverContext {
    platform::EventSender events;
    platform::ResolverSender resolver;
    ObserverKey key;
    WindowElements* windows = nullptr;  // the handler's
};

class AxObserverHandler {
public:
    // Creates the observer for the process and puts its source on the main run
    // loop (common modes). Fails with PermissionDenied "...: error creating observer.".
    static EngineResult<std::unique_ptr<AxObserverHandler>> create(macos::Ports& ports, macos::Pid pid,
                                                                   platform::EventSender events,
                                                                   platform::ResolverSender resolver);
    AxObserverHandler(const AxObserverHandler&) = delete;
    AxObserverHandler& operator=(const AxObserverHandler&) = delete;
    // Invalidates the source and releases the observer.
    ~AxObserverHandler();

    // Registers the notifications on the element under the key's context; answers
    // the names refused with cannot-complete. Fails with PermissionDenied when no
    // name was registered. A window's element is remembered as its window's.
    EngineResult<std::vector<std::string>> add_observer(const macos::AxElement& element,
                                                        std::span<const std::string_view> notifications,
                                                        ObserverKey key);
    // Unregisters them; a window's element is no longer taken for its window.
    void remove_observer(ObserverKey key, const macos::AxElement& element,
                         std::span<const std::string_view> notifications);

    // The observed window `element` stands for; 0 when it is none of them.
    macos::WindowId window_of(const macos::AxElement& element) const { return windows_.window_of(element); }

    static void on_notification(macos::ObserverRef observer, const macos::AxElement* element,
                                std::string_view notification, void* refcon);

private:
    AxObserverHandler(macos::Ports& ports, macos::ObserverRef observer, platform::EventSender events,
                      platform::ResolverSender resolver)
        : ports_(ports), events_(std::move(events)), resolver_(std::move(resolver)), observer_(observer) {}

    ObserverContext* find_context(ObserverKey key) const;

    macos::Ports& ports_;
    platform::EventSender events_;
    platform::ResolverSender resolver_;
    macos::ObserverRef observer_;
    mutable std::shared_mutex contexts_mutex_;
    std::vector<std::unique_ptr<ObserverContext>> contexts_;
    WindowElements windows_;
};

}  // namespace korvix_engine::manager::app
