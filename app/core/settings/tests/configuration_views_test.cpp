/*
 * Checks how a configuration settles values that can be given for one workspace, one display or
 * everywhere, and how it is stripped for use on another machine. The maps are keyed by text,
 * "display" or "display:space", and a lookup goes from the most specific entry to the global
 * fields. The last test follows portable(), LayoutProfile::make(), applying() and isApplied() in
 * turn: what is tied to displays stays with the local configuration, the rest comes from the
 * profile.
 */
#include <gtest/gtest.h>

#include "app/core/settings/app_configuration.h"
#include "app/core/settings/layout_profile.h"

namespace korvix_app::settings {
namespace {

TEST(ConfigurationViews, LayoutInForceIsTheWorkspacesThenTheDisplaysThenTheGlobalOne) {
    AppConfiguration c;
    c.layoutMode = LayoutMode::columns;
    c.layoutSlots = 2;
    // Only the pair (1, 7) meets this entry. (1, 8) falls to display 1's columns with 3 slots, and
    // (2, 7) finds neither map filled and gets the global columns with 2.
    c.workspaceLayouts["1:7"] = {LayoutMode::grid, 2};
    c.displayLayouts["1"] = {LayoutMode::columns, 3};
    EXPECT_EQ(c.layoutPolicy(1, 7), (LayoutPolicy{LayoutMode::grid, 2}));
    EXPECT_EQ(c.layoutPolicy(1, 8), (LayoutPolicy{LayoutMode::columns, 3}));
    EXPECT_EQ(c.layoutPolicy(1), (LayoutPolicy{LayoutMode::columns, 3}));
    EXPECT_EQ(c.layoutPolicy(2, 7), (LayoutPolicy{LayoutMode::columns, 2}));
    // Negative ids use the same key text, so both minus signs have to survive in the key.
    c.workspaceLayouts["-3:-4"] = {LayoutMode::strip, 1};
    EXPECT_EQ(c.layoutPolicy(-3, -4), (LayoutPolicy{LayoutMode::strip, 1}));
}

TEST(ConfigurationViews, VerticalStripsFollowTheAxisPrecedenceAndOnlyStripsHaveOne) {
    AppConfiguration c;
    c.displayAxes["1"] = LayoutAxis::vertical;
    // The Space's own axis beats its display's, so Space 7 is horizontal while Space 8, with no
    // entry, takes the display's vertical.
    c.workspaceAxes["1:7"] = LayoutAxis::horizontal;
    EXPECT_TRUE(c.hasVerticalStrip(1));
    EXPECT_FALSE(c.hasVerticalStrip(1, 7));
    EXPECT_TRUE(c.hasVerticalStrip(1, 8));
    EXPECT_FALSE(c.hasVerticalStrip(2));
    // The vertical axis entry is still there; the grid layout alone turns the answer to false.
    c.displayLayouts["1"] = {LayoutMode::grid, 2};
    EXPECT_FALSE(c.hasVerticalStrip(1));
}

TEST(ConfigurationViews, AnyVerticalStrip) {
    AppConfiguration c;
    EXPECT_FALSE(c.usesVerticalAxis());
    c.displayAxes["Studio"] = LayoutAxis::vertical;  // not a number: skipped
    EXPECT_FALSE(c.usesVerticalAxis());
    c.displayAxes["2"] = LayoutAxis::vertical;
    EXPECT_TRUE(c.usesVerticalAxis());
    c.displayLayouts["2"] = {LayoutMode::grid, 2};
    EXPECT_FALSE(c.usesVerticalAxis());

    AppConfiguration grid;
    grid.axis = LayoutAxis::vertical;
    grid.layoutMode = LayoutMode::grid;
    EXPECT_FALSE(grid.usesVerticalAxis());
    // The global axis is vertical but the global layout is a grid, so nothing counted so far. This
    // one Space becomes a strip and inherits the global axis.
    grid.workspaceLayouts["3:9"] = {LayoutMode::strip, 1};
    EXPECT_TRUE(grid.usesVerticalAxis());
    // "3::9" splits into display 3 and Space 9, whose own entry ("3:9") is missing.
    grid.workspaceLayouts.clear();
    grid.workspaceLayouts["3::9"] = {LayoutMode::strip, 1};
    EXPECT_FALSE(grid.usesVerticalAxis());
}

TEST(ConfigurationViews, PortableCopiesAndApplyingAProfile) {
    AppConfiguration here;
    here.gap = 20;
    here.enabledDisplays["2"] = false;
    here.displayAxes["1"] = LayoutAxis::vertical;
    here.workspaceAxes["1:3"] = LayoutAxis::vertical;
    here.displayLayouts["1"] = {LayoutMode::grid, 2};
    here.workspaceLayouts["1:3"] = {LayoutMode::columns, 3};
    WindowRule rule;
    rule.id = ids::Uuid::random();
    rule.bundleIdentifier = "com.a";
    rule.preferredWidth = 0.5;
    rule.displayId = 2;
    here.rules.push_back(rule);

    const AppConfiguration portable = here.portable();
    EXPECT_TRUE(portable.enabledDisplays.empty() && portable.displayAxes.empty() && portable.workspaceAxes.empty() &&
                portable.displayLayouts.empty() && portable.workspaceLayouts.empty());
    EXPECT_FALSE(portable.rules[0].displayId);
    EXPECT_EQ(portable.gap, 20);
    // Stripping twice changes nothing more, so a copy that is already portable can go through
    // again.
    EXPECT_EQ(portable.portable(), portable);
    EXPECT_EQ(AppConfiguration().portable(), AppConfiguration());

    AppConfiguration elsewhere;  // a profile saved on another Mac
    elsewhere.gap = 6;
    elsewhere.enabledDisplays["9"] = false;
    elsewhere.rules.push_back(rule);
    // make() keeps only the portable copy, so display 9 and the rule's display id are gone before
    // applying() sees the profile.
    const LayoutProfile profile = LayoutProfile::make(ids::Uuid::random(), "Mine", elsewhere);
    const AppConfiguration applied = here.applying(profile.configuration);
    EXPECT_EQ(applied.gap, 6);
    // Display 2 stays disabled as it was here, and display 9 does not appear.
    EXPECT_EQ(applied.enabledDisplays, here.enabledDisplays);
    EXPECT_EQ(applied.workspaceLayouts, here.workspaceLayouts);
    EXPECT_FALSE(applied.rules[0].displayId);
    EXPECT_TRUE(applied.isApplied(profile));
    EXPECT_FALSE(here.isApplied(profile));

    // A rule with a display id here keeps any profile from being in force.
    AppConfiguration withDisplayRule = applied;
    withDisplayRule.rules[0].displayId = 1;
    EXPECT_FALSE(withDisplayRule.isApplied(profile));
}

}  // namespace
}  // namespace korvix_app::settings
