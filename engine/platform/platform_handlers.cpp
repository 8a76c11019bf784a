/*
 * Brings up the main thread's platform state and takes it down again. init_platform readies the
 * application object and hands it to the sender's waker before building PlatformHandlers, so
 * events sent during construction can already wake the main loop. The constructor points the
 * workspace observer's Dock-restart hook at the Mission Control handler, and the destructor clears
 * that hook before anything else goes.
 */
#include "engine/platform/platform_handlers.h"

#include "engine/platform/main_thread.h"

namespace korvix_engine::platform {

namespace {
constexpr int kAccessoryPolicy = macos::activation_policy::accessory;
}

PlatformHandlers::PlatformHandlers(EventSender sender, macos::Ports& ports)
    : sender_(std::move(sender)),
      ports_(ports),
      workspace_observer_(WorkspaceObserver::create(sender_, ports)),
      mission_control_(std::make_unique<mission_control::MissionControlHandler>(sender_, ports)) {
    // The Dock's accessibility observers die with it: observe the new one.
    workspace_observer_->set_dock_restart_hook([this] { mission_control_->observe_restarted_dock(); });
}

PlatformHandlers::~PlatformHandlers() {
    // The observer can outlive this state (events and process objects hold it).
    workspace_observer_->set_dock_restart_hook({});
    // Reset by hand to fix the order: left to the language, members would go in reverse
    // declaration order, mission_control_ first instead of last.
    input_handler.reset();
    notify_handler.reset();
    display_handler.reset();
    process_handler.reset();
    mission_control_.reset();
}

std::unique_ptr<PlatformHandlers> init_platform(EventSender sender, macos::Ports& ports) {
    record_main_thread();
    auto& application = ports.run_loop();
    application.set_activation_policy(kAccessoryPolicy);
    application.finish_launching();
    application.application_load();
    // Must come before the next line, which moves sender away.
    sender.waker()->set_app(application);
    return std::make_unique<PlatformHandlers>(std::move(sender), ports);
}

}  // namespace korvix_engine::platform
