/*
 * Checks the rules that the service's configuration sets per application bundle: which rule is
 * found for a window, which frame a floating rule works out, and what applying the rules does to
 * strips, components and frames. A window without RulesApplied gets its rule in the next frame;
 * one that has the component is touched again only when an ApplyRules resource names its bundle.
 * The tests choose between the two by whether they insert that component, which the scene's placed
 * helper does. They then run frames and read the result from the world.
 */
#include "engine/ecs/intake/window_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ecs/tests/placement_fixture.h"

namespace korvix_engine::intake {
namespace {

using namespace testing;
using model::Entity;
using model::Unmanaged;

// The default bundle is the one the fixture's windows carry unless a test gives them an
// application of their own. A rule with nothing else set is a tiled one.
core::Rule rule_for_bundle(std::string bundle = "com.example.app") {
    core::Rule rule;
    rule.bundle_id = std::move(bundle);
    return rule;
}

// ---- Pure parts -----------------------------------------------------------------------

TEST(RuleMatching, FirstRuleOfTheBundleWhosePatternMatches) {
    auto titled = [](std::string bundle, std::optional<std::string> pattern, bool floating) {
        core::Rule rule = rule_for_bundle(std::move(bundle));
        rule.title_regex = std::move(pattern);
        rule.floating = floating;
        return rule;
    };
    // Order decides: the first fitting rule wins, so the rule without a pattern stands after the
    // patterned ones and catches what they leave. A pattern that does not compile must cost only
    // its own rule.
    const CompiledRules rules({
        titled("com.example.app", "^Preferences$", false),
        titled("com.example.app", "(unclosed", false),  // never matches
        titled("com.example.app", std::nullopt, true),
        titled("com.example.Other", std::nullopt, false),
    });
    struct Case {
        const char* bundle;
        const char* title;
        std::optional<std::size_t> rule;
    };
    // The title (unclosed equals the text of the broken pattern and still falls through to rule 2,
    // so such a pattern is not compared as plain text either.
    const std::vector<Case> cases = {
        {"com.example.app", "Preferences", 0},
        {"com.example.app", "My Preferences window", 2},  // a pattern searches, but ^...$ anchors
        {"com.example.app", "(unclosed", 2},
        {"com.example.app", "", 2},
        {"com.example.other", "x", std::nullopt},  // bundles compare byte for byte
        {"com.example.Other", "x", 3},
        {"", "x", std::nullopt},
    };
    for (const auto& c : cases) {
        const core::Rule* found = rules.find(c.bundle, c.title);
        // find returns a pointer into the list held by rules, so the distance from its first
        // element is the rule's index.
        const auto index = found ? std::optional<std::size_t>(found - rules.rules().data()) : std::nullopt;
        EXPECT_EQ(index, c.rule) << c.bundle << " / " << c.title;
    }
}

TEST(RuleFrames, FloatingFrameFromGridDisplayAndRatios) {
    const layout::Rect usable{{0, 25}, {1600, 1000}};  // 1600 x 975
    const layout::Rect current = frame_of(1200, 100, 400, 300);
    struct Case {
        const char* what;
        std::optional<std::string> grid;
        std::optional<std::uint32_t> display;
        std::optional<double> width, height;
        std::optional<layout::Rect> frame;
    };
    // Ratios are taken of the usable area: 0.5 * 1600 = 800, and 0.5 * 975 = 487.5 becomes 488.
    // The 800 wide window at x 1200 would end at 2000, so it moves back to 1600 - 800 = 800. A
    // side without a ratio keeps the current size.
    const std::vector<Case> cases = {
        {"nothing to place", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"grid cell", "2:1:1:0:1:1", std::nullopt, std::nullopt, std::nullopt, frame_of(800, 25, 800, 975)},
        {"grid replaces the ratios", "2:1:0:0:1:1", std::nullopt, 0.25, 0.25, frame_of(0, 25, 800, 975)},
        {"width only, pulled back inside", std::nullopt, std::nullopt, 0.5, std::nullopt, frame_of(800, 100, 800, 300)},
        {"display: the usable origin", std::nullopt, 2u, std::nullopt, 0.5, frame_of(0, 25, 400, 488)},
        {"a grid without columns is no grid", "0:1:1:0:1:1", std::nullopt, std::nullopt, 0.5,
         frame_of(1200, 100, 400, 488)},
    };
    for (const auto& c : cases) {
        core::Rule rule = rule_for_bundle();
        rule.floating = true;
        rule.grid = c.grid;
        rule.display_id = c.display;
        rule.width_ratio = c.width;
        rule.height_ratio = c.height;
        EXPECT_EQ(floating_rule_frame(rule, current, usable), c.frame) << c.what;
    }
}

TEST(RuleFrames, ClampIntoTheArea) {
    // The arguments are position, size, start and end of the area: the last position that fits is
    // 1600 - 400 = 1200.
    EXPECT_EQ(clamp_into(1500, 400, 0, 1600), 1200);
    EXPECT_EQ(clamp_into(-50, 400, 0, 1600), 0);
    EXPECT_EQ(clamp_into(100, 400, 0, 1600), 100);
    // Larger than the area: between the end less the size and the start.
    EXPECT_EQ(clamp_into(100, 2000, 0, 1600), 0);
    // With a size of 2000 the position may lie between 1600 - 2000 = -400 and 0, so -900 is raised
    // to -400.
    EXPECT_EQ(clamp_into(-900, 2000, 0, 1600), -400);
}

// ---- apply_window_rules -------------------------------------------------------------------------

struct RuleScene : PlacementFixture {
    explicit RuleScene(std::vector<core::Rule> rules) { service().configuration.rules = std::move(rules); }
    // Windows already placed and through the rules of the time.
    Entity placed(macos::WindowId id) {
        Entity e = window(id, frame_of(0, 25, 400, 900)).first;
        world().get_mut<model::LayoutStrip>(strip)->append_window(e);
        world().insert(e, model::RulesApplied{});
        return e;
    }
};

TEST(WindowRules, AFloatingRuleWithAGridCellPlacesTheWindowThere) {
    core::Rule rule = rule_for_bundle();
    rule.floating = true;
    rule.grid = "2:1:1:0:1:1";
    RuleScene f({rule});
    // The window comes without RulesApplied, so one frame carries it through placement and then
    // the rule; the cell is the right half of 1600 by 975.
    auto [window, facts] = f.window(1, frame_of(40, 60, 300, 200));
    f.frame();
    EXPECT_EQ(facts->frame, frame_of(800, 25, 800, 975));
    EXPECT_EQ(*f.world().get<model::Position>(window), (model::Position{800, 25}));
    EXPECT_EQ(*f.world().get<model::Bounds>(window), (model::Bounds{800, 975}));
    EXPECT_EQ(f.world().get<Unmanaged>(window)->reason, Unmanaged::Floating);
    EXPECT_TRUE(f.world().has<model::RulePlacedWindow>(window));
    EXPECT_TRUE(f.columns().empty()) << "taken out of the strip placement put it in";
}

TEST(WindowRules, AFloatingRuleWithoutGeometryLeavesTheFrame) {
    core::Rule rule = rule_for_bundle();
    rule.floating = true;
    RuleScene f({rule});
    auto [window, facts] = f.window(1, frame_of(40, 60, 300, 200));
    f.frame();
    EXPECT_EQ(facts->frame, frame_of(40, 60, 300, 200));
    EXPECT_TRUE(f.world().has<Unmanaged>(window));
    // The marker belongs to a frame the rule itself worked out; floating alone does not set it.
    EXPECT_FALSE(f.world().has<model::RulePlacedWindow>(window));
    EXPECT_TRUE(f.world().has<model::RulesApplied>(window));
}

// Floated by a rule applied again, windows parked past the display's edge
// (the model keeps their own size there, the display held them short) float
// at their own size inside the display, apart from each other, as a window
// floated out of the strip does; the focused column stays where it stands.
TEST(WindowRules, WindowsFloatedOutOfTheStripLandOnTheDisplayAtTheirOwnSize) {
    core::Rule rule = rule_for_bundle("com.example.ruled");
    rule.floating = true;
    RuleScene f({rule});
    // Its default bundle has no rule here, so it stays tiled and keeps the focus while the others
    // leave the strip.
    const Entity focused = f.placed(1);
    f.world().insert(focused, model::FocusedMarker{});
    const Entity ruled_app = f.model.application(300, "com.example.ruled");
    std::vector<std::pair<Entity, std::shared_ptr<korvix_engine::testing::WindowFacts>>> parked;
    for (macos::WindowId id : {2, 3}) {
        auto [window, facts] = f.window(id, frame_of(1590, 25, 100, 975), ruled_app);
        f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(window);
        f.world().insert(window, model::RulesApplied{});
        parked.emplace_back(window, facts);
    }
    f.frame();
    // Now the model's size differs from the 100 point frame, and the result shows that the width
    // comes from the model: 400.
    for (const auto& [window, facts] : parked) f.world().insert(window, model::Bounds{400, 975});
    f.world().insert_resource(model::ApplyRules{{"com.example.ruled"}});
    f.frame();

    // Height is 0.8 * 975 = 780. The last x that fits is 1600 - 400 = 1200, and 32 points in gives
    // 1168 and 25 + 32 = 57; the second window goes another 32 right and down, to 1200 and 89.
    const layout::Rect first = frame_of(1168, 57, 400, 780);  // 80 % high, pulled inside, 32 points in
    const layout::Rect second = frame_of(1200, 89, 400, 780);
    for (const auto& [window, expected] : {std::pair{parked[0], first}, std::pair{parked[1], second}}) {
        EXPECT_EQ(window.second->frame, expected);
        EXPECT_EQ(*f.world().get<model::Position>(window.first), (model::Position{expected.min.x, expected.min.y}));
        EXPECT_EQ(*f.world().get<model::Bounds>(window.first), (model::Bounds{400, 780}));
        EXPECT_FALSE(f.world().has<model::RulePlacedWindow>(window.first)) << "no frame of the rule's";
    }
    EXPECT_EQ(f.columns(), std::vector<Entity>{focused});
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(focused));
}

TEST(WindowRules, TiledRulesMoveWindowsToTheirColumn) {
    struct Case {
        std::optional<std::uint16_t> index;
        std::size_t expected;
    };
    // Two columns stand beside the ruled window, so 2 is the last index it can have and 9 ends
    // there.
    for (const auto& c : std::vector<Case>{{0, 0}, {1, 1}, {9, 2}}) {
        core::Rule rule = rule_for_bundle("com.example.ruled");
        rule.index = c.index;
        RuleScene f({rule});
        Entity ruled_app = f.model.application(300, "com.example.ruled");
        f.placed(1);
        f.placed(2);
        Entity window = f.window(3, frame_of(0, 25, 400, 900), ruled_app).first;
        f.frame();
        const auto heads = f.columns();
        ASSERT_EQ(heads.size(), 3u);
        EXPECT_EQ(heads[c.expected], window) << *c.index;
    }
}

TEST(WindowRules, TiledRuleSizes) {
    core::Rule rule = rule_for_bundle();
    rule.width_ratio = 0.5;
    rule.height_ratio = 0.5;
    RuleScene f({rule});
    Entity window = f.window(1, frame_of(0, 25, 400, 900)).first;
    f.frame();
    EXPECT_EQ(f.world().get<model::Bounds>(window)->width, 800);
    EXPECT_DOUBLE_EQ(f.world().get<model::WidthRatio>(window)->ratio, 0.5);
    const auto* preferred = f.world().get<model::PreferredDimensions>(window);
    ASSERT_TRUE(preferred);
    EXPECT_EQ(preferred->width, 800);
    EXPECT_EQ(preferred->height, 488);  // half of 975, rounded half away from zero
}

TEST(WindowRules, AWorkspaceRowIsCreatedParkedAndOutOfRangeRowsAreIgnored) {
    // Rule rows count from 1, so 3 becomes virtual index 2, while 0 and 10 lie outside the range.
    for (std::uint8_t workspace : {3, 0, 10}) {
        core::Rule rule = rule_for_bundle();
        rule.workspace = workspace;
        RuleScene f({rule});
        Entity window = f.window(1, frame_of(0, 25, 400, 900)).first;
        f.frame();
        std::optional<Entity> row;
        // The scene starts with a single strip, so another one found here was made by the rule.
        for (auto [entity, strip] : ecs::Query<Entity, model::LayoutStrip>(f.world()))
            if (entity != f.strip) row = entity;
        if (workspace != 3) {
            EXPECT_FALSE(row) << int(workspace);
            EXPECT_EQ(f.columns(), std::vector<Entity>{window});
            continue;
        }
        ASSERT_TRUE(row);
        const auto* strip = f.world().get<model::LayoutStrip>(*row);
        EXPECT_EQ(strip->id, 7u);
        EXPECT_EQ(strip->virtual_index, 2u);
        EXPECT_TRUE(strip->contains(window));
        EXPECT_TRUE(f.columns().empty());
        // A row that is not shown waits 10 points inside the display's bottom right corner, 1600 -
        // 10 and 1000 - 10; the place it returns to is kept apart, as the next check shows.
        EXPECT_EQ(*f.world().get<model::Position>(*row), (model::Position{1590, 990}));
        EXPECT_EQ(f.world().get<model::PreviousStripPosition>(*row)->position, (model::Position{0, 25}));
        EXPECT_EQ(f.world().get<ecs::ChildOf>(*row)->parent, f.display);
    }
}

TEST(WindowRules, DisplayRulesFollowTheDisplaysCurrentSpace) {
    core::Rule to_second = rule_for_bundle();
    to_second.display_id = 2;
    RuleScene f({to_second});
    Entity second = f.model.display(2, frame_of(1600, 0, 1200, 800), false, 25);
    // Both strips belong to Space 42, and PreviousStripPosition marks this one as parked. It is
    // made first, so taking the first strip found for the Space could pick the wrong one.
    Entity parked_row = f.model.strip(second, 42, 1, {});
    f.world().insert(parked_row, model::PreviousStripPosition{});
    Entity shown_row = f.model.strip(second, 42, 0, {});
    f.window_manager->shown_spaces = {{2, 42}};
    auto [window, facts] = f.window(1, frame_of(0, 25, 400, 900));
    f.frame();
    EXPECT_TRUE(f.world().get<model::LayoutStrip>(shown_row)->contains(window));
    EXPECT_FALSE(f.world().get<model::LayoutStrip>(parked_row)->contains(window));
    EXPECT_TRUE(f.columns().empty());
    // The second display starts at x 1600, and its menu bar of 25 sets y.
    EXPECT_EQ(facts->frame.min, (layout::Point{1600, 25})) << "moved to the new display's usable origin";
    EXPECT_EQ(*f.world().get<model::Position>(window), (model::Position{1600, 25}));

    core::Rule to_missing = rule_for_bundle();
    // No display has the id 5. The window stays in its strip, yet the rule counts as applied, so
    // it is not tried again each frame.
    to_missing.display_id = 5;
    RuleScene missing({to_missing});
    Entity stays = missing.window(1, frame_of(0, 25, 400, 900)).first;
    missing.frame();
    EXPECT_EQ(missing.columns(), std::vector<Entity>{stays});
    EXPECT_TRUE(missing.world().has<model::RulesApplied>(stays));
}

TEST(WindowRules, ReapplyingTouchesOnlyTheNamedApplications) {
    core::Rule float_a = rule_for_bundle("com.example.a");
    float_a.floating = true;
    core::Rule float_b = rule_for_bundle("com.example.b");
    float_b.floating = true;
    RuleScene f({float_a, float_b});
    Entity app_a = f.model.application(201, "com.example.a");
    Entity app_b = f.model.application(202, "com.example.b");
    Entity a = f.window(1, frame_of(0, 25, 400, 900), app_a).first;
    Entity b = f.window(2, frame_of(0, 25, 400, 900), app_b).first;
    for (Entity e : {a, b}) {
        f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(e);
        f.world().insert(e, model::RulesApplied{});
    }
    f.world().insert_resource(model::ApplyRules{{"com.example.a"}});
    f.frame();
    EXPECT_TRUE(f.world().has<Unmanaged>(a));
    EXPECT_FALSE(f.world().has<Unmanaged>(b));
    EXPECT_FALSE(f.world().has_resource<model::ApplyRules>()) << "consumed";
}

TEST(WindowRules, ATiledRuleBringsBackOnlyARuleFloatedWindow) {
    core::Rule tile = rule_for_bundle();
    RuleScene f({tile});
    Entity floated = f.placed(1);
    Entity minimized = f.placed(2);
    f.world().get_mut<model::LayoutStrip>(f.strip)->remove_window(floated);
    f.world().insert(floated, Unmanaged{Unmanaged::Floating});
    // Its reason is Minimized, not Floating: clearing it would make the model treat a window that
    // is away as a tiled one on show.
    f.world().insert(minimized, Unmanaged{Unmanaged::Minimized});
    f.world().insert_resource(model::ApplyRules{{"com.example.app"}});
    f.frame();
    EXPECT_FALSE(f.world().has<Unmanaged>(floated));
    EXPECT_TRUE(f.world().get<model::LayoutStrip>(f.strip)->contains(floated));
    EXPECT_EQ(f.world().get<Unmanaged>(minimized)->reason, Unmanaged::Minimized);
}

TEST(WindowRules, PausedOrStartingKeepsTheRequestForLater) {
    core::Rule rule = rule_for_bundle();
    rule.floating = true;
    RuleScene f({rule});
    // Its rules are already applied, so only the kept request can float it in the last frame.
    Entity window = f.placed(1);
    f.world().insert_resource(model::ApplyRules{{"com.example.app"}});
    f.world().insert_resource(model::Initializing{});
    f.frame();
    // Start-up ends before the pause begins, so each of the two has to hold the request back by
    // itself.
    f.world().remove_resource<model::Initializing>();
    f.service().paused = true;
    f.frame();
    EXPECT_TRUE(f.world().has_resource<model::ApplyRules>());
    EXPECT_FALSE(f.world().has<Unmanaged>(window));
    f.service().paused = false;
    f.frame();
    EXPECT_TRUE(f.world().has<Unmanaged>(window));
}

}  // namespace
}  // namespace korvix_engine::intake
