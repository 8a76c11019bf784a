// The pointer on the simulated desktop: presses and held windows, hand drags
// that reorder columns, the modifier drag, focus following the pointer, the
// resize chord and the side-edge jump between stacked displays.

#include <gtest/gtest.h>

#include "engine/ecs/pointer/modifier_drag.h"
#include "tests/desktop/engine/pointer_desktop.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {
namespace {

using namespace std::chrono_literals;
using model::ManualDrag;
using model::MouseHeldMarker;

const std::vector<std::string> kInOrder = {"A", "B", "C", "D"};

// The columns are in `order` and every window is in its place, side by side.
void expect_columns(PointerDesktop& e, const std::vector<std::string>& order, const std::string& what) {
    EXPECT_EQ(e.column_titles(), order) << what;
    std::int32_t x = e.frame_of(order.front()).min.x;
    for (const std::string& title : order) {
        EXPECT_EQ(e.frame_of(title).min.x, x) << what << ": " << title;
        x += 400;
    }
}

TEST(PointerPresses, APressHoldsTheWindowUnderItAndAReleaseSettlesIt) {
    PointerDesktop e;
    ASSERT_EQ(e.column_titles(), kInOrder);
    const ecs::Entity b = e.window("B");
    e.press(e.centre_of("B"));
    ASSERT_TRUE(e.world().has<ManualDrag>(b));
    EXPECT_EQ(e.world().get<ManualDrag>(b)->origin, e.frame_of("B").min);
    ASSERT_EQ(e.held_markers(), 1u);
    EXPECT_EQ(ecs::Query<MouseHeldMarker>(e.world()).first()->window, b);

    // A second press without a release: one marker, for the second window.
    const ecs::Entity c = e.window("C");
    e.press(e.centre_of("C"));
    ASSERT_EQ(e.held_markers(), 1u);
    EXPECT_EQ(ecs::Query<MouseHeldMarker>(e.world()).first()->window, c);

    e.release(e.centre_of("C"));
    EXPECT_EQ(e.held_markers(), 0u);
    EXPECT_TRUE((ecs::Query<ecs::Entity, ecs::With<ManualDrag>>(e.world()).is_empty()));
    EXPECT_EQ(e.column_titles(), kInOrder) << "clicks move nothing";
}

// The tap sees a press before the window server lets anything else happen;
// the engine's systems see it only at the next frame, by which time a whole
// drag may be over and nothing be under the pressed point any more. Nor need
// the application have told of the window's moves by then: the drop is taken
// from where the window is, and the word that comes later changes nothing.
TEST(PointerPresses, ADragOverBeforeTheFrameIsTakenFromThePress) {
    struct Case {
        const char* name;
        std::string title;
        int dx;
        std::vector<std::string> order;
        ecs::Duration told_after{};  // the moves reach the engine this long after the release
    };
    // Centres: A 200, B 600, C 1000, D 1400.
    const Case cases[] = {
        {"B carried past C's centre", "B", 550, {"A", "C", "B", "D"}},
        {"B carried short of C's centre", "B", 300, {"A", "B", "C", "D"}},
        {"D carried before the first centre", "D", -1300, {"D", "A", "B", "C"}},
        {"B past C's centre, told once the strip is at rest", "B", 550, {"A", "C", "B", "D"}, 2s},
    };
    for (const Case& c : cases) {
        PointerDesktop e;
        const layout::Rect f = e.frame_of(c.title);
        const layout::Point grip{(f.min.x + f.max.x) / 2, f.min.y + 10};
        e.notifications().hold("AXWindowMoved");
        e.sim().press(PointerDesktop::at(grip));
        for (int i = 1; i <= 4; ++i) e.sim().move_pointer(PointerDesktop::at({grip.x + c.dx * i / 4, grip.y}));
        e.sim().release(PointerDesktop::at({grip.x + c.dx, grip.y}));
        e.frame();
        ASSERT_GT(e.notifications().held_count(), 0u) << c.name << ": the moves were told before the release";
        e.run_for(c.told_after);
        e.notifications().let_go();
        e.run_for(1s);
        expect_columns(e, c.order, c.name);
    }
}

TEST(PointerPresses, APressOverNoKnownWindowChangesNothing) {
    PointerDesktop e;
    e.press(e.centre_of("B"));
    e.world().insert(e.active_strip(), model::Scrolling{{}, 500, 0, false});
    e.press({-500, -500});
    EXPECT_EQ(e.held_markers(), 1u) << "the earlier hold stays";
    EXPECT_TRUE(e.world().has<model::Scrolling>(e.active_strip())) << "the glide goes on";
}

TEST(PointerPresses, APressStopsTheActiveStripsGlideOnly) {
    PointerDesktop e;
    const ecs::Entity other = e.world().spawn(model::LayoutStrip::for_space(99, 1), model::Position{},
                                              model::Scrolling{{}, 500, 0, false});
    e.world().insert(e.active_strip(), model::Scrolling{{}, 500, 0, false});
    e.press(e.centre_of("B"));
    EXPECT_FALSE(e.world().has<model::Scrolling>(e.active_strip()));
    EXPECT_TRUE(e.world().has<model::Scrolling>(other));
}

TEST(PointerPresses, WithTheWholeWindowHiddenNoWindowIsHeldYetAReleaseStillSettles) {
    PointerDesktop e("[options]\nwindow_hidden_ratio = 1.0\n");
    const ecs::Entity b = e.window("B");
    e.press(e.centre_of("B"));
    EXPECT_EQ(e.held_markers(), 0u);
    e.release(e.centre_of("B"));
    EXPECT_FALSE(e.world().has<ManualDrag>(b));
    EXPECT_EQ(e.column_titles(), kInOrder);
}

TEST(PointerPresses, ALostReleaseIsSettledOnceTheHoldRunsOut) {
    PointerDesktop e;
    const ecs::Entity b = e.window("B");
    e.press(e.centre_of("B"));
    e.run_for(4s);
    EXPECT_TRUE(e.world().has<ManualDrag>(b));
    e.run_for(2s);
    EXPECT_EQ(e.held_markers(), 0u);
    EXPECT_FALSE(e.world().has<ManualDrag>(b));
}

TEST(PointerPresses, AHandStillDraggingKeepsTheHoldUntilItRests) {
    PointerDesktop e;
    const ecs::Entity b = e.window("B");
    const layout::Point grip = e.centre_of("B");
    e.press(grip);
    for (int i = 1; i <= 3; ++i) {
        e.run_for(4s);
        e.move({grip.x + 10 * i, grip.y});
    }
    EXPECT_EQ(e.held_markers(), 1u) << "12 s held, but never 5 s without a movement";
    EXPECT_TRUE(e.world().has<ManualDrag>(b));
    e.run_for(6s);
    EXPECT_EQ(e.held_markers(), 0u) << "the release was lost after the last movement";
    EXPECT_FALSE(e.world().has<ManualDrag>(b));
}

TEST(PointerPresses, MissionControlStopsPressesButNotReleasesAndPauseStopsBoth) {
    {
        PointerDesktop e;
        const ecs::Entity b = e.window("B");
        e.press(e.centre_of("B"));
        e.world().resource_mut<model::MissionControlActive>()->active = true;
        e.press(e.centre_of("C"));
        EXPECT_EQ(ecs::Query<MouseHeldMarker>(e.world()).first()->window, b) << "the press was not seen";
        e.release(e.centre_of("C"));
        EXPECT_EQ(e.held_markers(), 0u) << "the release was";
    }
    {
        PointerDesktop e;
        const ecs::Entity b = e.window("B");
        e.world().resource_mut<service::ServiceState>()->paused = true;
        e.press(e.centre_of("B"));
        EXPECT_FALSE(e.world().has<ManualDrag>(b));
        // A drag left from before the pause is still settled.
        e.world().insert(b, ManualDrag{e.frame_of("B").min});
        e.frame();
        EXPECT_FALSE(e.world().has<ManualDrag>(b));
    }
}


// The user drags `title` by its title bar by (dx, dy) in four steps and lets go.
// `pause`: how long the hand rests after each step.
void hand_drag(PointerDesktop& e, const std::string& title, int dx, int dy = 0, ecs::Duration pause = {}) {
    const layout::Rect f = e.frame_of(title);
    const layout::Point grip{(f.min.x + f.max.x) / 2, f.min.y + 10};
    e.drag(grip, {grip.x + dx, grip.y + dy}, 0, 4, false, pause);
    e.run_for(1s);
}

TEST(HandDrag, AColumnCarriedPastItsNeighboursCentresMovesThere) {
    struct Case {
        const char* name;
        std::string title;
        int dx;
        std::vector<std::string> order;
        ecs::Duration pause{};  // after each of the four steps
    };
    // Centres: A 200, B 600, C 1000, D 1400.
    const Case cases[] = {
        {"B between C and D", "B", 550, {"A", "C", "B", "D"}},
        {"B back where it was", "B", 0, {"A", "B", "C", "D"}},
        {"B only 15 points", "B", 15, {"A", "B", "C", "D"}},
        {"B past the last centre", "B", 900, {"A", "C", "D", "B"}},
        {"D before the first centre", "D", -1300, {"D", "A", "B", "C"}},
        // Longer than a press is held without a movement: settled at the
        // release, not halfway with the rest of the drag left where it ends.
        {"B between C and D over 8 s", "B", 550, {"A", "C", "B", "D"}, 2s},
    };
    for (const Case& c : cases) {
        PointerDesktop e;
        hand_drag(e, c.title, c.dx, 0, c.pause);
        expect_columns(e, c.order, c.name);
    }
}

// While B is held, A widens by itself and the strip is laid out again: the
// layout aims B at its new slot with a gliding move, which the hand holds off
// the screen. The drop is where the hand let go: the columns are ordered by it
// and the strip follows B there, not the slot the layout had in mind.
TEST(HandDrag, AStripLaidOutAgainWhileTheWindowIsHeldStillFollowsTheDrop) {
    PointerDesktop e("[options]\nanimation_speed = 10\n");  // moves glide over many frames
    const layout::Rect f = e.frame_of("B");
    const layout::Point grip{(f.min.x + f.max.x) / 2, f.min.y + 10};
    e.press(grip);
    for (int i = 1; i <= 4; ++i) e.move({grip.x + 550 * i / 4, grip.y});
    const layout::Rect a = e.frame_of("A");
    e.sim().user_set_frame(e.desktop.id_of("A"), {{double(a.min.x), double(a.min.y)}, {500, double(layout::height_of(a))}});
    ASSERT_TRUE(e.run_until([&] { return e.world().get<model::Bounds>(e.window("A"))->width == 500; }))
        << "the engine never took A's new width in";
    e.release({grip.x + 550, grip.y});
    e.run_for(3s);
    EXPECT_EQ(e.column_titles(), (std::vector<std::string>{"A", "C", "B", "D"}));
    const layout::Rect b = e.frame_of("B");
    EXPECT_EQ(b.min.x, f.min.x + 550) << "the strip is scrolled to where B was let go";
    EXPECT_EQ(e.frame_of("C").max.x, b.min.x);
    EXPECT_EQ(e.frame_of("D").min.x, b.max.x);
}

}  // namespace
}  // namespace korvix_engine::testing

namespace korvix_engine::testing {
namespace {

const std::string kDragModifier = "[options]\n[drag]\nmodifier = \"ctrl + cmd\"\n";

// AXPosition writes to the window so far.
std::size_t position_writes(PointerDesktop& e, const std::string& title) {
    const auto window = e.sim().window(e.desktop.id_of(title));
    std::size_t count = 0;
    for (const auto& write : e.sim().ax_writes())
        if (write.attribute == "AXPosition" && write.element.pid == window->pid && write.element.element_id == window->element_id) ++count;
    return count;
}

TEST(ModifierDrag, AGrabInTheMiddleMovesTheWindowAndADropPastANeighbourMovesItsColumn) {
    PointerDesktop e(kDragModifier);
    const layout::Point grab = e.centre_of("B");
    e.press(grab, kCtrlCmd);
    ASSERT_TRUE(e.world().has<pointer::ModifierDrag>(e.window("B")));
    EXPECT_EQ(e.world().get<pointer::ModifierDrag>(e.window("B"))->mode, layout::DragMode::Relocate);
    EXPECT_EQ(e.held_markers(), 1u);
    const auto b = e.sim().window(e.desktop.id_of("B"));
    EXPECT_EQ(e.sim().process(b->pid)->focused_window, b->id) << "the grab focuses the window on the desktop";
    e.move({grab.x + 300, grab.y + 40}, kCtrlCmd);
    EXPECT_EQ(e.frame_of("B").min, (layout::Point{700, 77})) << "the window follows the pointer";
    e.move({grab.x + 550, grab.y}, kCtrlCmd);
    e.release({grab.x + 550, grab.y}, kCtrlCmd);
    e.run_for(1s);
    EXPECT_EQ(e.column_titles(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(e.frame_of("B").min.x, e.frame_of("C").max.x) << "B ends beside C";
    EXPECT_FALSE(e.world().has<pointer::ModifierDrag>(e.window("B")));
    EXPECT_EQ(e.held_markers(), 0u);
    // The engine takes the focus in when the desktop tells of it, in the desktop's own time.
    EXPECT_TRUE(e.run_until([&] { return e.focused() == std::vector<ecs::Entity>{e.window("B")}; }))
        << "the engine follows the grab's focus";
}

TEST(ModifierDrag, AShortMoveGlidesTheWindowBackIntoItsSlot) {
    PointerDesktop e(kDragModifier);
    const layout::Rect before = e.frame_of("B");
    e.drag(e.centre_of("B"), {e.centre_of("B").x + 100, e.centre_of("B").y + 60}, kCtrlCmd);
    e.run_for(1s);
    EXPECT_EQ(e.column_titles(), kInOrder);
    EXPECT_EQ(e.frame_of("B"), before);
}

TEST(ModifierDrag, AGrabNearAnEdgeResizesTheColumnAlongTheStrip) {
    struct Case {
        const char* name;
        int grab_x;  // from B's left edge
        int dx;
        bool secondary;
        int width;
        bool right_edge_kept;
    };
    const Case cases[] = {
        {"near the right edge, outwards", 390, 100, false, 500, false},
        {"near the right edge, inwards past the minimum", 390, -350, false, 160, false},
        {"near the left edge, outwards", 10, -100, false, 500, true},
        {"the secondary button in the middle takes the right edge", 200, 100, true, 500, false},
        {"the secondary button left of the middle takes the left edge", 150, -100, true, 500, true},
    };
    for (const Case& c : cases) {
        PointerDesktop e(kDragModifier);
        const layout::Rect before = e.frame_of("B");
        const layout::Point grab{before.min.x + c.grab_x, e.centre_of("B").y};
        e.drag(grab, {grab.x + c.dx, grab.y}, kCtrlCmd, 4, c.secondary);
        e.run_for(1s);
        const layout::Rect after = e.frame_of("B");
        EXPECT_EQ(layout::width_of(after), c.width) << c.name;
        if (c.right_edge_kept) {
            EXPECT_EQ(after.max.x, before.max.x) << c.name << ": the right edge stays";
        }
        EXPECT_EQ(e.frame_of("C").min.x, after.max.x) << c.name << ": the next column follows";
        EXPECT_EQ(e.column_titles(), kInOrder) << c.name;
    }
}

TEST(ModifierDrag, MovesWithinOneFrameAreAppliedOnceAtTheLast) {
    PointerDesktop e(kDragModifier);
    const layout::Point grab = e.centre_of("B");
    e.press(grab, kCtrlCmd);
    const std::size_t writes = position_writes(e, "B");
    for (int i = 1; i <= 20; ++i) e.sim().move_pointer(PointerDesktop::at({grab.x + 10 * i, grab.y}), kCtrlCmd);
    e.frame();
    EXPECT_EQ(position_writes(e, "B"), writes + 1);
    EXPECT_EQ(e.frame_of("B").min.x, 400 + 200);
}

TEST(ModifierDrag, NothingIsGrabbedOverNoWindowADisabledWindowOrAHiddenOne) {
    for (const char* what : {"nothing", "disabled", "hidden"}) {
        PointerDesktop e(kDragModifier);
        const ecs::Entity b = e.window("B");
        const std::vector<ecs::Entity> focused = e.focused();
        layout::Point grab = e.centre_of("B");
        if (std::string(what) == "nothing") grab = {-300, -300};
        if (std::string(what) == "disabled") {
            // As the settings turn a display off: the engine marks its windows
            // disabled itself and keeps them so, where a marker put on by hand
            // goes again whenever the strip changes.
            const std::uint32_t display =
                ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>>(e.world()).first()->id;
            e.world().resource_mut<service::ServiceState>()->configuration.enabled_displays = {display + 1};
            e.frame();
            ASSERT_TRUE(e.world().has<model::DisabledWindow>(b));
        }
        if (std::string(what) == "hidden") e.world().insert(b, model::Unmanaged{model::Unmanaged::Hidden});
        e.press(grab, kCtrlCmd);
        EXPECT_TRUE((ecs::Query<ecs::Entity, ecs::With<pointer::ModifierDrag>>(e.world()).is_empty())) << what;
        EXPECT_EQ(e.held_markers(), 0u) << what;
        e.run_for(500ms);
        EXPECT_EQ(e.focused(), focused) << what << ": no focus request";
    }
}

}  // namespace
}  // namespace korvix_engine::testing

namespace korvix_engine::testing {
namespace {

TEST(FocusFollowsPointer, MovingOntoAWindowFocusesItUnlessMissionControlShowsOrPaused) {
    for (const char* state : {"normal", "mission control", "paused"}) {
        PointerDesktop e("[options]\nfocus_follows_mouse = true\n");
        const ecs::Entity c = e.window("C");
        ASSERT_NE(e.focused(), std::vector<ecs::Entity>{c});
        const std::int32_t strip_x = e.world().get<model::Position>(e.active_strip())->x;
        if (std::string(state) == "mission control") e.world().resource_mut<model::MissionControlActive>()->active = true;
        if (std::string(state) == "paused") e.world().resource_mut<service::ServiceState>()->paused = true;
        e.move(e.centre_of("C"));
        e.run_for(500ms);
        if (std::string(state) == "normal") {
            EXPECT_EQ(e.focused(), std::vector<ecs::Entity>{c});
            EXPECT_EQ(e.world().get<model::Position>(e.active_strip())->x, strip_x) << "no scroll";
        } else {
            EXPECT_NE(e.focused(), std::vector<ecs::Entity>{c}) << state;
        }
    }
}

TEST(ResizeChord, SidewaysMovementResizesTheWindowUnderThePointerFiveTimesOver) {
    const std::string options = "[options]\nmouse_resize_modifier = \"alt\"\n";
    {
        PointerDesktop e(options);
        const layout::Point right_half{e.frame_of("B").max.x - 50, 500};
        e.move(right_half, kAlt);
        e.run_for(200ms);
        EXPECT_EQ(layout::width_of(e.frame_of("B")), 400) << "the first movement only records";
        e.move({right_half.x + 3, right_half.y}, kAlt);
        e.run_for(1s);
        EXPECT_EQ(layout::width_of(e.frame_of("B")), 415);
    }
    {
        PointerDesktop e(options);
        const layout::Rect before = e.frame_of("B");
        const layout::Point left_half{before.min.x + 50, 500};
        e.move(left_half, kAlt);
        e.move({left_half.x + 3, left_half.y}, kAlt);
        e.run_for(1s);
        const layout::Rect after = e.frame_of("B");
        EXPECT_EQ(layout::width_of(after), 385);
        EXPECT_EQ(after.max.x, before.max.x) << "the right edge stays";
    }
    {
        PointerDesktop e(options);
        const layout::Point right_half{e.frame_of("B").max.x - 50, 500};
        e.move(right_half);  // no chord
        e.move({right_half.x + 3, right_half.y});
        e.run_for(1s);
        EXPECT_EQ(layout::width_of(e.frame_of("B")), 400);
    }
}

korvix::sim::WorldSpec stacked_displays() {
    korvix::sim::WorldSpec world = four_windows();
    korvix::sim::DisplaySpec lower;
    lower.bounds = {{-200, 1117}, {1920, 1080}};
    world.displays.push_back(lower);
    return world;
}

TEST(EdgeWarp, ThePointerCrossesASideEdgeToTheStackedDisplay) {
    PointerDesktop e("[options]\nhorizontal_mouse_warp = 1\n", stacked_displays());
    // The lower display's right edge, 300 points below its menu bar.
    e.move({1720, 1117 + 37 + 300});
    const auto warps = e.sim().cursor_warps();
    ASSERT_FALSE(warps.empty());
    EXPECT_EQ(warps.back().x, 6);
    EXPECT_EQ(warps.back().y, 37 + 300);
}

TEST(EdgeWarp, NothingHappensWithoutTheOption) {
    PointerDesktop e("[options]\n", stacked_displays());
    const std::size_t before = e.sim().cursor_warps().size();
    e.move({1720, 1117 + 37 + 300});
    EXPECT_EQ(e.sim().cursor_warps().size(), before);
}

// Three windows A, B and C, 400 points wide, as the end-to-end drag test has them.
korvix::sim::WorldSpec three_windows() {
    korvix::sim::WorldSpec world = four_windows();
    world.apps.front().windows.erase(world.apps.front().windows.begin());  // no D
    return world;
}

// A drop past the neighbour's centre moves two columns; the third keeps its
// place in the strip but not necessarily on the screen: the strip may be
// gliding when the drop comes, or follow the dropped window afterwards. Every
// column ends closed up beside the others and where the model has it, however
// the drop, the strip's glide and the application's word of the moves meet.
TEST(DragDrops, ThePlacesThatDidNotChangeAreShownAgainWhereverTheStripGoes) {
    struct Case {
        const char* name;
        bool modifier;       // else by the title bar
        int glide;           // the strip already under way by this much at the press
        int told_after;      // frames after the release the moves are told; -1: as they happen
        int frames_between;  // frames between the hand's steps
    };
    const Case cases[] = {
        {"title bar, at rest", false, 0, -1, 1},
        {"title bar, moves told late", false, 0, 4, 0},
        {"title bar, strip gliding right", false, 60, -1, 1},
        {"title bar, strip gliding left, moves told late", false, -60, 2, 0},
        {"modifier, at rest", true, 0, -1, 1},
        {"modifier, strip gliding right", true, 60, -1, 0},
        {"modifier, strip gliding left, moves told late", true, -60, 8, 1},
    };
    for (const Case& c : cases) {
        PointerDesktop e(kDragModifier, three_windows());
        const std::uint64_t flags = c.modifier ? kCtrlCmd : 0;
        const std::vector<std::string> order = e.column_titles();
        ASSERT_EQ(order.size(), 3u);
        const layout::Rect first = e.frame_of(order[0]);
        const layout::Point grip{(first.min.x + first.max.x) / 2, c.modifier ? first.min.y + 300 : first.min.y + 10};
        const int to = grip.x + layout::width_of(e.frame_of(order[1])) * 5 / 4;
        if (c.glide != 0) {
            const model::Position at = *e.world().get<model::Position>(e.active_strip());
            e.world().insert(e.active_strip(), model::RepositionMarker{at.x + c.glide, at.y});
        }
        if (c.told_after >= 0) e.notifications().hold("AXWindowMoved");
        e.sim().press(PointerDesktop::at(grip), korvix::sim::MouseButton::Left, flags);
        for (int step = 1; step <= 5; ++step) {
            for (int i = 0; i < c.frames_between; ++i) e.frame();
            e.sim().move_pointer(PointerDesktop::at({grip.x + (to - grip.x) * step / 5, grip.y}), flags);
        }
        e.sim().release(PointerDesktop::at({to, grip.y}), korvix::sim::MouseButton::Left, flags);
        for (int i = 0; i <= c.told_after; ++i) e.frame();
        if (c.told_after >= 0) e.notifications().let_go();
        e.run_for(3s);
        ASSERT_TRUE(e.settle()) << c.name << ": the desktop never showed what the model holds";

        EXPECT_EQ(e.column_titles(), (std::vector<std::string>{order[1], order[0], order[2]})) << c.name;
        std::string shown;
        for (const std::string& title : e.column_titles()) shown += title + "@" + std::to_string(e.frame_of(title).min.x) + " ";
        EXPECT_EQ(e.frame_of(order[1]).max.x, e.frame_of(order[0]).min.x) << c.name << ": " << shown;
        EXPECT_EQ(e.frame_of(order[0]).max.x, e.frame_of(order[2]).min.x) << c.name << ": " << shown;
    }
}

}  // namespace
}  // namespace korvix_engine::testing
