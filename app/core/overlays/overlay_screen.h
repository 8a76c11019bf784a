#pragma once
// The one rule for the display a transient overlay (the change notice, the
// cheat sheet, the strip overview, the coach) comes up on: the display of the
// focused strip, else the screen under the pointer, else the main screen.
// Screen coordinates (origin at the bottom left of the main screen, y up).

#include <optional>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/geometry/geometry.h"
#include "app/core/ports/screens_port.h"

namespace korvix_app::overlays {

struct OverlayScreen {
    // The first focused group that is shown decides: its display's screen,
    // or, when no screen has that display, the pointer's (later groups are
    // not tried). Without such a group the screen under the pointer, then
    // `main`, then the first screen; nothing without screens.
    static std::optional<ports::Screen> target(const engine_link::EngineState* state,
                                               const std::vector<ports::Screen>& screens,
                                               const std::optional<ports::Screen>& main, geometry::Point pointer);

    // The main screen as the system names it: the one holding most of the key
    // window, else the first screen (the one with the menu bar); nothing
    // without screens.
    static std::optional<ports::Screen> main(const std::vector<ports::Screen>& screens,
                                             const std::optional<geometry::Rect>& keyWindowFrame);

    // Whether the pointer is on the rectangle, as the system tests it for a
    // pointer location: the left and top edges count, the right and bottom do not.
    static bool pointerIn(geometry::Point pointer, const geometry::Rect& rect);
};

}  // namespace korvix_app::overlays
