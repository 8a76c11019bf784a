#pragma once
// What the system Dock store needs of the machine, from the program's ports:
// the tool runner (for killall) and the workspace (to find applications).

#include "app/core/dock/dock_store.h"
#include "app/core/ports/tools_port.h"
#include "app/core/ports/workspace_port.h"

namespace korvix_app::dock {

// The ports must outlive the record.
DockMachine portDockMachine(ports::ToolsPort& tools, ports::WorkspacePort& workspace);

}  // namespace korvix_app::dock
