// The horizontal layout chain on hand-built models: strip geometry, screen
// positions with parking and the choice between a move at once and an
// animation, and the chain settling instead of waking itself every frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/layout_chain_fixture.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {
namespace {

using testing::LayoutChain;

// a | stack(b, c) | tabs(d, e), every window starting at the usable top-left.
struct MixedStrip {
    LayoutChain chain;
    layout::Entity a = chain.window(0, 24, 800, 500);
    layout::Entity b = chain.window(0, 24, 600, 300);
    layout::Entity c = chain.window(0, 24, 600, 400);
    layout::Entity d = chain.window(0, 24, 500, 500);
    layout::Entity e = chain.window(0, 24, 500, 500);
    layout::Entity strip = chain.strip({layout::StripColumn::single(a),
                                layout::StripColumn::stack({layout::StackEntry::single(b), layout::StackEntry::single(c)}),
                                layout::StripColumn::tabs({d, e})});
};

TEST(LayoutStripChanged, ColumnsSideBySideStacksSplitAndTabsShareOneFrame) {
    MixedStrip m;
    m.chain.frame();
    struct Expected {
        layout::Entity window;
        layout::Point layout_position;
        layout::Size bounds;
    };
    const Expected expected[] = {
        {m.a, {0, 0}, {800, 1000}},     {m.b, {800, 0}, {600, 300}},     {m.c, {800, 300}, {600, 700}},
        {m.d, {1400, 0}, {500, 1000}},  {m.e, {1400, 0}, {500, 1000}},
    };
    for (const Expected& x : expected) {
        EXPECT_EQ(m.chain.layout_position(x.window), x.layout_position) << x.window.to_string();
        EXPECT_EQ(m.chain.bounds(x.window), x.bounds) << x.window.to_string();
    }
    // Screen places: the strip's origin plus the strip-relative place; a already sits there.
    EXPECT_FALSE(m.chain.reposition_target(m.a));
    EXPECT_EQ(m.chain.reposition_target(m.b), (layout::Point{800, 24}));
    EXPECT_EQ(m.chain.reposition_target(m.c), (layout::Point{800, 324}));
    EXPECT_EQ(m.chain.reposition_target(m.e), (layout::Point{1400, 24}));
}

TEST(LayoutStripChanged, TheChainSettlesAndAnUnchangedModelIsNotWritten) {
    MixedStrip m;
    m.chain.frame();
    ASSERT_GT(m.chain.changes->total(), 0u);
    // The windows' own moves and resizes mark the strip again once; recomputing it
    // writes nothing, so the next frames are quiet.
    for (int i = 0; i < 3; ++i) {
        m.chain.frame();
        EXPECT_EQ(m.chain.changes->total(), 0u) << "frame " << i;
    }
}

TEST(LayoutStripChanged, AResizedWindowReflowsItsStripInTheSameFrame) {
    MixedStrip m;
    m.chain.frame();
    m.chain.frame();
    m.chain.world().get_mut<model::Bounds>(m.a)->width = 500;
    m.chain.frame();
    EXPECT_EQ(m.chain.layout_position(m.b), (layout::Point{500, 0}));
    EXPECT_EQ(m.chain.layout_position(m.d), (layout::Point{1100, 0}));
    EXPECT_EQ(m.chain.reposition_target(m.d), (layout::Point{1100, 24}));
}

TEST(LayoutStripChanged, VerticalAndFixedStripsAreLeftToTheirOwnLayouts) {
    for (bool vertical : {true, false}) {
        LayoutChain chain;
        layout::Entity w = chain.window(0, 24, 700, 300);
        layout::Entity strip = chain.strip({layout::StripColumn::single(w)});
        if (vertical) {
            chain.world().insert(strip, model::VerticalStrip{});
        } else {
            chain.world().insert(strip, model::FixedProjection{});
        }
        chain.frame();
        EXPECT_EQ(chain.bounds(w), (layout::Size{700, 300})) << vertical;
        EXPECT_FALSE(chain.reposition_target(w)) << vertical;
    }
}

TEST(LayoutStripChanged, TabbedStackWindowsLeaveRoomForTheTabBar) {
    LayoutChain chain;
    layout::Entity b = chain.window(0, 24, 600, 300);
    layout::Entity c = chain.window(0, 24, 600, 400);
    layout::Entity strip = chain.strip({layout::StripColumn::stack({layout::StackEntry::single(b), layout::StackEntry::single(c)})});
    ASSERT_EQ(chain.world().get_mut<model::LayoutStrip>(strip)->toggle_tabbed_stack(b), true);
    chain.frame();
    for (layout::Entity w : {b, c}) {
        EXPECT_EQ(chain.layout_position(w), (layout::Point{0, 28}));
        EXPECT_EQ(chain.bounds(w), (layout::Size{600, 972}));
    }
}

TEST(LayoutStripChanged, AStripWithoutADisplayIsSkipped) {
    LayoutChain chain;
    layout::Entity w = chain.window(0, 24, 700, 300);
    layout::Entity strip = chain.model.strip(std::nullopt, 7, 0, {layout::StripColumn::single(w)});
    (void)strip;
    chain.frame();
    EXPECT_EQ(chain.bounds(w), (layout::Size{700, 300}));
}

// ---- Screen positions ----------------------------------------------------------

// Two settled columns, a (800) and b (600).
struct ScrolledStrip : testing::TwoColumns {
    layout::Entity a = first;
    layout::Entity b = second;

    explicit ScrolledStrip(config::MainOptions options = {}) : TwoColumns(800, 600, std::move(options)) {}
    void scroll_to(layout::Point origin) {
        chain.world().get_mut<model::Position>(strip).set_if_neq(model::Position{origin.x, origin.y});
        chain.frame();
    }
    // Where the window goes: its pending move, else where it was put at once.
    layout::Point target(layout::Entity w) { return chain.reposition_target(w).value_or(chain.position(w)); }
};

TEST(PositionLayoutWindows, WindowsOffTheDisplayAreParkedAsSliversAtItsEdge) {
    struct Case {
        std::int32_t strip_x;
        layout::Point a;
        layout::Point b;
    };
    const Case cases[] = {
        {-2000, {-795, 24}, {-595, 24}},  // both wholly left: 5 points show at the left edge
        {1600, {1507, 24}, {1507, 24}},   // both wholly right
        {-300, {-300, 24}, {500, 24}},    // a partly visible stays where it is
    };
    for (const Case& c : cases) {
        ScrolledStrip s;
        s.scroll_to({c.strip_x, 24});
        EXPECT_EQ(s.target(s.a), c.a) << c.strip_x;
        EXPECT_EQ(s.target(s.b), c.b) << c.strip_x;
    }
}

TEST(PositionLayoutWindows, AColumnThatWouldShowOnTheDisplayBesideWaitsAtTheBottomEdgeInstead) {
    ScrolledStrip s;
    s.chain.model.display(2, layout::Rect{{1512, 0}, {3432, 900}}, false, 24);
    s.scroll_to({1600, 24});
    EXPECT_EQ(s.target(s.a), (layout::Point{1507, 1014}));
    EXPECT_EQ(s.target(s.b), (layout::Point{1507, 1014}));
    // Back in view, it stands level with the strip again.
    s.scroll_to({0, 24});
    EXPECT_EQ(s.target(s.a), (layout::Point{0, 24}));
}

TEST(PositionLayoutWindows, SliverHeightLowersParkedSingleWindowsOfAStillStrip) {
    struct Case {
        std::optional<double> sliver_height;
        bool scrolling;
        std::int32_t top;
    };
    const Case cases[] = {
        {std::nullopt, false, 24},
        {0.5, false, 24 + 250},
        {0.05, false, 24 + 450},  // treated as 0.1
        {0.5, true, 24},          // a strip being swiped keeps its windows level
    };
    for (const Case& c : cases) {
        config::MainOptions options;
        options.sliver_height = c.sliver_height;
        ScrolledStrip s(options);
        if (c.scrolling) s.chain.world().insert(s.strip, model::Scrolling{});
        s.scroll_to({-2000, 24});
        EXPECT_EQ(s.target(s.a).y, c.top) << c.sliver_height.value_or(-1) << " " << c.scrolling;
    }
}

TEST(PositionLayoutWindows, ScrollingOrSnappedStripsMoveTheirWindowsAtOnce) {
    enum class Mode { Still, Scrolling, Snapped };
    for (Mode mode : {Mode::Still, Mode::Scrolling, Mode::Snapped}) {
        ScrolledStrip s;
        s.chain.world().insert(s.a, model::RepositionMarker{1, 1});  // an older animation
        if (mode == Mode::Scrolling) s.chain.world().insert(s.strip, model::Scrolling{});
        if (mode == Mode::Snapped) s.chain.world().spawn(model::SnapStripMarker{s.strip});
        s.scroll_to({-300, 24});
        if (mode == Mode::Still) {
            EXPECT_EQ(s.chain.reposition_target(s.a), (layout::Point{-300, 24}));
            EXPECT_EQ(s.chain.position(s.a), (layout::Point{0, 24}));
        } else {
            EXPECT_FALSE(s.chain.reposition_target(s.a)) << int(mode);
            EXPECT_EQ(s.chain.position(s.a), (layout::Point{-300, 24})) << int(mode);
        }
    }
}

TEST(PositionLayoutWindows, AWindowAlreadyAtItsNewPlaceStopsGlidingTowardAnOlderOne) {
    // Mid-glide toward where an earlier scroll put it, the window stands just
    // where the next scroll places it.
    ScrolledStrip s;
    s.chain.world().insert(s.a, model::RepositionMarker{-300, 24});
    s.chain.world().get_mut<model::Position>(s.a).set_if_neq(model::Position{-100, 24});
    s.scroll_to({-100, 24});
    EXPECT_FALSE(s.chain.reposition_target(s.a)) << "it would go on to the older place";
    EXPECT_EQ(s.chain.position(s.a), (layout::Point{-100, 24}));
}

TEST(PositionLayoutWindows, AJumpBetweenRowsIsAnimatedOnlyWhenConfigured) {
    for (bool animations : {false, true}) {
        config::MainOptions options;
        options.virtual_workspace_animations = animations;
        ScrolledStrip s(options);
        s.scroll_to({0, 24 + 900});  // more than 8/10 of the usable height
        EXPECT_EQ(s.chain.reposition_target(s.a).has_value(), animations);
        EXPECT_EQ(s.target(s.a), (layout::Point{0, 924}));
    }
}

TEST(PositionLayoutWindows, ATopBelowTheDisplayStaysTenPointsAboveItsBottom) {
    ScrolledStrip s;
    s.scroll_to({0, 2000});
    EXPECT_EQ(s.target(s.a), (layout::Point{0, 1014}));
}

// Eight 400-point columns on the 1,512-point display, settled, the strip being
// swiped: each frame sets its offset as the scroll physics would.
struct SwipedStrip {
    LayoutChain chain;
    std::vector<layout::Entity> windows;
    layout::Entity strip;

    explicit SwipedStrip(config::MainOptions options = {}) : chain(std::move(options)) {
        std::vector<layout::StripColumn> columns;
        for (int i = 0; i < 8; ++i) {
            windows.push_back(chain.window(i * 400, 24, 400, 1000));
            columns.push_back(layout::StripColumn::single(windows.back()));
        }
        strip = chain.strip(std::move(columns));
        chain.frame();
        chain.frame();
        chain.world().insert(strip, model::Scrolling{});
    }
    void scroll_to(std::int32_t x) {
        chain.world().get_mut<model::Position>(strip).set_if_neq(model::Position{x, 24});
        chain.frame();
    }
    // Where window i is going: its pending move, else where it is.
    layout::Point target_of(int i) {
        return chain.reposition_target(windows[i]).value_or(chain.position(windows[i]));
    }
    // Where every window belongs at the strip's offset: each placed as if alone.
    layout::Point expected(layout::Entity w) {
        layout::WindowPlacementInput in;
        in.layout_position = chain.layout_position(w);
        in.bounds = chain.bounds(w);
        in.strip_position = chain.position(strip);
        in.usable = {{0, 24}, {1512, 1024}};
        in.strip_scrolling = chain.has<model::Scrolling>(strip);
        return layout::place_window(in, {})->position;
    }
};

TEST(PositionLayoutWindows, AScrollMovesOnlyTheWindowsWhosePlaceChangedAndEveryWindowEndsInPlace) {
    SwipedStrip s;
    // Small steps, a swing across the whole display each way, and a step at rest.
    for (std::int32_t x : {-10, -350, -1200, -1210, -2900, 1400, 1480, -3000, -3000}) {
        std::vector<layout::Entity> should_move;
        const layout::Point strip_before = s.chain.position(s.strip);
        s.chain.world().get_mut<model::Position>(s.strip).set_if_neq(model::Position{x, 24});
        for (layout::Entity w : s.windows)
            if (s.expected(w) != s.chain.position(w)) should_move.push_back(w);
        s.chain.world().get_mut<model::Position>(s.strip).set_if_neq(model::Position{strip_before.x, 24});
        s.scroll_to(x);

        std::vector<layout::Entity> moved;
        for (layout::Entity e : s.chain.changes->positions)
            if (e != s.strip) moved.push_back(e);
        std::sort(moved.begin(), moved.end());
        std::sort(should_move.begin(), should_move.end());
        EXPECT_EQ(moved, should_move) << "strip at " << x;
        for (layout::Entity w : s.windows) {
            EXPECT_EQ(s.chain.position(w), s.expected(w)) << "strip at " << x << ", " << w.to_string();
            EXPECT_FALSE(s.chain.reposition_target(w)) << "a swiped strip moves its windows at once";
        }
    }
}

TEST(PositionLayoutWindows, WhatElseAParkedWindowDependsOnPlacesEveryWindowAgain) {
    // With sliver_height 0.5 the windows parked while swiping drop once the
    // swipe is over and the strip moves again, though they stay parked.
    config::MainOptions options;
    options.sliver_height = 0.5;
    SwipedStrip s(options);
    s.scroll_to(-2000);
    ASSERT_EQ(s.chain.position(s.windows[0]), (layout::Point{-395, 24}));
    s.chain.world().remove<model::Scrolling>(s.strip);
    s.scroll_to(-2010);
    for (int i : {0, 1, 2, 3, 4}) EXPECT_EQ(s.target_of(i), (layout::Point{5 - 400, 24 + 250})) << i;
}

TEST(PositionLayoutWindows, AParkedWindowStillGlidingIsPutInPlaceByASwipe) {
    SwipedStrip s;
    s.scroll_to(-2000);
    const layout::Entity w = s.windows[0];
    s.chain.world().get_mut<model::Position>(w).set_if_neq(model::Position{-300, 24});
    s.chain.world().insert(w, model::RepositionMarker{-395, 24});
    s.chain.frame();
    s.scroll_to(-2010);
    EXPECT_EQ(s.chain.position(w), (layout::Point{-395, 24}));
    EXPECT_FALSE(s.chain.reposition_target(w));
}

TEST(PositionLayoutWindows, AWindowInNoStripIsNotMoved) {
    LayoutChain chain;
    layout::Entity loose = chain.window(10, 50, 300, 300);
    chain.frame();
    chain.world().get_mut<model::LayoutPosition>(loose).set_if_neq(model::LayoutPosition{500, 500});
    chain.frame();
    EXPECT_EQ(chain.position(loose), (layout::Point{10, 50}));
    EXPECT_FALSE(chain.reposition_target(loose));
}

}  // namespace
}  // namespace korvix_engine::arrange
