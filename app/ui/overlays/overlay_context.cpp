/*
 * Reads the screens and the pointer through the context, with empty values where no source is set,
 * and converts frames between screen coordinates and Qt's desktop ones. Both conversions must be
 * given the same main screen height, taken from the first screen in the list.
 */
#include "app/ui/overlays/overlay_context.h"

#include <QApplication>
#include <QWidget>
#include <cmath>

#include "app/core/geometry/desktop_coordinates.h"
#include "app/core/overlays/overlay_screen.h"

namespace korvix_ui::overlays {

std::vector<korvix_app::ports::Screen> OverlayContext::currentScreens() const {
    if (screens == nullptr) return {};
    return screens->screens();
}

korvix_app::geometry::Point OverlayContext::pointerLocation() const {
    if (!pointer) return {};
    return pointer();
}

QRect desktopFrame(const korvix_app::geometry::Rect& screenFrame, double mainScreenHeight) {
    const auto r = korvix_app::geometry::DesktopCoordinates{mainScreenHeight}.toDesktop(screenFrame);
    // Position and size are rounded separately, halves away from zero: x 10.5 becomes 11 and x
    // -10.5 becomes -11.
    return QRect(int(std::lround(r.x)), int(std::lround(r.y)), int(std::lround(r.width)), int(std::lround(r.height)));
}

korvix_app::geometry::Rect screenFrame(const QRect& desktopFrame, double mainScreenHeight) {
    return korvix_app::geometry::DesktopCoordinates{mainScreenHeight}.toScreen(
        {double(desktopFrame.x()), double(desktopFrame.y()), double(desktopFrame.width()),
         double(desktopFrame.height())});
}

double mainScreenHeight(const std::vector<korvix_app::ports::Screen>& screens) {
    return screens.empty() ? 0 : screens.front().frame.maxY();
}

// The active window's frame is turned into screen coordinates first, to match those of the
// screens. With no visible active window the key stays empty, and OverlayScreen::main chooses
// without it.
std::optional<korvix_app::ports::Screen> mainScreen(const std::vector<korvix_app::ports::Screen>& screens) {
    std::optional<korvix_app::geometry::Rect> key;
    if (const QWidget* window = QApplication::activeWindow(); window && window->isVisible())
        key = screenFrame(window->geometry(), mainScreenHeight(screens));
    return korvix_app::overlays::OverlayScreen::main(screens, key);
}

}  // namespace korvix_ui::overlays
