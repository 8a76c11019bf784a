#pragma once
// `run`: the engine itself. It prepares the configuration folder and files,
// publishes the TOML and session paths in the environment, checks the
// Accessibility permission, starts the watcher threads and the socket server,
// assembles the application and runs it on the main thread until shutdown.
//
// This is the seam the engine's assembly plugs into; until it does, `run`
// fails with a clear message instead of pretending to manage windows.

#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/main/command_line.h"

namespace korvix_engine::main {

// Exit status when the Accessibility permission is missing.
inline constexpr int kExitAccessibilityMissing = 77;

// The exit status of a run that ended without an error: 0, or 77 when the
// Accessibility permission is missing.
korvix::Result<int, core::EngineError> run_engine(const SubCmd::Run& command);

}  // namespace korvix_engine::main
