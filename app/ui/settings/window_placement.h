#pragma once
// Where the application's own windows go: the screens as the system reports
// them (AppKit coordinates: origin at the bottom left of the main screen, y
// up) and the conversion to and from the desktop's coordinates that Qt
// windows use (origin at the top left of the main screen, y down). Windows
// are placed from these, never from Qt's own idea of the screens.

#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/ports/screens_port.h"

namespace korvix_ui::settings {

struct WindowPlacement {
    std::function<std::vector<korvix_app::ports::Screen>()> screens;
    std::function<QRect(const korvix_app::geometry::Rect& appKit)> toDesktop;
    std::function<korvix_app::geometry::Rect(const QRect& desktop)> toAppKit;

    // A window of that size centred in the main screen's visible frame; at
    // the desktop's origin when no screen is known.
    QRect centred(QSize size) const;
    // The height a titled window's content may take in the main screen's
    // visible frame, under its title bar; none when no screen is known.
    std::optional<int> contentHeightRoom() const;

    // The title bar the system draws above a titled window's content.
    static constexpr int titleBarHeight = 28;

    // "x y width height" in AppKit coordinates, as a frame is remembered.
    static std::string frameText(const korvix_app::geometry::Rect& frame);
    static std::optional<korvix_app::geometry::Rect> parseFrame(const std::string& text);
};

}  // namespace korvix_ui::settings
