// The status glyph's pictures (current column, outline while off, the badge and
// its ring) and its cache; the activation policy as windows open and close.

#include <gmock/gmock.h>

#include "app/ui/menu_bar/activation_policy.h"
#include "app/ui/menu_bar/status_glyph.h"

namespace korvix_ui::menu_bar {
namespace {

// The alpha at a point of the 18-point glyph.
int alphaAt(const QImage& image, double x, double y) {
    return qAlpha(image.pixel(int(x * StatusGlyph::scale), int(y * StatusGlyph::scale)));
}

TEST(StatusGlyph, EveryCombinationIsDrawnOnceAndServedAsTheSameImage) {
    const QImage& first = StatusGlyph::image(0, true, false);
    EXPECT_EQ(&StatusGlyph::image(0, true, false), &first);
    std::size_t before = StatusGlyph::cachedImages();
    // The same picture under two keys (shifts no other test asks for: the cache is the process's).
    const QImage& one = StatusGlyph::image(11, true, false);
    const QImage& seven = StatusGlyph::image(17, true, false);
    EXPECT_NE(&one, &seven);
    EXPECT_EQ(one, seven);
    EXPECT_EQ(StatusGlyph::cachedImages(), before + 2);
    EXPECT_EQ(StatusGlyph::key(-3, false, true), "-3-false-true");
    EXPECT_EQ(first.width(), 36);
    EXPECT_EQ(first.text("accessibilityDescription"), "Korvix");
}

TEST(StatusGlyph, TheCurrentColumnSitsByTheShiftSolidWhileOnAndAnOutlineWhileOff) {
    struct Case {
        int shift;
        double currentCentre;  // x of the middle of the current column
    };
    for (const Case& c : {Case{-2, 4}, Case{0, 9}, Case{5, 14}}) {
        SCOPED_TRACE(c.shift);
        const QImage& on = StatusGlyph::image(c.shift, true, false);
        const QImage& off = StatusGlyph::image(c.shift, false, false);
        // Inside the current column, above its neighbours' tops (y 3 to 5).
        EXPECT_GT(alphaAt(on, c.currentCentre, 4), 200);
        EXPECT_EQ(alphaAt(off, c.currentCentre, 4), 0);
        // Its outline's top edge is drawn either way.
        EXPECT_GT(alphaAt(off, c.currentCentre, 2.5), 100);
        // The other columns begin lower: nothing above y 6 outside the current one.
        for (double x : {4.0, 9.0, 14.0}) {
            if (x != c.currentCentre) {
                EXPECT_EQ(alphaAt(on, x, 4), 0);
            }
        }
    }
}

TEST(StatusGlyph, TheWarningBadgeSitsOppositeTheLastColumnInARing) {
    struct Case {
        int shift;
        double badge;  // x of the badge's centre
        double away;   // x where the other placement would have put it
    };
    for (const Case& c : {Case{1, 3, 15.5}, Case{0, 15.5, 3}, Case{-1, 15.5, 3}}) {
        SCOPED_TRACE(c.shift);
        const QImage& badged = StatusGlyph::image(c.shift, true, true);
        const QImage& plain = StatusGlyph::image(c.shift, true, false);
        EXPECT_GT(alphaAt(badged, c.badge, 3), 200);
        EXPECT_EQ(alphaAt(badged, c.away, 0.8), 0);
        // The ring cuts the top edge of the column under the badge away.
        EXPECT_GT(alphaAt(plain, c.badge, 6.2), 100);
        EXPECT_LT(alphaAt(badged, c.badge, 6.2), 40);
    }
}

TEST(StatusGlyph, GoesToTheStatusItemAsItsCoverage) {
    const QImage& image = StatusGlyph::image(0, true, false);
    auto port = StatusGlyph::portImage(image);
    EXPECT_EQ(port.width, 18);
    EXPECT_EQ(port.pixelWidth, 36);
    EXPECT_TRUE(port.isTemplate);
    ASSERT_EQ(port.alpha.size(), 36u * 36u);
    EXPECT_EQ(port.alpha[std::size_t(8 * 36 + 18)], std::uint8_t(qAlpha(image.pixel(18, 8))));
}

TEST(ActivationPolicy, IsRegularWhileAWindowIsOpenOrShowInDockIsOnAndAppliedOnlyOnChange) {
    using Policy = ActivationPolicyController::Policy;
    std::vector<Policy> applied;
    ActivationPolicyController controller([&](Policy p) { applied.push_back(p); });

    controller.setShowInDock(false);  // the first evaluation always applies
    controller.windowOpened("settings");
    controller.windowOpened("feedback");
    controller.windowClosed("settings");
    EXPECT_THAT(applied, ::testing::ElementsAre(Policy::accessory, Policy::regular));
    controller.windowClosed("feedback");
    EXPECT_EQ(applied.back(), Policy::accessory);

    applied.clear();
    controller.windowOpened("onboarding");
    controller.setShowInDock(true);  // already regular: no further call
    controller.windowClosed("onboarding");
    EXPECT_THAT(applied, ::testing::ElementsAre(Policy::regular));
    controller.setShowInDock(false);
    EXPECT_EQ(controller.applied(), Policy::accessory);
    controller.windowClosed("never-opened");
    EXPECT_EQ(applied.size(), 2u);
}

}  // namespace
}  // namespace korvix_ui::menu_bar
