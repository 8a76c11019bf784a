#pragma once
// `restore-windows --config CONFIG`: for the application, once an engine has
// stopped without putting the windows back (it was killed, or kept failing):
// every window it had moved goes back to the frame recorded for it in the
// parked-frames file beside the configuration. Nothing else of the engine runs.

#include <filesystem>

#include "base/result.h"
#include "engine/core/engine_error.h"

namespace korvix_engine::main {

// 0 when done (also when there was nothing to put back), 77 without the
// Accessibility permission, or the error that stopped it.
korvix::Result<int, core::EngineError> restore_windows(const std::filesystem::path& config);

}  // namespace korvix_engine::main
