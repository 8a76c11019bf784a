#pragma once
// build_app: the prepared engine (files written, environment published, event
// channel made) becomes one application, ready to run on the main thread. In
// order: the accessibility time-out, the window-id resolver thread, the
// window-manager interface and the configuration-file watch; the application
// with its minimal plugins, the Event queue, the first resources, the nine
// plugins and the runner; the platform start (trust, separate Spaces, the TOML
// configuration, InitialConfig, the six event sources in order,
// ProcessesLoaded, the status item); then the main-thread resources, the
// snippet form, the saved session and LowPowerMode.
// The first failure is returned and everything built so far is released.

#include <filesystem>
#include <memory>
#include <optional>

#include "base/result.h"
#include "ecs/app.h"
#include "ecs/time.h"
#include "engine/core/engine_error.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/macos/ports.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::schedule {

// The message of the second Accessibility check; `run` ends with 77 on it, like
// the first check.
inline constexpr const char* kAccessibilityRequired =
    "Accessibility permissions are required. Please enable them in System Preferences -> Security & "
    "Privacy -> Privacy -> Accessibility.";
inline constexpr const char* kSeparateSpacesDisabled = "Option 'display has separate spaces' disabled.";

struct AppInputs {
    platform::EventSender sender;
    platform::EventReceiver receiver;
    // The desktop: must outlive the application.
    platform::macos::Ports& ports;
    // The engine's TOML configuration file; none fails with "no configuration file to watch".
    std::optional<std::filesystem::path> configuration_file;
    // Where the saved session is read from; none: no session.
    std::optional<std::filesystem::path> session_file;
    // Key names in bindings resolve through this; null: the desktop's layout in use.
    config::KeyboardLayoutService* keyboard_layouts = nullptr;
    // The frame clock; null: the desktop's clock.
    std::shared_ptr<const ecs::Clock> clock;
    // The command handlers to place in the schedule; empty: none.
    CommandHandlers command_handlers;
    // What the configuration file reads as, when the caller has just written it
    // and read it back; none: the file is read.
    std::optional<config::Config> configuration;
};

// The desktop's monotonic clock as the frame clock, so frame time and the
// desktop's time (virtual in tests) never disagree.
class DesktopClock final : public ecs::Clock {
public:
    explicit DesktopClock(platform::macos::ClockPort& clock) : clock_(&clock) {}
    ecs::Duration now() const override { return clock_->now().time_since_epoch(); }

private:
    platform::macos::ClockPort* clock_;
};

using AppResult = korvix::Result<std::unique_ptr<ecs::App>, core::EngineError>;

AppResult build_app(AppInputs inputs);

// build_app inside one autorelease pool (a plain call where there are none).
AppResult build_app_in_pool(AppInputs inputs);

// The runner: update one frame at a time until an exit message arrives; the
// pace comes from pump_events waiting in the run loop.
int run_frames(ecs::App& app);

}  // namespace korvix_engine::schedule
