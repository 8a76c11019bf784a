#pragma once
// The desk services as the program has them: the workspace's applications
// (those with a Dock icon count as running), opening without activating, the
// polite quit request, window titles through Accessibility, and the boot time.

#include <functional>
#include <vector>

#include "app/core/desks/desk_system.h"
#include "app/core/ports/system_port.h"
#include "app/core/ports/workspace_port.h"

namespace korvix_app::desks {

using TitleReader =
    std::function<runtime::Task<WindowTitleMap>(std::vector<engine_link::EngineState::ManagedWindow>)>;

// The ports must outlive the record.
DeskSystem workspaceDeskSystem(ports::WorkspacePort& workspace, ports::SystemPort& system, TitleReader titles);

}  // namespace korvix_app::desks
