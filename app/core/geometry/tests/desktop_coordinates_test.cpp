/*
 * Checks the flip between screen and desktop coordinates in both directions, against a main screen
 * 1117 points high.
 */
#include "app/core/geometry/desktop_coordinates.h"

#include <gtest/gtest.h>

namespace korvix_app::geometry {
namespace {

// A main screen of 1728 x 1117 with a 37-point menu bar and a 70-point Dock.
constexpr DesktopCoordinates desktop{1117};

TEST(DesktopCoordinates, FlipsRectanglesAboutTheMainScreen) {
    struct Case {
        const char* what;
        Rect screen;
        Rect global;
    };
    // The expected y is 1117 - y - height: for the visible frame 1117 - 70 - 1010 = 37, and for
    // the taller screen 1117 - 1200 = -83, above the main screen's top.
    const Case cases[] = {
        {"the main screen itself", {0, 0, 1728, 1117}, {0, 0, 1728, 1117}},
        {"its visible frame, under the menu bar and over the Dock", {0, 70, 1728, 1010}, {0, 37, 1728, 1010}},
        {"a taller screen to the right, bottoms aligned", {1728, 0, 1920, 1200}, {1728, -83, 1920, 1200}},
        {"a screen above the main one", {0, 1117, 1920, 1080}, {0, -1080, 1920, 1080}},
        {"a screen below the main one", {-200, -900, 1440, 900}, {-200, 1117, 1440, 900}},
        {"a panel near the top", {100, 900, 200, 100}, {100, 117, 200, 100}},
        {"a rectangle given upside down", {100, 1000, 200, -100}, {100, 117, 200, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktop.toDesktop(c.screen), c.global) << c.what;
        // The way back gives the standardised form, since the flip turns negative sizes around:
        // the upside-down row returns as y 900, height 100.
        EXPECT_EQ(desktop.toScreen(c.global), c.screen.standardized()) << c.what;
    }
}

TEST(DesktopCoordinates, FlipsPointsAboutTheMainScreen) {
    EXPECT_EQ(desktop.toDesktop(Point{0, 0}), (Point{0, 1117}));  // bottom left corner
    EXPECT_EQ(desktop.toDesktop(Point{10, 1117}), (Point{10, 0}));
    EXPECT_EQ(desktop.toDesktop(Point{2000, -50}), (Point{2000, 1167}));  // below the main screen
    // The fractions are exact in binary, so the round trip can be compared without a tolerance.
    EXPECT_EQ(desktop.toScreen(desktop.toDesktop(Point{123.5, 456.25})), (Point{123.5, 456.25}));
}

}  // namespace
}  // namespace korvix_app::geometry
