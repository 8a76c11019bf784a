#pragma once
// The main thread's platform state: the application object, the workspace
// observer, and one slot per event source. Dropping it tears every source down.

#include <memory>
#include <optional>

#include "engine/platform/display_handler.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/input_handler.h"
#include "engine/platform/macos/ports.h"
#include "engine/platform/mission_control_handler.h"
#include "engine/platform/notify_handler.h"
#include "engine/platform/process_handler.h"
#include "engine/platform/workspace_observer.h"

namespace korvix_engine::platform {

class PlatformHandlers {
public:
    PlatformHandlers(EventSender sender, macos::Ports& ports);
    PlatformHandlers(const PlatformHandlers&) = delete;
    PlatformHandlers& operator=(const PlatformHandlers&) = delete;
    ~PlatformHandlers();

    const EventSender& sender() const { return sender_; }
    macos::RunLoopPort& application() { return ports_.run_loop(); }
    macos::Ports& ports() { return ports_; }
    const std::shared_ptr<WorkspaceObserver>& workspace_observer() const { return workspace_observer_; }
    mission_control::MissionControlHandler& mission_control() { return *mission_control_; }

    // Filled by application assembly, in this order.
    std::unique_ptr<InputHandler> input_handler;
    std::optional<notify::NotifyHandler> notify_handler;
    std::unique_ptr<DisplayHandler> display_handler;
    std::unique_ptr<process::ProcessHandler> process_handler;

private:
    EventSender sender_;
    macos::Ports& ports_;
    std::shared_ptr<WorkspaceObserver> workspace_observer_;
    std::unique_ptr<mission_control::MissionControlHandler> mission_control_;
};

// Main thread only: makes the engine an accessory application, stores the
// application object in the event channel's waker, and creates the workspace
// observer and the Mission Control handler. The other slots stay empty.
std::unique_ptr<PlatformHandlers> init_platform(EventSender sender, macos::Ports& ports);

}  // namespace korvix_engine::platform
