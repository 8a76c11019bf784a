#include "engine/ecs/window_state/native_tabs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/ecs/tests/placement_fixture.h"
#include "engine/ecs/workspaces/workspace_markers.h"

namespace korvix_engine::window_state {
namespace {

using namespace testing;
using layout::ColumnKind;
using layout::StripColumn;
using model::Entity;

// ---- Pure decisions -----------------------------------------------------------------

TEST(NativeTabDecisions, VisibilityAndNearness) {
    const std::vector<macos::WindowId> on_screen = {1, 2};
    EXPECT_TRUE(contains_in_both({}, on_screen, 1)) << "an empty application list does not hide anything";
    EXPECT_TRUE(contains_in_both(std::vector<macos::WindowId>{1}, on_screen, 1));
    EXPECT_FALSE(contains_in_both(std::vector<macos::WindowId>{2}, on_screen, 1));
    EXPECT_FALSE(contains_in_both({}, on_screen, 3));

    EXPECT_TRUE(near(layout::Point{10, 10}, layout::Point{11, 9}));
    EXPECT_FALSE(near(layout::Point{10, 10}, layout::Point{12, 10}));
    EXPECT_FALSE(near(layout::Size{500, 400}, layout::Size{500, 402}));
    EXPECT_TRUE(near(layout::Point{INT32_MIN, 0}, layout::Point{INT32_MIN + 1, 0}));
}

TEST(NativeTabDecisions, TabLeader) {
    const layout::Rect area{{0, 25}, {1600, 1000}};
    const Entity a{1, 0}, b{2, 0};
    const layout::Size size{600, 800};
    struct Case {
        const char* what;
        std::vector<TabCandidate> candidates;
        std::optional<Entity> leader;
    };
    const std::vector<Case> cases = {
        {"hidden at the same place", {{a, {100, 100}, size, false}}, a},
        {"hidden one point off", {{a, {101, 99}, size, false}}, a},
        {"shown at the same place", {{a, {100, 100}, size, true}}, std::nullopt},
        {"hidden, 30 points away, inside the display", {{a, {130, 100}, size, false}}, std::nullopt},
        {"hidden, sticking out of the display", {{a, {1200, 100}, size, false}}, a},
        {"shown, sticking out of the display", {{a, {1200, 100}, size, true}}, std::nullopt},
        {"the nearest outside one decides",
         {{b, {-1400, 100}, size, false}, {a, {1200, 100}, size, true}},
         std::nullopt},
        {"the nearest outside one decides, hidden",
         {{a, {-700, 100}, size, false}, {b, {1200, 100}, size, true}},
         a},
        {"a near hidden one comes before any outside one",
         {{b, {1200, 100}, size, false}, {a, {100, 100}, size, false}},
         a},
    };
    for (const auto& c : cases) EXPECT_EQ(tab_leader({100, 100}, c.candidates, area), c.leader) << c.what;
}

TEST(NativeTabDecisions, StrayTabFolds) {
    const Entity app{9, 0}, other_app{8, 0};
    const Entity hidden{1, 0}, shown{2, 0};
    const layout::Size size{600, 800};
    struct Case {
        const char* what;
        std::vector<HeadRecord> heads;
        std::vector<std::pair<Entity, Entity>> folds;
    };
    const std::vector<Case> cases = {
        {"same frame", {{hidden, {100, 100}, size, false, app, true}, {shown, {100, 100}, size, true, app, true}},
         {{hidden, shown}}},
        {"one point off", {{hidden, {101, 100}, size, false, app, true}, {shown, {100, 101}, size, true, app, true}},
         {{hidden, shown}}},
        {"two points off", {{hidden, {102, 100}, size, false, app, true}, {shown, {100, 100}, size, true, app, true}},
         {}},
        {"another size", {{hidden, {100, 100}, {600, 700}, false, app, true}, {shown, {100, 100}, size, true, app, true}},
         {}},
        {"another application",
         {{hidden, {100, 100}, size, false, other_app, true}, {shown, {100, 100}, size, true, app, true}},
         {}},
        {"not alone in its column",
         {{hidden, {100, 100}, size, false, app, false}, {shown, {100, 100}, size, true, app, true}},
         {}},
        {"both shown", {{hidden, {100, 100}, size, true, app, true}, {shown, {100, 100}, size, true, app, true}}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(stray_tab_folds(c.heads), c.folds) << c.what;
}

TEST(NativeTabDecisions, ApplicationsThatMayFold) {
    const Entity app{9, 0}, other_app{8, 0};
    const Entity a{1, 0}, b{2, 0}, c{3, 0};
    const layout::Size size{600, 800};
    struct Case {
        const char* what;
        std::vector<HeadRecord> heads;
        std::vector<Entity> applications;
    };
    const std::vector<Case> cases = {
        // The lone head counts whatever it shows as: the list may yet hide it.
        {"lone head under a shown one", {{a, {100, 100}, size, true, app, true}, {b, {100, 100}, size, true, app, false}},
         {app}},
        {"nothing shown", {{a, {100, 100}, size, false, app, true}, {b, {100, 100}, size, false, app, true}}, {}},
        {"no lone head", {{a, {100, 100}, size, true, app, false}, {b, {100, 100}, size, true, app, false}}, {}},
        {"apart", {{a, {100, 100}, size, false, app, true}, {b, {700, 100}, size, true, app, true}}, {}},
        {"other application", {{a, {100, 100}, size, false, app, true}, {b, {100, 100}, size, true, other_app, true}},
         {}},
        {"both applications",
         {{a, {100, 100}, size, false, app, true}, {b, {100, 100}, size, true, app, true},
          {c, {100, 100}, size, true, other_app, true}, {Entity{4, 0}, {101, 100}, size, true, other_app, true}},
         {other_app, app}},
    };
    for (const auto& scene : cases) EXPECT_EQ(applications_that_may_fold(scene.heads), scene.applications) << scene.what;
}

// The shape an application's list is remembered by: what can change a fold
// changes it, what every head does alike does not.
TEST(NativeTabDecisions, FoldShape) {
    const Entity app{9, 0};
    const Entity a{1, 0}, b{2, 0}, c{3, 0};
    const layout::Size size{600, 800};
    const std::vector<HeadRecord> before = {
        {a, {100, 100}, size, true, app, true}, {b, {100, 100}, size, false, app, true}, {c, {900, 100}, size, true, app, true}};
    const std::vector<HeadShape> shape = fold_shape(before);
    ASSERT_EQ(shape.size(), 3u);
    EXPECT_EQ(shape[0].under, (std::vector<std::size_t>{1}));
    EXPECT_EQ(shape[1].under, (std::vector<std::size_t>{0}));
    EXPECT_TRUE(shape[2].under.empty());

    struct Case {
        const char* what;
        std::vector<HeadRecord> after;
        bool same;
    };
    const std::vector<Case> cases = {
        {"the strip scrolled",
         {{a, {-400, 100}, size, true, app, true}, {b, {-400, 100}, size, false, app, true},
          {c, {400, 100}, size, true, app, true}},
         true},
        {"every head took one size",
         {{a, {100, 100}, {112, 1056}, true, app, true}, {b, {100, 100}, {112, 1056}, false, app, true},
          {c, {900, 100}, {112, 1056}, true, app, true}},
         true},
        {"one point off stays near",
         {{a, {100, 100}, size, true, app, true}, {b, {101, 100}, size, false, app, true},
          {c, {900, 100}, size, true, app, true}},
         true},
        {"a head moved away",
         {{a, {100, 100}, size, true, app, true}, {b, {300, 100}, size, false, app, true},
          {c, {900, 100}, size, true, app, true}},
         false},
        {"a head moved under another",
         {{a, {100, 100}, size, true, app, true}, {b, {100, 100}, size, false, app, true},
          {c, {100, 100}, size, true, app, true}},
         false},
        {"one head resized",
         {{a, {100, 100}, size, true, app, true}, {b, {100, 100}, {600, 700}, false, app, true},
          {c, {900, 100}, size, true, app, true}},
         false},
        {"a head left the screen",
         {{a, {100, 100}, size, false, app, true}, {b, {100, 100}, size, false, app, true},
          {c, {900, 100}, size, true, app, true}},
         false},
        {"a head joined a stack",
         {{a, {100, 100}, size, true, app, true}, {b, {100, 100}, size, false, app, false},
          {c, {900, 100}, size, true, app, true}},
         false},
        {"another window in its place",
         {{a, {100, 100}, size, true, app, true}, {Entity{4, 0}, {100, 100}, size, false, app, true},
          {c, {900, 100}, size, true, app, true}},
         false},
    };
    for (const auto& scene : cases) EXPECT_EQ(fold_shape(scene.after) == shape, scene.same) << scene.what;
}

// ---- adopt_tabbed_windows ------------------------------------------------------------------

// An older window of the application in the strip, then a new one at `frame`.
struct TabScene : PlacementFixture {
    Entity old;
    std::shared_ptr<WindowFacts> old_facts;
    explicit TabScene(const std::string& toml = "[options]\n") : PlacementFixture(toml) {
        std::tie(old, old_facts) = window(1, frame_of(100, 100, 600, 800));
        world().get_mut<model::LayoutStrip>(strip)->append_window(old);
        frame();
        requeued.clear();
        focus_requests.clear();
    }
    Entity open(macos::WindowId id, layout::Rect frame_rect, std::optional<Entity> app_entity = {}) {
        Entity fresh = window(id, frame_rect, app_entity).first;
        frame();
        return fresh;
    }
};

TEST(AdoptTabbedWindows, ANewTabJoinsTheHiddenWindowAtItsPlaceAndTakesTheFocus) {
    TabScene f;
    f.window_manager->on_screen = std::vector<macos::WindowId>{2};  // the old front tab went off screen
    Entity tab = f.open(2, frame_of(100, 100, 600, 800));
    const auto& columns = f.world().get<model::LayoutStrip>(f.strip)->columns();
    ASSERT_EQ(columns.size(), 1u);
    ASSERT_EQ(columns[0].kind(), ColumnKind::Tabs);
    EXPECT_EQ(columns[0].tab_windows(), (std::vector<Entity>{tab, f.old})) << "the new tab in front";
    ASSERT_EQ(f.focus_requests.size(), 1u);
    EXPECT_EQ(f.focus_requests[0].window, tab);
    EXPECT_FALSE(f.focus_requests[0].raise);
    EXPECT_TRUE(f.requeued.empty()) << "placement leaves a tab to its group";
}

// The window stands parked past the display's edge, which holds it short: a
// tab opens with the frame the display left of it, and joins its column at
// the column's width, in front, whether or not the window had the focus.
TEST(AdoptTabbedWindows, ATabOfAWindowTheDisplayHoldsShortJoinsItsColumnAtTheColumnsWidth) {
    TabScene f;
    f.old_facts->frame = frame_of(100, 100, 112, 800);  // what the display's edge left of it
    f.window_manager->on_screen = std::vector<macos::WindowId>{2};
    Entity tab = f.open(2, frame_of(100, 100, 112, 800));
    const auto& columns = f.world().get<model::LayoutStrip>(f.strip)->columns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].tab_windows(), (std::vector<Entity>{tab, f.old}));
    EXPECT_EQ(f.world().get<model::Bounds>(tab)->width, 600) << "the column's width";
    EXPECT_EQ(f.world().get<model::Bounds>(f.old)->width, 600);
}

// An application adds a tab to a window of a row not shown: the tab opens
// where that window waits and joins its column there, not a column of the
// row shown. Off the row shown, only a window at the tab's very place leads.
TEST(AdoptTabbedWindows, ATabOfAWindowInARowNotShownJoinsItsColumnThere) {
    struct Case {
        const char* what;
        layout::Rect tab_frame;
        bool joins;
    };
    const std::vector<Case> cases = {
        {"at the window's place", frame_of(1590, 1095, 600, 800), true},
        {"30 points away, past the display's edge", frame_of(1560, 1095, 600, 800), false},
    };
    for (const auto& c : cases) {
        TabScene f;
        const Entity hidden_row = f.model.strip(f.display, 7, 1, {});
        auto [waiting, facts] = f.window(3, frame_of(1590, 1095, 600, 800));
        f.world().get_mut<model::LayoutStrip>(hidden_row)->append_window(waiting);
        f.frame();
        f.window_manager->on_screen = std::vector<macos::WindowId>{1, 4};
        Entity tab = f.open(4, c.tab_frame);
        const auto& columns = f.world().get<model::LayoutStrip>(hidden_row)->columns();
        ASSERT_EQ(columns.size(), 1u) << c.what;
        if (c.joins) {
            ASSERT_EQ(columns[0].kind(), ColumnKind::Tabs) << c.what;
            EXPECT_EQ(columns[0].tab_windows(), (std::vector<Entity>{tab, waiting})) << c.what;
            EXPECT_EQ(f.columns().size(), 1u) << c.what << ": the row shown keeps its one column";
        } else {
            EXPECT_EQ(columns[0].kind(), ColumnKind::Single) << c.what;
        }
    }
}

TEST(AdoptTabbedWindows, SeparateWindowsStayInColumnsOfTheirOwn) {
    struct Case {
        const char* what;
        std::optional<std::vector<macos::WindowId>> on_screen;
        layout::Rect frame;
        bool other_application;
    };
    const std::vector<Case> cases = {
        {"the old window is still on screen", std::vector<macos::WindowId>{1, 2}, frame_of(100, 100, 600, 800), false},
        {"30 points away", std::vector<macos::WindowId>{2}, frame_of(130, 100, 600, 800), false},
        {"another application", std::vector<macos::WindowId>{2}, frame_of(100, 100, 600, 800), true},
        {"the on-screen list cannot be read", std::nullopt, frame_of(100, 100, 600, 800), false},
    };
    for (const auto& c : cases) {
        TabScene f;
        f.window_manager->on_screen = c.on_screen;
        std::optional<Entity> app_entity;
        if (c.other_application) app_entity = f.model.application(200, "com.example.other");
        f.open(2, c.frame, app_entity);
        EXPECT_EQ(f.columns().size(), 2u) << c.what;
        EXPECT_TRUE(f.focus_requests.empty()) << c.what;
    }
}

// The on-screen list holds a record for every window on the desktop: a new
// window with no sibling of its size in the active strip (all of them at
// start-up, when the strips are still empty) is no tab and costs no reading.
TEST(AdoptTabbedWindows, TheOnScreenListIsReadOnlyForAWindowThatMayBeATab) {
    struct Case {
        const char* what;
        layout::Rect frame;
        bool other_application;
        int reads;
    };
    const std::vector<Case> cases = {
        {"another size", frame_of(100, 100, 500, 800), false, 0},
        {"another application", frame_of(100, 100, 600, 800), true, 0},
        {"a sibling of its size", frame_of(700, 100, 600, 800), false, 1},
    };
    for (const auto& c : cases) {
        TabScene f;
        f.window_manager->on_screen = std::vector<macos::WindowId>{1, 2};
        f.window_manager->on_screen_reads = 0;
        std::optional<Entity> app_entity;
        if (c.other_application) app_entity = f.model.application(200, "com.example.other");
        f.open(2, c.frame, app_entity);
        EXPECT_EQ(f.window_manager->on_screen_reads, c.reads) << c.what;
    }

    PlacementFixture empty("[options]\n");
    empty.window_manager->on_screen_reads = 0;
    for (macos::WindowId id : {1, 2, 3}) empty.window(id, frame_of(100, 100, 600, 800));
    empty.frame();
    EXPECT_EQ(empty.window_manager->on_screen_reads, 0) << "windows coming into an empty strip";
}

TEST(AdoptTabbedWindows, DisabledNativeTabsGiveEveryTabItsOwnColumn) {
    TabScene f("[options]\ndisable_native_tabs = true\n");
    f.window_manager->on_screen = std::vector<macos::WindowId>{2};
    f.open(2, frame_of(100, 100, 600, 800));
    EXPECT_EQ(f.columns().size(), 2u);
}

// ---- fold_stray_native_tabs -------------------------------------------------------------------

struct StrayScene : PlacementFixture {
    Entity shown, hidden;
    StrayScene(layout::Rect hidden_frame) {
        app.add_systems(ecs::Phase::Update, ecs::system("fold_stray_native_tabs", fold_stray_native_tabs));
        shown = window(1, frame_of(100, 100, 600, 800)).first;
        hidden = window(2, hidden_frame).first;
        world().get_mut<model::LayoutStrip>(strip)->append_window(shown);
        world().get_mut<model::LayoutStrip>(strip)->append_window(hidden);
        frame();  // taken in while the on-screen list cannot be read: nothing folds yet
        window_manager->on_screen = std::vector<macos::WindowId>{1};
    }
};

TEST(FoldStrayNativeTabs, AHiddenLoneColumnUnderAShownOneIsFolded) {
    StrayScene f(frame_of(101, 100, 600, 800));
    f.frame();
    const auto& columns = f.world().get<model::LayoutStrip>(f.strip)->columns();
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].kind(), ColumnKind::Tabs);
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(f.hidden)) << "the strip is laid out around the fold";

    StrayScene apart(frame_of(102, 100, 600, 800));
    apart.frame();
    EXPECT_EQ(apart.columns().size(), 2u);
}

// The on-screen list is read on the task pool a frame or two before the check
// runs: a window that came in since the last check may be missing from it while
// it shows, so it is not taken for a hidden tab until a later check still misses it.
TEST(FoldStrayNativeTabs, AWindowThatCameInSinceTheLastCheckIsNotTakenForAHiddenTab) {
    StrayScene f(frame_of(700, 100, 600, 800));
    f.frame();
    ASSERT_EQ(f.columns().size(), 2u);
    const Entity newcomer = f.window(3, frame_of(100, 100, 600, 800)).first;
    f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(newcomer);
    f.frame();
    EXPECT_EQ(f.columns().size(), 3u) << "the list may be older than the window";
    f.frame();
    EXPECT_EQ(f.columns().size(), 2u) << "still missing from a later list: a hidden tab";
}

// Only an application where a fold is possible is asked for its window list (a
// call per window on the desktop), and only when its heads stand otherwise than
// when it was last asked; the list tells a hidden tab from a shown window.
TEST(FoldStrayNativeTabs, OnlyApplicationsThatMayFoldAndChangedAreAskedForTheirWindows) {
    StrayScene f(frame_of(100, 100, 600, 800));
    const Entity elsewhere = f.model.application(200);
    f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(f.window(3, frame_of(900, 100, 600, 800), elsewhere).first);
    f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(f.window(4, frame_of(1600, 100, 600, 800), elsewhere).first);
    f.window_manager->on_screen = std::vector<macos::WindowId>{1, 3, 4};
    auto fake = [&](Entity application) {
        return static_cast<korvix_engine::testing::FakeApplication*>(
            f.world().get<model::Application>(application)->application.get());
    };
    fake(f.application)->listed_ids = {2};  // window 1 is a hidden tab in its window list
    f.frame();  // windows 3 and 4 are taken in, which reads their list once
    EXPECT_EQ(fake(f.application)->window_id_reads, 1);
    EXPECT_EQ(f.columns().size(), 4u) << "nothing is shown over the hidden window";
    fake(elsewhere)->window_id_reads = 0;

    fake(f.application)->listed_ids = {1, 2};
    f.frame();
    EXPECT_EQ(fake(f.application)->window_id_reads, 1) << "its heads look as they did";
    EXPECT_EQ(fake(elsewhere)->window_id_reads, 0) << "its windows are apart";
    EXPECT_EQ(f.columns().size(), 4u);

    for (Entity head : {f.shown, f.hidden}) f.world().get_mut<model::Position>(head)->x -= 400;
    f.world().get_mut<model::Position>(f.hidden)->x += 1;
    f.frame();
    EXPECT_EQ(fake(f.application)->window_id_reads, 1) << "the strip scrolled: no fold changes";
    EXPECT_EQ(f.columns().size(), 4u);

    f.world().get_mut<model::Position>(f.hidden)->x += 300;
    f.frame();
    EXPECT_EQ(fake(f.application)->window_id_reads, 1) << "apart: nothing to fold, nothing to ask";
    f.world().get_mut<model::Position>(f.hidden)->x -= 300;
    f.frame();
    EXPECT_EQ(fake(f.application)->window_id_reads, 2) << "back under the other: asked again";
    EXPECT_EQ(f.columns().size(), 3u);
}

// A check that finds the heads and the on-screen list as the last check left
// them has nothing to fold; any change to them is looked at again.
TEST(FoldStrayNativeTabs, EachChangeAfterAQuietCheckIsLookedAt) {
    struct Case {
        const char* what;
        layout::Rect hidden_frame;
        std::vector<macos::WindowId> on_screen_before;
        std::function<void(StrayScene&)> change;
    };
    const std::vector<Case> cases = {
        {"the window left the screen", frame_of(101, 100, 600, 800), {1, 2},
         [](StrayScene& f) { f.window_manager->on_screen = std::vector<macos::WindowId>{1}; }},
        {"the window moved under the other", frame_of(400, 100, 600, 800), {1},
         [](StrayScene& f) { f.world().get_mut<model::Position>(f.hidden)->x = 101; }},
        {"the window took the other's size", frame_of(100, 100, 500, 800), {1},
         [](StrayScene& f) { f.world().get_mut<model::Bounds>(f.hidden)->width = 600; }},
    };
    for (const auto& c : cases) {
        StrayScene f(c.hidden_frame);
        f.window_manager->on_screen = c.on_screen_before;
        f.frame();
        f.frame();
        ASSERT_EQ(f.columns().size(), 2u) << c.what;
        c.change(f);
        f.frame();
        EXPECT_EQ(f.columns().size(), 1u) << c.what;
    }
}

// The applications that are asked are asked side by side on the task pool; each
// answer goes to its own application.
TEST(FoldStrayNativeTabs, ApplicationsAreAskedSideBySide) {
    StrayScene f(frame_of(100, 100, 600, 800));
    f.world().init_resource<ecs::TaskPool>();
    f.window_manager->on_screen = std::vector<macos::WindowId>{1, 3};
    const Entity second = f.model.application(200);
    const Entity front = f.window(3, frame_of(900, 100, 600, 800), second).first;
    const Entity behind = f.window(4, frame_of(900, 100, 600, 800), second).first;
    for (Entity window : {front, behind}) f.world().get_mut<model::LayoutStrip>(f.strip)->append_window(window);
    auto fake = [&](Entity application) {
        return static_cast<korvix_engine::testing::FakeApplication*>(
            f.world().get<model::Application>(application)->application.get());
    };
    fake(f.application)->listed_ids = {2};  // window 1 is no longer the front tab: neither shows
    fake(second)->listed_ids = {3};
    f.frame();
    f.frame();
    EXPECT_EQ(fake(f.application)->window_id_reads, 1);
    EXPECT_EQ(fake(second)->window_id_reads, 1);
    const auto& columns = f.world().get<model::LayoutStrip>(f.strip)->columns();
    ASSERT_EQ(columns.size(), 3u) << "only the second application's hidden window folds";
    ASSERT_EQ(columns[2].kind(), ColumnKind::Tabs);
    std::vector<Entity> tabs = columns[2].tab_windows();
    std::sort(tabs.begin(), tabs.end());
    EXPECT_EQ(tabs, (std::vector<Entity>{std::min(front, behind), std::max(front, behind)}));
}

// The on-screen list (a record for every window on the desktop) is read once a
// frame however many checks look at it; the next frame reads it again.
TEST(FoldStrayNativeTabs, TheChecksOfOneFrameShareOneOnScreenList) {
    StrayScene f(frame_of(300, 100, 600, 800));
    f.app.add_systems(ecs::Phase::Update, ecs::system("reap_vanished_windows", workspaces::reap_vanished_windows));
    f.window_manager->on_screen_reads = 0;
    f.frame();
    EXPECT_EQ(f.window_manager->on_screen_reads, 1);

    f.window_manager->on_screen = std::vector<macos::WindowId>{1, 2};
    f.world().get_mut<model::Position>(f.hidden)->x = 101;
    f.frame();
    EXPECT_EQ(f.window_manager->on_screen_reads, 2);
    EXPECT_EQ(f.columns().size(), 2u) << "this frame's list shows window 2: it is no hidden tab";
}

TEST(FoldStrayNativeTabs, NothingIsFoldedWhileMissionControlShows) {
    StrayScene f(frame_of(100, 100, 600, 800));
    f.world().insert_resource(model::MissionControlActive{true});
    f.frame();
    EXPECT_EQ(f.columns().size(), 2u);
    f.world().insert_resource(model::MissionControlActive{false});
    f.frame();
    EXPECT_EQ(f.columns().size(), 1u);
}

}  // namespace
}  // namespace korvix_engine::window_state
