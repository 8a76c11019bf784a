// The small observers beside the window and display entities: focus reports
// put back, dimming, raising, focusing, and a display's notch, Dock and menu bar.

#include <gtest/gtest.h>

#include "engine/ecs/tests/observer_fixture.h"

namespace korvix_engine::testing {
namespace {

using model::DockPosition;
using Edge = model::DockPosition::Edge;

// ---- Observers -------------------------------------------------------------------------

TEST(StrayFocus, AFocusReportForAWindowNotYetKnownIsPutBackWhenItAppears) {
    ObserverFixture f;
    // Two reports are waiting, for ids 77 and 78. Only the one whose id matches the new window may
    // be used up; the other has to keep waiting.
    const Entity holder = f.world().spawn(model::StrayFocusEvent{77}, model::Timeout(2s));
    const Entity other = f.world().spawn(model::StrayFocusEvent{78}, model::Timeout(2s));
    f.window(77, frame_of(0, 0, 100, 100));
    EXPECT_FALSE(f.world().is_alive(holder));
    EXPECT_TRUE(f.world().is_alive(other));
    // Comparing the whole queue also shows that the report is put back exactly once.
    EXPECT_EQ(f.queued_events(), std::vector<platform::Event>{ev::WindowFocused{77}});
}

TEST(DimUnfocused, OnlyATiledWindowOfTheActiveStripIsDimmedAndNotWhilePaused) {
    // The two opacities differ so that the recorded dim call tells which appearance was consulted.
    ObserverFixture f("[decorations.inactive.dim]\nopacity = 0.3\nopacity_night = 0.6\n");
    auto [tiled, ft] = f.tiled(1, frame_of(0, 0, 800, 1080));
    auto [floating, ff] = f.window(2, frame_of(900, 0, 400, 300));
    f.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});
    // A second strip on the same display: window 3 is tiled like window 1, but not in the active
    // strip.
    const Entity row = f.model.strip(f.display, 7, 1, {});
    auto [hidden, fh] = f.tiled(3, frame_of(0, 0, 800, 1080), row);
    for (Entity w : {tiled, floating, hidden}) {
        // Focus is given and taken away again, because losing the marker is what sets off the
        // dimming. Of the three windows only the tiled one may leave a call.
        f.world().insert(w, model::FocusedMarker{});
        f.world().remove<model::FocusedMarker>(w);
    }
    ASSERT_EQ(f.window_manager->dims.size(), 1u);
    EXPECT_EQ(f.window_manager->dims[0], (std::pair{std::vector<macos::WindowId>{1}, 0.3f}));

    // Only the flag changes here, and that alone adds no dim call; the next loss of focus picks up
    // the night value.
    f.world().resource_mut<model::DarkMode>()->dark = true;
    f.world().insert(tiled, model::FocusedMarker{});
    f.world().remove<model::FocusedMarker>(tiled);
    EXPECT_EQ(f.window_manager->dims.back().second, 0.6f) << "the night opacity in the dark appearance";

    f.pause();
    f.world().insert(tiled, model::FocusedMarker{});
    f.world().remove<model::FocusedMarker>(tiled);
    // One call by day and one by night; the round while paused added none.
    EXPECT_EQ(f.window_manager->dims.size(), 2u);
}

TEST(RaiseWindow, NeighboursShowingMoreThanFiftyPointsAreRaisedFirst) {
    ObserverFixture f;
    auto [target, ft] = f.tiled(1, frame_of(500, 0, 800, 1080));
    // The limit is exclusive. At the left edge -750 + 800 leaves 50 points, which is not enough;
    // at the right edge 1920 - 1869 leaves 51, which is.
    auto [fifty, f50] = f.tiled(2, frame_of(-750, 0, 800, 1080));      // 50 points on the display
    auto [fifty_one, f51] = f.tiled(3, frame_of(1869, 0, 800, 1080));  // 51 points on the display
    auto [off, foff] = f.tiled(4, frame_of(3000, 0, 800, 1080));

    // With false the neighbours are left alone, even the one that shows enough of itself.
    f.world().trigger(model::RaiseFloatingWindows{target, false});
    EXPECT_EQ(ft->calls, std::vector<std::string>{"raise"});
    EXPECT_TRUE(f51->calls.empty());

    ft->calls.clear();
    f.world().trigger(model::RaiseFloatingWindows{target, true});
    EXPECT_TRUE(f50->calls.empty());
    EXPECT_EQ(f51->calls, std::vector<std::string>{"raise"});
    EXPECT_TRUE(foff->calls.empty());
    EXPECT_EQ(ft->calls, std::vector<std::string>{"raise"});

    f.pause();
    f.world().trigger(model::RaiseFloatingWindows{target, true});
    EXPECT_EQ(ft->calls.size(), 1u) << "paused: nothing is raised";
}

TEST(FocusWindow, RaisesUnlessAskedNotToAndEndsOtherFocusChecks) {
    ObserverFixture f;
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 800, 1080));
    auto [b, fb] = f.tiled(2, frame_of(800, 0, 800, 1080));
    // Window b has a focus check under way. A request for another window must take away both the
    // check and its timeout.
    f.world().insert(b, model::VerifyFocus{}, model::Timeout(1s));

    f.world().trigger(model::FocusRequest{a, true});
    f.frame();
    EXPECT_EQ(fa->calls, std::vector<std::string>{"focus_with_raise"});
    EXPECT_FALSE(f.world().has<model::VerifyFocus>(b));
    EXPECT_FALSE(f.world().has<model::Timeout>(b));

    // Another window now holds the focus, the one situation here in which the wish not to raise is
    // followed.
    f.world().insert(b, model::FocusedMarker{});
    f.world().trigger(model::FocusRequest{a, false});
    EXPECT_EQ(fa->calls.back(), "focus_without_raise");

    f.world().remove<model::FocusedMarker>(b);
    // The same request as before, but nobody holds the marker, so the window is raised in spite of
    // the false.
    f.world().trigger(model::FocusRequest{a, false});
    EXPECT_EQ(fa->calls.back(), "focus_with_raise") << "no focused window to hand over from";

    f.pause();
    f.world().trigger(model::FocusRequest{a, true});
    // Three requests before the pause made three calls; the fourth made none.
    EXPECT_EQ(fa->calls.size(), 3u);
}

TEST(DisplayInsets, ARefreshReadsTheTargetedDisplayAndKeepsAnUnchangedDock) {
    ObserverFixture f("[options]\nmenubar_height = 30\n");
    const Entity other = f.model.display(2, frame_of(1920, 0, 1920, 1080));
    // The second rectangle starts 64 points in from the left, which is expected back as a Dock of
    // 64 on the left edge.
    const std::vector<macos::ScreenInfo> screens = {{1, {{0, 0}, {1920, 1080}}, {{64, 0}, {1856, 1080}}, 12, 1}};
    ecs::App& app = f.app;
    app.add_systems(
        ecs::Phase::Update,
        ecs::system("refresh", [&](ecs::Query<Entity, ecs::Mut<model::Display>, ecs::Maybe<DockPosition>> displays,
                                   ecs::Res<config::Config> config, ecs::Commands commands) {
            // The refresh needs query items and commands, so it runs inside a system. Its lambda
            // holds `f` and `screens` by reference; both must live until the frame below has run.
            for (auto [entity, display, dock] : displays)
                if (entity == f.display) window_state::apply_screen_insets(entity, display, dock, screens, &*config, commands);
        }));
    f.frame();
    const model::Display& display = *f.world().get<model::Display>(f.display);
    EXPECT_EQ(display.notch_height, 12u);
    EXPECT_EQ(display.menubar_height_override, 30u);
    EXPECT_EQ(*f.world().get<DockPosition>(f.display), (DockPosition{Edge::Left, 64}));
    // The system passed over the second display, so it must not have been given a Dock.
    EXPECT_FALSE(f.world().has<DockPosition>(other));
}

}  // namespace
}  // namespace korvix_engine::testing
