#pragma once
// A tab strip's content, kept by the workspace overlays for one tabbed
// column: its windows in order, their titles, the tab in front and the
// reduced-motion choice. Also what the strip shows and says of it: where each
// tab goes, its label, tooltip, menu and spoken label. Main thread only;
// `changed` names each field after its value changed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/geometry/geometry.h"
#include "app/core/signals/signal.h"
#include "app/core/store/service_interfaces.h"

namespace korvix_app::workspace_overlays {

class TabStripModel {
public:
    using Window = engine_link::EngineState::ManagedWindow;
    using Titles = std::map<std::int64_t, std::string>;
    enum class Field : std::uint8_t { windows, selectedWindowID, titles, reducedMotion };

    signals::Signal<Field> changed;

    const std::vector<Window>& windows() const { return windows_; }
    const std::optional<std::int64_t>& selectedWindowID() const { return selectedWindowID_; }
    const Titles& titles() const { return titles_; }
    bool reducedMotion() const { return reducedMotion_; }

    // Each assigns and announces only a value that differs; true when it did.
    bool setWindows(std::vector<Window> windows);
    bool setSelectedWindowID(std::optional<std::int64_t> id);
    bool setTitles(const Titles& titles);
    bool setReducedMotion(bool reduced);

    // The known, non-empty title, else the application's name.
    std::string label(const Window& window) const;
    // "%@, tab %d of %d" with the name and title joined by ", " (either
    // left out when missing), the 1-based position and the count.
    std::string accessibilityLabel(const Window& window, std::size_t index) const;

private:
    std::vector<Window> windows_;
    std::optional<std::int64_t> selectedWindowID_;
    Titles titles_;
    bool reducedMotion_ = false;
};

struct TabStripLayout {
    static constexpr double height = 28;
    static constexpr double padding = 2;
    static constexpr double spacing = 2;
    static constexpr double compactWidth = 96;  // per tab, on average
    static constexpr double iconOnlyWidth = 36;

    struct Tab {
        geometry::Rect rect;  // in the strip, origin at its top-left
        bool iconOnly = false;
        friend bool operator==(const Tab&, const Tab&) = default;
    };

    // Every tab shares the row, except that when the row is crowded (under
    // 96 points a tab) the tabs but the selected one shrink to their icon,
    // 36 points at most, and the others share the rest. Left to right; the
    // view mirrors them for a right-to-left language.
    static std::vector<Tab> layout(std::size_t count, std::optional<std::size_t> selected, double width);
};

struct TabStripTexts {
    struct MenuItem {
        std::string title;
        std::string action;  // "" for showing the tab, else the engine action; "-" a divider
        friend bool operator==(const MenuItem&, const MenuItem&) = default;
    };

    // The label alone without commands; else with the shortcuts to release
    // the tab and to switch between tabs and a stack, and a hint at the menu.
    static std::string tooltip(const std::string& label, const store::TabActions* actions);
    // Show This Tab, a divider, Release Tab, Show Group as Stack; the last
    // two with their keys, isolated, after four spaces.
    static std::vector<MenuItem> menu(const store::TabActions& actions);
};

}  // namespace korvix_app::workspace_overlays
