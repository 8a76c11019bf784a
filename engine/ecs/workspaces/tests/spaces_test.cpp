// Spaces and their strips on a hand-built model: switching, native full screen
// there and back, creating and destroying Spaces, windows moved between Spaces.

#include <gtest/gtest.h>

#include "engine/ecs/workspaces/tests/workspace_fixture.h"

namespace korvix_engine::workspaces::testing {
namespace {

// Each switch is staged in three steps: change the Space that display 1 shows, queue the event,
// run a frame. Space 20 is entered twice, first with no selected row and then with one.
TEST(SpaceSwitch, TheCurrentSpacesSelectedRowElseItsLowestRowIsUsed) {
    WorkspaceFixture f;
    const Entity home = f.row(10, 0, {});
    f.world().insert(home, model::ActiveWorkspaceMarker{});
    // Created as 5, 0, 2, so the lowest number is neither the first nor the last row made, and
    // picking by creation order would fail the check.
    const Entity r5 = f.row(20, 5, {}), r0 = f.row(20, 0, {}), r2 = f.row(20, 2, {});
    // SpaceChanged is sent without a Space id here, so the Space to switch to has to be in
    // shown_spaces by the time the frame runs.
    f.window_manager->shown_spaces[1] = 20;
    f.event(ev::SpaceChanged{});
    f.frames();
    EXPECT_TRUE(f.active(r0)) << "no selected row: the lowest";
    EXPECT_FALSE(f.active(home));
    EXPECT_FALSE(f.active(r5) || f.active(r2));

    // r0 became the selected row when it came into use. Marking r2 takes the selection from it
    // through cleanup_selected_space_marker, while r0 stays the active row until the next switch.
    f.world().insert(r2, model::SelectedVirtualMarker{});
    // Space 10 has to be shown in between, so that coming back to 20 is a real switch that must
    // choose a row again.
    f.window_manager->shown_spaces[1] = 10;
    f.event(ev::SpaceChanged{});
    f.frames();
    EXPECT_TRUE(f.active(home));
    f.window_manager->shown_spaces[1] = 20;
    f.event(ev::SpaceChanged{});
    f.frames();
    EXPECT_TRUE(f.active(r2)) << "the selected row";

    // Switching to what is in use already, or to a Space without strips that is not full screen.
    f.event(ev::SpaceChanged{});
    f.window_manager->shown_spaces[1] = 30;
    f.frames(2);
    EXPECT_TRUE(f.active(r2));
}

// Window b starts in column 1 of home, between a and d. It is taken into a row of its own on Space
// 99 and has to return to home when that Space is gone.
TEST(SpaceSwitch, ANativeFullScreenSpaceTakesItsWindowWhichComesBackToItsColumn) {
    struct Case {
        const char* name;
        bool shrink_meanwhile;  // the strip lost columns while the window was away
        std::size_t expected_column;
    };
    // Both cases expect column 1, for different reasons. With a and d still in home, b goes back
    // between them. With d removed, home holds just a, and index 1 is the end of the strip.
    for (const Case c : {Case{"back at its column", false, 1}, Case{"at the end of a shorter strip", true, 1}}) {
        WorkspaceFixture f;
        const Entity a = f.window(1, 0), b = f.window(2, 600), d = f.window(3, 1200);
        const Entity home =
            f.row(10, 0, {StripColumn::single(a), StripColumn::single(b), StripColumn::single(d)});
        f.world().insert(home, model::ActiveWorkspaceMarker{});
        // The window server's answers are set together before the event: display 1 shows Space 99,
        // that display is in full screen, and the Space holds window 2, which is b.
        f.window_manager->shown_spaces[1] = 99;
        f.window_manager->full_screen_displays = {1};
        f.window_manager->spaces[99] = {2};
        f.event(ev::SpaceChanged{});
        f.frames();

        const auto rows = f.rows_of(99);
        // Asserted, not just expected, because rows[0] is read on the next line.
        ASSERT_EQ(rows.size(), 1u) << c.name;
        const Entity full = rows[0];
        EXPECT_TRUE(f.active(full));
        EXPECT_EQ(f.strip(full).columns().size(), 1u);
        EXPECT_TRUE(f.strip(full).columns()[0].is_fullscren());
        EXPECT_FALSE(f.strip(home).contains(b));
        // The way back is recorded twice: the full-screen row keeps the home strip itself, and the
        // window keeps Space 10. Both have to describe the place b left.
        EXPECT_EQ(*f.world().get<model::NativeFullscreenMarker>(full), (model::NativeFullscreenMarker{home, 10, 1}));
        EXPECT_EQ(*f.world().get<model::PreviousManagedStrip>(b), (model::PreviousManagedStrip{10, 1, 0}))
            << "the lifecycle's way back agrees";

        // Done while b is away, so the column remembered for it now lies one past the last column
        // of home.
        if (c.shrink_meanwhile) f.world().get_mut<model::LayoutStrip>(home)->remove_window(d);
        f.window_manager->shown_spaces[1] = 10;
        f.window_manager->full_screen_displays = {};
        // The destruction is queued ahead of the switch, and both before a frame runs. Window b
        // must therefore get home even though the row holding it is going away.
        f.event(ev::SpaceDestroyed{99});
        f.event(ev::SpaceChanged{});
        f.frames(2);
        EXPECT_FALSE(f.world().is_alive(full)) << c.name;
        // index_of gives an optional that is dereferenced below, so a missing window has to end
        // the test here.
        ASSERT_TRUE(f.strip(home).index_of(b)) << c.name;
        EXPECT_EQ(*f.strip(home).index_of(b), c.expected_column) << c.name;
        EXPECT_TRUE(f.active(home)) << c.name;
    }
}

TEST(SpaceEvents, ANewSpaceGetsOneEmptyRowOnTheDisplayInUse) {
    WorkspaceFixture f;
    f.row(10, 0, {});
    f.event(ev::SpaceCreated{11});
    // Space 10 has a row already, so this event must add nothing.
    f.event(ev::SpaceCreated{10});
    f.frames();
    const auto rows = f.rows_of(11);
    ASSERT_EQ(rows.size(), 1u);
    // The display starts at 0, 0 and its menu bar is 37 high, so a new row begins at 0, 37.
    EXPECT_EQ(f.position_of(rows[0]), (model::Position{0, 37}));
    EXPECT_TRUE(f.selected(rows[0]));
    EXPECT_EQ(f.rows_of(10).size(), 1u) << "an existing Space gets none";

    // Twice in one frame: two rows, renumbered apart.
    f.event(ev::SpaceCreated{12});
    // Both events wait in the same queue, so the second arrives before any frame has given Space
    // 12 a row.
    f.event(ev::SpaceCreated{12});
    f.frames(2);
    std::vector<std::uint32_t> numbers;
    for (Entity row : f.rows_of(12)) numbers.push_back(f.strip(row).virtual_index);
    // The numbers are not sorted first, so the order counts too: the first row in query order has
    // 0 and the second 1.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 1}));
}

TEST(SpaceEvents, DestroyingASpaceRemovesEveryRowAndItsWindowsJoinTheStripInUse) {
    WorkspaceFixture f;
    const Entity a = f.window(1, 0), b = f.window(2, 600), c = f.window(3, 0);
    const Entity in_use = f.row(10, 0, {StripColumn::single(a)});
    f.world().insert(in_use, model::ActiveWorkspaceMarker{});
    const Entity gone0 = f.row(20, 0, {StripColumn::single(b)});
    // This row is parked: 1718 and 1107 are each 10 short of the display's 1728 x 1117, its bottom
    // right corner. The place to restore, 0, 37, is kept in PreviousStripPosition.
    const Entity gone1 = f.row(20, 1, {StripColumn::single(c)}, {1718, 1107});
    f.world().insert(gone1, model::PreviousStripPosition{{0, 37}, c});
    // An entry for the Space about to go; it must be dropped along with the rows.
    f.world().resource_mut<model::FocusHistory>()->strips[20] = {b, std::nullopt};
    f.event(ev::SpaceDestroyed{20});
    f.frames();
    EXPECT_FALSE(f.world().is_alive(gone0));
    EXPECT_FALSE(f.world().is_alive(gone1));
    // The order is checked as well: the strip's own window first, then those of row 0, then those
    // of row 1.
    EXPECT_EQ(f.strip(in_use).all_windows(), (std::vector<Entity>{a, b, c})) << "nothing left parked";
    EXPECT_FALSE(f.world().resource<model::FocusHistory>()->strips.contains(20));
}

TEST(SpaceEvents, WindowsMovedToTheSpaceJoinTheStripInUseOnTheNextSwitch) {
    WorkspaceFixture f;
    const Entity a = f.window(1, 0), moved = f.window(2, 0), tab = f.window(3, 0), full = f.window(4, 0),
                 stays = f.window(5, 600);
    const Entity here = f.row(10, 0, {StripColumn::single(a)});
    f.world().insert(here, model::ActiveWorkspaceMarker{});
    const Entity there = f.row(20, 0, {StripColumn::tabs({moved, tab}), StripColumn::single(stays)});
    // Set before the window is put in a row, so it counts as full screen from the first frame on.
    f.facts(full)->full_screen = true;
    f.row(20, 1, {StripColumn::single(full)});
    // Takes the marker away from here. Without this, inserting it on here again below would not be
    // an addition and no switch would be seen.
    f.world().insert(there, model::ActiveWorkspaceMarker{});
    f.frames();
    // Dragged to Space 10 in Mission Control, with one id the engine has no window for.
    f.window_manager->spaces[10] = {1, 2, 4, 77};
    // The list above names 2 but not 3, which shares its tab group, and not 5. So 2 and 3 move
    // together, 5 stays, and 77 adds no column: here ends with a and the tab group.
    f.world().insert(here, model::ActiveWorkspaceMarker{});
    f.frames();
    EXPECT_EQ(f.strip(here).columns().size(), 2u);
    EXPECT_TRUE(f.strip(here).columns()[1].is_tabs()) << "the tab group comes whole";
    EXPECT_EQ(f.strip(there).all_windows(), std::vector<Entity>{stays});
    EXPECT_FALSE(f.strip(here).contains(full)) << "a full-screen window is never re-homed";
}

}  // namespace
}  // namespace korvix_engine::workspaces::testing
