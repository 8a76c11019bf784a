#pragma once
// The titles of the engine's managed windows, read through Accessibility: one
// window-list request per running application of the wanted bundles, the
// window number of each element, and the title of the wanted ones. Nothing
// here fails: whatever cannot be read (no trust, no window-number lookup, an
// application gone, an attribute that does not answer in 0.25 s, an empty
// title) is just left out. It blocks while it asks other applications, so
// callers run it away from the main thread.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/ports/accessibility_port.h"
#include "app/core/ports/workspace_port.h"

namespace korvix_app::window_titles {

class WindowTitles {
public:
    static constexpr float messagingTimeoutSeconds = 0.25f;

    WindowTitles(ports::AccessibilityPort& accessibility, ports::WorkspacePort& workspace)
        : accessibility_(accessibility), workspace_(workspace) {}

    // Window id to non-empty title. Any thread.
    std::map<std::int64_t, std::string> readTitles(
        const std::vector<engine_link::EngineState::ManagedWindow>& windows);

private:
    ports::AccessibilityPort& accessibility_;
    ports::WorkspacePort& workspace_;
    // Whether the window-number lookup exists: found out once, kept for good.
    std::once_flag lookup_;
    bool lookupAvailable_ = false;
};

}  // namespace korvix_app::window_titles
