#pragma once
// Mission Control notifications, observed on the Dock's accessibility element.
// The Dock can be missing for a moment (it restarts): the engine then starts
// without this observation and observes the new Dock when it restarts.

#include <array>
#include <optional>
#include <string_view>

#include "engine/platform/engine_result.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::platform::mission_control {

inline constexpr std::array<std::string_view, 4> kNotifications = {
    "AXExposeShowAllWindows", "AXExposeShowFrontWindows", "AXExposeShowDesktop", "AXExposeExit"};

inline constexpr std::string_view kDockBundleId = "com.apple.dock";

// The event a Mission Control notification stands for; none for other names.
std::optional<Event> mission_control_event(std::string_view notification);

class MissionControlHandler {
public:
    MissionControlHandler(EventSender sender, macos::Ports& ports);
    // Its address is the observer callback's context.
    MissionControlHandler(const MissionControlHandler&) = delete;
    MissionControlHandler& operator=(const MissionControlHandler&) = delete;
    ~MissionControlHandler();

    // The first running application "com.apple.dock"; NotFound "...: can not find dock."
    EngineResult<macos::Pid> dock_pid();

    // Observes the Dock's Mission Control notifications. Without a running Dock it
    // logs a warning and succeeds without observing (see observe_restarted_dock).
    EngineStatus observe();
    // After the Dock restarted: drops the dead observation and observes the new Dock.
    void observe_restarted_dock();

    bool observing() const { return observer_.has_value(); }

private:
    static void on_notification(macos::ObserverRef observer, const macos::AxElement* element,
                                std::string_view notification, void* refcon);
    void unobserve();

    std::optional<EventSender> sender_;
    std::optional<macos::AxElement> element_;
    std::optional<macos::ObserverRef> observer_;
    macos::Ports& ports_;
};

}  // namespace korvix_engine::platform::mission_control
