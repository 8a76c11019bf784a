/*
 * Checks the controls' display rules without drawing anything: percentage rounding and formatting,
 * banner texts and looks, announcements, and the button's look. Most tests run a table of inputs
 * with expected results and print the input on failure; the announcement test is instead one
 * sequence whose steps depend on those before.
 */
#include <gtest/gtest.h>

#include <limits>

#include "app/core/controls/banner_content.h"
#include "app/core/controls/brand_button_look.h"
#include "app/core/controls/percent.h"

namespace korvix_app::controls {
namespace {

TEST(Percent, RoundsTheDecimalAPersonReadsWithHalvesToEven) {
    struct Case {
        double fraction;
        long long percent;
    };
    // 0.665 has the digits 665, split into 66 and a rest of 5: exactly half, and 66 is even, so it
    // stays. 0.675 splits into 67 and 5, and the odd 67 goes up to 68. 12.345 stays at 1234 in the
    // same way, and 3e20 is cut to the largest long long.
    const Case cases[] = {
        {1.0, 100},     {0.0, 0},       {0.667, 67},     {0.5, 50},      {1.5, 150},
        // Exactly half a percent, written in decimal: to the even neighbour,
        // although 0.665 and 0.675 are not exact in binary.
        {0.665, 66},    {0.675, 68},    {0.125, 12},     {0.135, 14},    {0.005, 0},
        {0.015, 2},     {0.6650001, 67}, {0.6649999, 66}, {-0.125, -12},  {-0.667, -67},
        {12.345, 1234}, {1e-9, 0},      {2.5e-3, 0},     {3e20, 9223372036854775807LL},
    };
    for (const Case& c : cases) EXPECT_EQ(Percent::wholePercent(c.fraction), c.percent) << c.fraction;
    // Kept out of the table because NaN needs its own early return: it has no decimal digits to
    // round.
    EXPECT_EQ(Percent::wholePercent(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Percent, FollowsTheLanguagesWayOfWritingIt) {
    struct Case {
        const char* locale;
        double fraction;
        std::string text;
    };
    // 15 becomes 1500 per cent, which shows the grouping. German and French differ in the kind of
    // space before the sign, Turkish puts the sign first, and pt-BR is cut to pt, which takes no
    // space.
    const Case cases[] = {
        {"en", 0.667, "67%"},
        {"en", 0, "0%"},
        {"en", 15, "1,500%"},
        {"de", 0.5, "50\u00a0%"},
        {"fr", 0.5, "50\u202f%"},
        {"tr", 0.5, "%50"},
        {"pt-BR", 0.25, "25%"},
        {"ja", 0.6, "60%"},
    };
    for (const Case& c : cases) EXPECT_EQ(Percent::text(c.fraction, c.locale), c.text) << c.locale;
}

TEST(BannerContent, ActionTitlesAndLooksBySeverity) {
    using Action = engine_link::StatusBanner::Action;
    using Severity = engine_link::StatusBanner::Severity;
    // The optional is compared directly, so an empty result equals nullopt and would fail against
    // any of the titles below.
    EXPECT_EQ(BannerContent::actionTitle(Action::none), std::nullopt);
    EXPECT_EQ(BannerContent::actionTitle(Action::restartEngine), "Restart engine");
    EXPECT_EQ(BannerContent::actionTitle(Action::openAccessibility), "Grant access");
    EXPECT_EQ(BannerContent::actionTitle(Action::repairAccessibility), "Reset permission");
    EXPECT_EQ(BannerContent::actionTitle(Action::revealLog), "Reveal log");
    EXPECT_EQ(BannerContent::tint(Severity::info), BannerContent::Tint::brand);
    EXPECT_EQ(BannerContent::tint(Severity::warning), BannerContent::Tint::caution);
    EXPECT_EQ(BannerContent::tint(Severity::error), BannerContent::Tint::red);
    EXPECT_EQ(BannerContent::symbol(Severity::error), "xmark.octagon.fill");
}

TEST(BannerAnnouncements, SpeaksOnFirstShowingAndOnEveryNewText) {
    BannerAnnouncements announcements;
    EXPECT_TRUE(announcements.shouldAnnounce("The engine stopped."));
    EXPECT_FALSE(announcements.shouldAnnounce("The engine stopped."));
    EXPECT_TRUE(announcements.shouldAnnounce("The engine stopped twice."));
    // Only the latest message is remembered, so a text heard earlier counts as new once another
    // has come between.
    EXPECT_TRUE(announcements.shouldAnnounce("The engine stopped."));
    // Forgets the last message; without this call the same text would stay silent on the next
    // line.
    announcements.hidden();
    EXPECT_TRUE(announcements.shouldAnnounce("The engine stopped."));
}

TEST(BrandButtonLook, VeilsBorderShadowAndFadeByState) {
    struct Case {
        BrandButtonState state;
        BrandButtonLook look;
    };
    // The state flags are enabled, hovering, pressed and increased contrast; the look lists hover
    // veil, press veil, border, shadow and opacity. Both are filled by position, so reordering the
    // fields changes what these rows mean.
    const Case cases[] = {
        {{true, false, false, false}, {0, 0, false, 0.25, 1}},
        // Hover lightens; pressing darkens and takes the lightening away.
        {{true, true, false, false}, {0.08, 0, false, 0.25, 1}},
        {{true, true, true, false}, {0, 0.14, false, 0.25, 1}},
        {{true, false, true, false}, {0, 0.14, false, 0.25, 1}},
        // Disabled: faded, no shadow.
        {{false, false, false, false}, {0, 0, false, 0, 0.45}},
        {{true, false, false, true}, {0, 0, true, 0.25, 1}},
    };
    for (const Case& c : cases) {
        const BrandButtonLook look = BrandButtonLook::of(c.state);
        // Exact equality of doubles holds because the look is assigned from the same literals, not
        // computed.
        EXPECT_EQ(look, c.look) << c.state.enabled << c.state.hovering << c.state.pressed
                                << c.state.increasedContrast;
    }
}

}  // namespace
}  // namespace korvix_app::controls
