/*
 * Reads the records kept beside a configuration and, if there are any, opens the desktop and has
 * the manager move the windows back. A desktop or restore failure becomes an I/O error, while a
 * missing permission is an ordinary result carrying its own exit status.
 */
#include "engine/main/restore_windows.h"

#include "base/spdlog.h"
#include "engine/ecs/schedule/engine_run.h"
#include "engine/formats/parked_frames.h"
#include "engine/manager/panic_restore.h"
#include "sim/wire/desktop_ports.h"

namespace korvix_engine::main {

korvix::Result<int, core::EngineError> restore_windows(const std::filesystem::path& config) {
    const std::filesystem::path parked = formats::parked_path_for(config);
    // No records, no desktop to open.
    if (formats::load_parked_frames(parked).empty()) return 0;
    auto ports = korvix::sim::open_desktop_ports();
    if (!ports) return korvix::fail(core::EngineError::io(ports.error().message));
    // Checked before the restore, so no window is touched without the permission.
    if (!(*ports)->accessibility().is_process_trusted()) {
        spdlog::error("{}", schedule::kAccessibilityMissingMessage);
        return schedule::kExitAccessibilityMissing;
    }
    auto restored = manager::restore_parked_windows_from(**ports, parked);
    if (!restored) return korvix::fail(core::EngineError::io(restored.error().message));
    spdlog::info("put {} windows back where they were", *restored);
    return 0;
}

}  // namespace korvix_engine::main
