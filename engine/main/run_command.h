#pragma once
// `run`: the engine itself. It prepares the configuration folder and files,
// publishes the TOML and session paths in the environment, checks the
// Accessibility permission, starts the watcher threads and the socket server,
// assembles the application and runs it on the main thread until shutdown
// (the engine's start-up, engine/ecs/schedule/engine_run.h).

#include <iosfwd>

#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/main/command_line.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::main {

// The exit status of a run that ended without an error: 0, or 77 when the
// Accessibility permission is missing. Key names in bindings resolve through
// `keyboard_layouts`; null: the keyboard layout the desktop has in use.
korvix::Result<int, core::EngineError> run_command(const SubCmd::Run& command,
                                                   config::KeyboardLayoutService* keyboard_layouts = nullptr);

// `validate-config` against the keyboard layout of the desktop `run` would
// use; a desktop out of reach reads as a layout that cannot be read (the fixed
// key tables alone).
int validate_on_desktop(const SubCmd::ValidateConfig& command, std::ostream& out, std::ostream& err);

}  // namespace korvix_engine::main
