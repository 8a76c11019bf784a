#pragma once
// `korvix-engine run --socket S --config C`: the engine itself, in order:
// the configuration folder (made 0700 when missing); the socket path's
// start-up lock, held until the engine ends (a second engine at the same path
// stops there, before it writes a file); the configuration read, normalised
// and written back (a schema-1 file kept once as ".v1.bak"), its TOML form
// beside it, the process-wide flags and the environment (ONDRIK_CONFIG,
// KORVIX_STATE_PATH); the desktop and the Accessibility permission (77 without
// it); the event channel, the signal and parent watchers, the socket server;
// profiles, application assembly, the service state, the crash hook, the
// service chains; the main loop until exit, then the socket this process bound
// goes. Every error is logged as "engine failed to run: ..." and returned; a
// missing permission is an exit status instead.

#include <filesystem>
#include <functional>
#include <memory>

#include "base/result.h"
#include "ecs/time.h"
#include "engine/core/engine_error.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/platform/macos/ports.h"
#include "engine/service/request_channel.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::schedule {

inline constexpr int kExitAccessibilityMissing = 77;
inline constexpr const char* kEngineVersion = "0.1.0";
inline constexpr const char* kAccessibilityMissingMessage =
    "Accessibility permission is required. Enable Korvix in System Settings → Privacy & Security → Accessibility.";

// The files `run` derives from the configuration path.
struct RunPaths {
    std::filesystem::path config;          // C, as given
    std::filesystem::path folder;          // its parent (the current folder for a bare name)
    std::filesystem::path schema1_backup;  // C + ".v1.bak"
    std::filesystem::path toml;            // C with the extension "toml"
    std::filesystem::path profiles;        // C with the extension "profiles.json"
    std::filesystem::path parked;          // C with the extension "parked.json"
    std::filesystem::path session;         // folder / "session.json"
};

// None when C names no file (empty, or a root).
std::optional<RunPaths> derive_run_paths(const std::filesystem::path& config);

// What `run` takes from its surroundings; the program's entry fills it for the
// real process (engine/main), tests with their own desktop.
struct RunEnvironment {
    using OpenDesktop = std::function<korvix::Result<std::unique_ptr<platform::macos::Ports>>(
        std::function<void()> on_lost)>;
    using Watcher = std::function<korvix::Status(service::PostEvent)>;

    // The desktop, as the program's entry chose it; on_lost reports losing it.
    OpenDesktop open_desktop;
    // Once per process each: the termination-signal watcher, the parent watcher,
    // and the hook that puts parked windows back when the engine crashes.
    Watcher exit_on_signal;
    Watcher watch_parent;
    std::function<void(platform::macos::Ports&)> install_crash_hook;
    // Key names in bindings resolve through this; null: the desktop's layout in use.
    config::KeyboardLayoutService* keyboard_layouts = nullptr;
    // The frame clock; null: the desktop's.
    std::shared_ptr<const ecs::Clock> clock;
    // The command handlers (engine/commands); empty: the engine takes no commands.
    CommandHandlers command_handlers;
};

// The exit status (0, or 77 without the Accessibility permission), or the error to report.
korvix::Result<int, core::EngineError> run_engine(const std::filesystem::path& socket,
                                                  const std::filesystem::path& config,
                                                  const RunEnvironment& environment);

}  // namespace korvix_engine::schedule
