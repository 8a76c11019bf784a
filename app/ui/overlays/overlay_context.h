#pragma once
// What the overlay controllers read of the desktop and of time: the screens,
// the pointer, whether VoiceOver runs and how to speak through it, the clock
// and executor their timers run on, and the frames the overlays share.

#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/overlays/overlay_frames.h"
#include "app/core/ports/screens_port.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"

namespace korvix_ui::overlays {

struct OverlayContext {
    korvix_app::ports::ScreensPort* screens = nullptr;
    const korvix_app::runtime::Clock* clock = nullptr;
    korvix_app::runtime::Executor* executor = nullptr;
    korvix_app::overlays::OverlayFrames* frames = &korvix_app::overlays::OverlayFrames::shared();
    // The pointer in screen coordinates (origin bottom left of the main screen, y up).
    std::function<korvix_app::geometry::Point()> pointer;
    std::function<bool()> voiceOverRunning;
    // Speaks the text at the given priority (90: high).
    std::function<void(const std::string& text, int priority)> announce;

    std::vector<korvix_app::ports::Screen> currentScreens() const;
    korvix_app::geometry::Point pointerLocation() const;
    bool voiceOver() const { return voiceOverRunning && voiceOverRunning(); }
};

// A frame in screen coordinates as the desktop places windows (origin at the
// top left of the main screen, y down), in whole points. `mainScreenHeight` is
// the height of the first screen (the one with the menu bar).
QRect desktopFrame(const korvix_app::geometry::Rect& screenFrame, double mainScreenHeight);
// The other way: a window's desktop frame in screen coordinates.
korvix_app::geometry::Rect screenFrame(const QRect& desktopFrame, double mainScreenHeight);
double mainScreenHeight(const std::vector<korvix_app::ports::Screen>& screens);
// The main screen among `screens` as the system names it: the one the
// application's key window is on, else the first; none without screens.
std::optional<korvix_app::ports::Screen> mainScreen(const std::vector<korvix_app::ports::Screen>& screens);

}  // namespace korvix_ui::overlays
