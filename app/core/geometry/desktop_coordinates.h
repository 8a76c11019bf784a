#pragma once
// The two coordinate systems of the screen, and the one place that turns one
// into the other. The screens (ports::ScreensPort, the pointer location) speak
// the system's screen coordinates: origin at the bottom left of the main
// screen, y growing upwards. The desktop's windows (Qt top-level geometry,
// `korvix-sim windows`, the application's window records) use global
// coordinates: origin at the top left of the main screen, y growing
// downwards. Both in points; the main screen's height is the hinge.

#include "app/core/geometry/geometry.h"

namespace korvix_app::geometry {

struct DesktopCoordinates {
    double mainScreenHeight = 0;

    Rect toDesktop(const Rect& screenRect) const;
    Rect toScreen(const Rect& desktopRect) const;
    Point toDesktop(const Point& screenPoint) const;
    Point toScreen(const Point& desktopPoint) const;
};

}  // namespace korvix_app::geometry
