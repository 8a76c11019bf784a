#pragma once
// What the overlays over the managed windows should show for one engine state:
// a tab strip over every tabbed column of more than one window, and the
// workspace minimap with its place, content and badge. Decided here from the
// state, the screens and the overlays' flags alone; the controller only
// compares the plan with its panels and applies what changed.
//
// Screen coordinates throughout (origin at the bottom-left of the primary
// display, y up); the engine's frames are converted against the first
// screen's top edge.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/geometry/geometry.h"
#include "app/core/ports/screens_port.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::workspace_overlays {

struct ScreenLookup {
    // The screen whose display number is the engine's display id; none when
    // no screen has it.
    static const ports::Screen* forDisplay(std::int64_t displayID, const std::vector<ports::Screen>& screens);
    // The top edge of the first screen's frame; 0 without screens.
    static double primaryHeight(const std::vector<ports::Screen>& screens);
};

struct TabStripPlan {
    std::string groupID;
    // The band over the column, in whole points; none when the strip must
    // leave the screen at once: its display has no screen, or the band on the
    // visible frame is empty or 48 points wide or less.
    std::optional<geometry::Rect> frame;
    // The column's windows the state lists, in the column's order.
    std::vector<engine_link::EngineState::ManagedWindow> windows;
    std::optional<std::int64_t> selectedWindowID;

    friend bool operator==(const TabStripPlan&, const TabStripPlan&) = default;
};

struct MinimapPlan {
    static constexpr double thickness = 56;
    static constexpr double tile = 40;
    static constexpr double gap = 6;
    static constexpr double padding = 8;
    static constexpr double extra = 28;  // for the options button, and for the badge

    geometry::Rect frame;
    strip::StripModel strip;
    std::optional<std::int64_t> workspace;  // the badge's number; none hides it
    bool clickable = false;

    friend bool operator==(const MinimapPlan&, const MinimapPlan&) = default;
};

// Everything but the engine's state that decides the overlays.
struct OverlayInputs {
    bool minimapVisible = false;
    bool minimapClickable = false;
    bool minimapHasControls = false;
    bool cheatSheetVisible = false;
    std::optional<geometry::Rect> coach;  // the tutorial coach panel's frame
    std::vector<ports::Screen> screens;

    friend bool operator==(const OverlayInputs&, const OverlayInputs&) = default;
};

struct OverlayPlan {
    static constexpr double minimumTabWidth = 48;  // a band this wide or narrower shows no strip
    static constexpr double stripGap = 8;          // between the minimap's columns, as the engine lays them

    // False without a state, or while the engine does not run or is paused:
    // every overlay goes.
    bool active = false;
    // Every visible tabbed column of more than one window, in strip order.
    std::vector<TabStripPlan> tabs;
    // None: the minimap hides.
    std::optional<MinimapPlan> minimap;

    static OverlayPlan make(const engine_link::EngineState* state, const OverlayInputs& inputs);

    friend bool operator==(const OverlayPlan&, const OverlayPlan&) = default;
};

}  // namespace korvix_app::workspace_overlays
