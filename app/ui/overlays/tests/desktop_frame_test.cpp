#include <gtest/gtest.h>

#include "app/ui/overlays/overlay_context.h"

namespace korvix_ui::overlays {
namespace {

TEST(DesktopFrame, ScreenAndDesktopCoordinatesRoundTrip) {
    // A main screen 900 points high: a window 620 high whose bottom is 130
    // above the screen's bottom starts 150 below its top.
    const korvix_app::geometry::Rect onScreen{290, 130, 860, 620};
    const QRect onDesktop = desktopFrame(onScreen, 900);
    EXPECT_EQ(onDesktop, QRect(290, 150, 860, 620));
    EXPECT_EQ(screenFrame(onDesktop, 900), onScreen);
    // On a second screen below the main one, the desktop's y runs past the main screen.
    EXPECT_EQ(desktopFrame({0, -500, 400, 300}, 900), QRect(0, 1100, 400, 300));
    EXPECT_EQ(screenFrame(QRect(0, 1100, 400, 300), 900), (korvix_app::geometry::Rect{0, -500, 400, 300}));
}

}  // namespace
}  // namespace korvix_ui::overlays
