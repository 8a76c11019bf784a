#pragma once
// The screens as the application's windows see them (NSScreen) and the
// displays connected now (CGGetOnlineDisplayList). Frames are in the
// application's screen coordinates: origin at the bottom left of the main
// screen, y growing upwards, in points.

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/geometry/geometry.h"

namespace korvix_app::ports {

struct Screen {
    std::uint32_t displayID = 0;  // deviceDescription["NSScreenNumber"]
    std::string localizedName;
    geometry::Rect frame;
    geometry::Rect visibleFrame;  // less the menu bar and the Dock
    double backingScaleFactor = 1;
    bool builtIn = false;  // CGDisplayIsBuiltin
    friend bool operator==(const Screen&, const Screen&) = default;
};

struct OnlineDisplays {
    std::int32_t status = 0;  // CGError: 0 when the list could be read
    std::vector<std::uint32_t> displays;
    friend bool operator==(const OnlineDisplays&, const OnlineDisplays&) = default;
};

class ScreensPort {
public:
    virtual ~ScreensPort() = default;
    // NSScreen.screens: the screen with the menu bar first, then the others.
    virtual std::vector<Screen> screens() = 0;
    virtual OnlineDisplays onlineDisplayList() = 0;
    // NSEvent.mouseLocation: the pointer, in the same coordinates as the frames.
    virtual geometry::Point mouseLocation() = 0;
};

}  // namespace korvix_app::ports
