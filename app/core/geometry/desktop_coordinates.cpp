#include "app/core/geometry/desktop_coordinates.h"

namespace korvix_app::geometry {

// The flip is its own inverse: the same sums go both ways.
Rect DesktopCoordinates::toDesktop(const Rect& r) const {
    const Rect s = r.standardized();
    return {s.x, mainScreenHeight - s.y - s.height, s.width, s.height};
}

Rect DesktopCoordinates::toScreen(const Rect& r) const { return toDesktop(r); }

Point DesktopCoordinates::toDesktop(const Point& p) const { return {p.x, mainScreenHeight - p.y}; }

Point DesktopCoordinates::toScreen(const Point& p) const { return toDesktop(p); }

}  // namespace korvix_app::geometry
