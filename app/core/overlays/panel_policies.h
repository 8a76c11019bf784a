#pragma once
// Small decisions beside the overlay geometry: where a dragged column of a
// strip miniature is dropped, when an open strip overview must close, and
// whether the menu-bar panel has to be closed by clicking the status item.

#include <cstdint>
#include <string>
#include <vector>

namespace korvix_app::overlays {

struct StripReorder {
    // The index the dragged column takes: the number of other columns whose
    // centre lies strictly before the dragged centre plus the offset. An index
    // outside the list comes back unchanged.
    static std::int64_t target(const std::vector<double>& centers, std::int64_t dragged, double offset);
};

struct OverviewLifecycle {
    // A missing engine state counts as not running.
    static bool shouldClose(bool running, bool paused) { return !running || paused; }
};

struct MenuPanelPolicy {
    struct WindowInfo {
        std::string className;  // the run-time class of one of the application's windows
        bool isVisible = false;
        bool isKey = false;
        friend bool operator==(const WindowInfo&, const WindowInfo&) = default;
    };

    // A menu-bar extra window, or a key panel that is not the strip overview.
    static bool isPanel(const WindowInfo& window);
    // Some visible window is such a panel.
    static bool shouldClickStatusItem(const std::vector<WindowInfo>& windows);
};

}  // namespace korvix_app::overlays
