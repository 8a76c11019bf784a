// The dimming overlay against the simulated desktop: one window per screen, the
// cut-out in each screen's own coordinates, views replaced only when the
// parameters change, and hide, show and clear.

#include <gmock/gmock.h>

#include "engine/platform/overlay_windows.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::platform {
namespace {

// Each test drives an OverlayWindows through the fixture's ports, then reads the result back from
// the simulated desktop, so the checks rest on what the desktop holds and not on what the class
// reports. Window refs and the views_made count tell a reused window or view from a replaced one.
// No test pumps the run loop: show, hide and clear must take effect before they return.
const config::Color kBlack{0, 0, 0};

class Overlays : public testing::SimDesktopTest {
protected:
    // Takes a new snapshot at each call, so a saved result keeps its old counts while later calls
    // see the change.
    std::vector<korvix::sim::SimOverlay> windows() { return desktop->snapshot().overlays; }
    // The overlay must already hold a dim view: an empty one is dereferenced unchecked, and
    // another kind makes std::get throw. The reference lives only as long as the overlay passed
    // in.
    static const macos::DimViewSpec& dim(const korvix::sim::SimOverlay& overlay) {
        return std::get<macos::DimViewSpec>(*overlay.view);
    }
};

TEST_F(Overlays, EachScreenGetsAClickThroughWindowAndItsOwnCutOut) {
    desktop->add_display(korvix::sim::DisplaySpec{{{1728, 0}, {1920, 1080}}});
    OverlayWindows overlays(*ports);
    // Across the edge between the two screens.
    overlays.show(kBlack, macos::Rect{{1600, 100}, {300, 200}}, std::nullopt, 0.3f);
    const auto shown = windows();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& window : shown) {
        EXPECT_TRUE(window.ordered_in);
        EXPECT_TRUE(window.ignores_mouse);
        EXPECT_FALSE(window.has_shadow);
        EXPECT_EQ(window.level, 3);
        EXPECT_EQ(window.collection_behavior, 601u);
    }
    EXPECT_EQ(dim(shown[0]).cutout, (macos::Rect{{1600, 100}, {300, 200}}));
    // The second screen starts at x = 1728, so the same rectangle begins at 1600 - 1728 = -128
    // there.
    EXPECT_EQ(dim(shown[1]).cutout, (macos::Rect{{-128, 100}, {300, 200}}));
    EXPECT_FLOAT_EQ(dim(shown[0]).opacity, 0.3f);

    // Only the screen whose cut-out changed gets a new view.
    overlays.show(kBlack, macos::Rect{{100, 100}, {300, 200}}, std::nullopt, 0.3f);
    const auto moved = windows();
    EXPECT_EQ(moved[0].views_made, 2);
    // This screen changed too: the rectangle now ends at x = 400, so it lost its cut-out.
    EXPECT_EQ(moved[1].views_made, 2);
    EXPECT_FALSE(dim(moved[1]).cutout);
    overlays.show(kBlack, macos::Rect{{120, 100}, {300, 200}}, std::nullopt, 0.3f);
    EXPECT_EQ(windows()[0].views_made, 3);
    EXPECT_EQ(windows()[1].views_made, 2);
}

TEST_F(Overlays, HideKeepsTheWindowsAndShowBringsThemBack) {
    OverlayWindows overlays(*ports);
    const macos::DimBorder border{{1, 1, 1, 1}, 2, 10};
    overlays.show(kBlack, macos::Rect{{10, 10}, {50, 50}}, border, 0.5f);
    overlays.hide();
    // Hiding twice must be harmless.
    overlays.hide();
    EXPECT_TRUE(overlays.hidden());
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_FALSE(windows()[0].ordered_in);
    overlays.show(kBlack, macos::Rect{{10, 10}, {50, 50}}, border, 0.5f);  // unchanged
    EXPECT_TRUE(windows()[0].ordered_in);
    EXPECT_EQ(windows()[0].views_made, 1);
    EXPECT_EQ(dim(windows()[0]).border, border);

    overlays.clear();
    EXPECT_TRUE(windows().empty());
    // With no windows left, nothing counts as hidden.
    EXPECT_FALSE(overlays.hidden());
}

TEST_F(Overlays, ANewScreenRebuildsEveryWindow) {
    OverlayWindows overlays(*ports);
    overlays.show(kBlack, std::nullopt, std::nullopt, 0.2f);
    const auto first = windows().at(0).ref;
    desktop->add_display(korvix::sim::DisplaySpec{{{-1920, 0}, {1920, 1080}}});
    overlays.show(kBlack, std::nullopt, std::nullopt, 0.2f);
    const auto rebuilt = windows();
    ASSERT_EQ(rebuilt.size(), 2u);
    // Neither window may reuse the old ref, whichever screen comes first in the list.
    EXPECT_NE(rebuilt[0].ref, first);
    EXPECT_NE(rebuilt[1].ref, first);
}

TEST_F(Overlays, ThePrimaryScreenIsTheOneAtTheOrigin) {
    EXPECT_EQ(primary_screen_height(ports->displays()), 1117);
    const auto flash = new_flash_message_view({{0, 0}, {400, 80}}, "Tabs on", true, 1.0f);
    EXPECT_EQ(flash.text, "Tabs on");
    EXPECT_TRUE(flash.emphasized);
}

}  // namespace
}  // namespace korvix_engine::platform
