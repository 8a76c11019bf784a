// Rows of virtual workspaces on a hand-built model: the row commands, moving
// windows between rows, and rows parked and shown again.

#include <gtest/gtest.h>

#include "engine/ecs/workspaces/tests/workspace_fixture.h"

namespace korvix_engine::workspaces::testing {
namespace {

using Op = types::Operation;
using types::Direction;
using types::FollowMode;

// Three rows of Space 10, row 1 in use holding three windows side by side.
struct ThreeRows : WorkspaceFixture {
    // The three windows stand side by side at x 0, 600 and 1200. Each row's virtual_index is the
    // digit in its name, so a command that names row 2 means r2.
    Entity left, middle, right, r0, r1, r2;
    explicit ThreeRows(const std::string& toml = "[options]\n") : WorkspaceFixture(toml) {
        left = window(1, 0);
        middle = window(2, 600);
        right = window(3, 1200);
        r0 = row(10, 0, {});
        r1 = row(10, 1, {StripColumn::single(left), StripColumn::single(middle), StripColumn::single(right)});
        r2 = row(10, 2, {});
        world().insert(r1, model::ActiveWorkspaceMarker{});
        focus(middle);
        // The markers and the focus set up above must be worked through before the records are
        // cleared. Otherwise a flash or focus request caused by the setup would be counted as the
        // result of a test's own command.
        frames();
        flashes.clear();
        focus_requests.clear();
    }
    // Row commands are read on the frame after the one that wrote them.
    void run(types::Operation operation) {
        command(std::move(operation));
        // One frame is not enough: the command is written in one and read in the next, and the
        // markers that it leaves need a further frame to act.
        frames(3);
    }
};

// Row numbers start at 0 inside the engine and at 1 on screen, so virtual_index 0 flashes as "1"
// and 4 as "5".
TEST(RowCommands, SwitchingShowsTheRowAndFlashesItsNumber) {
    ThreeRows f;
    f.run(Op::Virtual{Direction::north()});
    EXPECT_TRUE(f.active(f.r0));
    EXPECT_EQ(f.flashes, std::vector<std::string>{"1"});
    f.run(Op::Virtual{Direction::north()});
    EXPECT_TRUE(f.active(f.r0)) << "nothing above the first row";
    // The flash belongs to an actual switch: the second command north finds no row above r0, so
    // the count stays at one.
    EXPECT_EQ(f.flashes.size(), 1u);

    // Rows 0, 1 and 2 exist and number 4 does not, so it is made on demand. Number 3 is not filled
    // in: the Space then holds four rows, numbered 0, 1, 2 and 4.
    f.run(Op::VirtualNumber{4});
    const auto rows = f.rows_of(10);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(f.strip(rows.back()).virtual_index, 4u) << "row 5 for the user, not row 4";
    EXPECT_TRUE(f.active(rows.back()));
    EXPECT_EQ(f.flashes.back(), "5");

    // The new row takes the highest index plus one, 4 + 1 = 5, and flashes as "6". Counting the
    // rows instead would give 4, which is already taken.
    f.run(Op::VirtualAdd{});
    EXPECT_EQ(f.rows_of(10).size(), 5u);
    EXPECT_EQ(f.flashes.back(), "6") << "after the highest number";
}

TEST(RowCommands, ThePopUpCanBeTurnedOffAndFocusOrVirtualFocusesFirst) {
    ThreeRows f("[options]\n[decorations]\nworkspace_popup_status = false\n");
    // The option silences only the pop-up; the switch itself must still happen.
    f.run(Op::Virtual{Direction::south()});
    EXPECT_TRUE(f.active(f.r2));
    EXPECT_TRUE(f.flashes.empty());

    // The row in use, r2, is empty, so there is no window to the west to focus. The row stays too,
    // since rows lie north and south of each other.
    f.run(Op::FocusOrVirtual{Direction::west()});
    EXPECT_TRUE(f.active(f.r2)) << "west does nothing at all";
    EXPECT_TRUE(f.focus_requests.empty());
}

TEST(RowMoves, StayingSendsTheWindowToAHiddenRowAndFocusesItsNeighbour) {
    ThreeRows f;
    // Row 5 does not exist yet, so this also covers a row that is made by the move and has never
    // been shown.
    f.run(Op::VirtualMoveNumber{5, FollowMode::Stay});
    EXPECT_TRUE(f.active(f.r1)) << "the row in use does not change";
    EXPECT_FALSE(f.strip(f.r1).contains(f.middle));
    const auto rows = f.rows_of(10);
    const Entity made = rows.back();
    EXPECT_EQ(f.strip(made).virtual_index, 5u) << "Creating new virtual row 5";
    EXPECT_EQ(f.strip(made).all_windows(), std::vector<Entity>{f.middle});
    ASSERT_TRUE(f.world().has<model::PreviousStripPosition>(made)) << "made hidden";
    // The moved window is the one the new row remembers, so the row has something to focus when it
    // is first shown.
    EXPECT_EQ(f.world().get<model::PreviousStripPosition>(made)->window, f.middle);
    // A hidden row is parked in the corner: x 1718 is ten short of the 1728-wide display's right
    // edge.
    EXPECT_EQ(f.position_of(made), (model::Position{1718, 1107}));
    ASSERT_FALSE(f.focus_requests.empty());
    // The middle window had a neighbour on both sides, and the left one gets the focus.
    EXPECT_EQ(f.focus_requests.back().window, f.left);
    EXPECT_FALSE(f.focus_requests.back().raise);
    EXPECT_TRUE(f.flashes.empty()) << "no pop-up when staying";
}

TEST(RowMoves, TheOnlyWindowOfARowFollowsAndAStackMovesWhole) {
    WorkspaceFixture f;
    const Entity a = f.window(1, 0), b = f.window(2, 0), c = f.window(3, 0);
    const StripColumn stack =
        StripColumn::stack({layout::StackEntry::single(a), layout::StackEntry::single(b), layout::StackEntry::single(c)});
    const Entity r0 = f.row(10, 0, {stack});
    f.world().insert(r0, model::ActiveWorkspaceMarker{});
    // Focus is on the middle entry of the stack, so the test would notice a move that took only
    // the focused window or cut the stack in two.
    f.focus(b);
    f.frames();
    f.command(Op::VirtualMoveNumber{1, FollowMode::Stay});
    f.frames(3);
    const auto rows = f.rows_of(10);
    ASSERT_EQ(rows.size(), 2u);
    const Entity r1 = rows.back();
    // The row left behind has no columns but still exists, which is why two rows are counted
    // above.
    EXPECT_TRUE(f.strip(r0).columns().empty());
    ASSERT_EQ(f.strip(r1).columns().size(), 1u);
    // Still a stack: as a group of tabs its windows would stand in one frame
    // with nothing to show more than one.
    EXPECT_EQ(f.strip(r1).columns()[0], stack);
    EXPECT_TRUE(f.active(r1)) << "no neighbour to focus: it follows";
    EXPECT_EQ(f.focus_requests.back().window, b);
}

// A floating window belongs to no row, so it is not sent to one, as a
// floating window is not sent to the next display either: it would end up in
// a column while still floating.
TEST(RowMoves, AFloatingWindowStaysOutOfEveryRow) {
    ThreeRows f;
    const Entity floating = f.window(4, 300);
    f.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});
    // The fixture's focus on the middle window is taken away first, so the floating window is the
    // only focused one and the command can act on nothing else.
    f.world().remove<model::FocusedMarker>(f.middle);
    f.focus(floating);
    f.frames();
    f.run(Op::VirtualMoveNumber{2, FollowMode::Follow});
    for (Entity row : f.rows_of(10)) EXPECT_FALSE(f.strip(row).contains(floating));
    EXPECT_EQ(f.strip(f.r1).all_windows(), (std::vector<Entity>{f.left, f.middle, f.right}));
    // Follow mode would normally switch to row 2; with nothing moved, the row in use stays as
    // well.
    EXPECT_TRUE(f.active(f.r1));
}

// The target's columns are 600 wide, so its boundaries lie at 0, 600, 1200 and 1800. The moving
// window's left edge at 800 is 200 from the boundary at 600 and 400 from the one at 1200, so it
// lands between t0 and t1. Without the option it would go to the end.
TEST(RowMoves, MidStripInsertionGoesToTheNearestBoundary) {
    WorkspaceFixture f("[options]\ninsert_windows_mid_strip = true\n");
    const Entity moving = f.window(1, 800), stay = f.window(2, 0);
    const Entity t0 = f.window(3, 0), t1 = f.window(4, 600), t2 = f.window(5, 1200);
    const Entity r0 = f.row(10, 0, {StripColumn::single(stay), StripColumn::single(moving)});
    const Entity r1 = f.row(10, 1, {StripColumn::single(t0), StripColumn::single(t1), StripColumn::single(t2)});
    f.world().insert(r0, model::ActiveWorkspaceMarker{});
    f.focus(moving);
    f.frames();
    f.command(Op::VirtualMoveNumber{1, FollowMode::Follow});
    f.frames(3);
    EXPECT_EQ(f.strip(r1).all_windows(), (std::vector<Entity>{t0, moving, t1, t2}));
    EXPECT_TRUE(f.active(r1));
}

// Following a window into a hidden row puts it at the row's end, which lay
// past the display's edge where the row stood: the row comes back moved only
// as far as the window needs to be wholly in view, and the window is focused.
TEST(RowMoves, FollowingIntoAHiddenRowShowsTheWindowAtItsEnd) {
    for (const bool animate : {false, true}) {
        ThreeRows f(animate ? "[options]\nvirtual_workspace_animations = true\n" : "[options]\n");
        const Entity t0 = f.window(4, 0, 1000), t1 = f.window(5, 1000, 1000);
        f.world().get_mut<model::LayoutStrip>(f.r2)->append_window(t0);
        f.world().get_mut<model::LayoutStrip>(f.r2)->append_window(t1);
        // The hidden row remembers x 0 and t0. Restoring just that would leave the new window at
        // 2000 to 2600, outside the display, and would focus the wrong window.
        f.world().insert(f.r2, model::Position{1718, 1107}, model::PreviousStripPosition{{0, 37}, t0});
        f.frames();
        f.run(Op::VirtualMoveNumber{2, FollowMode::Follow});
        ASSERT_TRUE(f.active(f.r2));
        EXPECT_EQ(f.strip(f.r2).all_windows(), (std::vector<Entity>{t0, t1, f.middle}));
        EXPECT_EQ(*f.world().get<model::LayoutPosition>(f.middle), (model::LayoutPosition{2000, 0}));
        // x is -872, which puts the window at 1128 to 1728 on the display.
        const model::Position shown{1728 - 600 - 2000, 37};  // its right edge at the display's
        if (animate) {
            // With animation the row is still on its way, so the test reads the target in the
            // marker instead of the position.
            EXPECT_EQ(*f.world().get<model::RepositionMarker>(f.r2), (model::RepositionMarker{shown.x, shown.y}));
        } else {
            EXPECT_EQ(f.position_of(f.r2), shown);
        }
        ASSERT_FALSE(f.focus_requests.empty());
        EXPECT_EQ(f.focus_requests.back().window, f.middle);
    }
}

TEST(HiddenRows, SwitchingAwayAndBackRestoresPositionAndFocus) {
    for (const bool animate : {false, true}) {
        ThreeRows f(animate ? "[options]\nvirtual_workspace_animations = true\n" : "[options]\n");
        // The row is scrolled by 300, so a restore to the default position would be noticed. The
        // middle window then shows at 300 to 900, wholly in view, and the restore has no reason to
        // shift the row further.
        f.world().insert(f.r1, model::Position{-300, 37});
        f.frames();
        f.run(Op::Virtual{Direction::south()});
        ASSERT_TRUE(f.world().has<model::PreviousStripPosition>(f.r1));
        EXPECT_EQ(*f.world().get<model::PreviousStripPosition>(f.r1),
                  (model::PreviousStripPosition{{-300, 37}, f.middle}));
        const model::Position parked{1718, 1107};
        if (animate) {
            EXPECT_EQ(*f.world().get<model::RepositionMarker>(f.r1), (model::RepositionMarker{1718, 1107}));
        } else {
            EXPECT_EQ(f.position_of(f.r1), parked);
        }
        // With the focus mark gone, the request checked below can only come from the window that
        // the row remembered.
        f.world().remove<model::FocusedMarker>(f.middle);
        f.focus_requests.clear();
        f.run(Op::Virtual{Direction::north()});
        // The remembered position is used up when the row is shown; a row in use carries none.
        EXPECT_FALSE(f.world().has<model::PreviousStripPosition>(f.r1));
        if (!animate) {
            EXPECT_EQ(f.position_of(f.r1), (model::Position{-300, 37}));
        }
        ASSERT_FALSE(f.focus_requests.empty());
        EXPECT_EQ(f.focus_requests.back().window, f.middle) << "its focus comes back";
        int restoring = 0, snapping = 0;
        for (const auto& marker : ecs::Query<model::RestoreFocusMarker>(f.world())) restoring += marker.window == f.middle;
        for (const auto& marker : ecs::Query<model::SnapStripMarker>(f.world())) snapping += marker.strip == f.r1;
        EXPECT_EQ(restoring, 1);
        EXPECT_EQ(snapping, animate ? 0 : 1) << "a jump keeps the windows from gliding for a moment";
    }
}

TEST(HiddenRows, ARowHiddenWithoutFocusRemembersItsHeadNearestTheCentre) {
    WorkspaceFixture f;
    // The display's centre is at 864. The window at 600 has its centre at 900, 36 away, while the
    // one at -900 has its centre at -600, 1464 away.
    const Entity far_left = f.window(1, -900), centred = f.window(2, 600), other = f.window(3, 0);
    const Entity r0 = f.row(10, 0, {StripColumn::single(far_left), StripColumn::single(centred)});
    const Entity r1 = f.row(10, 1, {StripColumn::single(other)}, {1718, 1107});
    f.world().insert(r1, model::PreviousStripPosition{{0, 37}, std::nullopt});
    f.world().insert(r0, model::ActiveWorkspaceMarker{});
    f.frames();
    // The focus is already in the other row when r0 is hidden, so r0 has no focused window of its
    // own to remember.
    f.focus(other);
    f.world().insert(r1, model::ActiveWorkspaceMarker{});
    f.frames();
    EXPECT_EQ(f.world().get<model::PreviousStripPosition>(r0)->window, centred);
}

// The window a row remembers is focused when the row shows again, so it
// comes back in view too, even when the row's columns changed meanwhile.
TEST(HiddenRows, TheShownRowMovesOnlyAsFarAsItsRememberedWindowNeeds) {
    WorkspaceFixture f;
    const Entity w = f.window(1, 1500, 800);
    const Entity r0 = f.row(10, 0, {});
    const Entity r1 = f.row(10, 1, {StripColumn::single(w)}, {1718, 1107});
    // No window is focused in this test: w is known only through what the row remembers.
    f.world().insert(r1, model::PreviousStripPosition{{0, 37}, w});
    f.world().insert(r0, model::ActiveWorkspaceMarker{});
    f.frames();
    f.world().insert(r1, model::ActiveWorkspaceMarker{});
    f.frames();
    // The window would reach 1500 + 800 = 2300, which is 572 past the display's 1728, so the row
    // moves from 0 to -572 and no further.
    EXPECT_EQ(f.position_of(r1), (model::Position{-572, 37}));
    ASSERT_FALSE(f.focus_requests.empty());
    EXPECT_EQ(f.focus_requests.back().window, w);
}

TEST(HiddenRows, TheShownRowMovesOnlyAsFarAsItsFocusedWindowNeeds) {
    WorkspaceFixture f;
    const Entity w = f.window(1, 1500, 800);  // 1500 + 800 sticks out of the 1728-wide display
    const Entity r0 = f.row(10, 0, {});
    const Entity r1 = f.row(10, 1, {StripColumn::single(w)}, {1718, 1107});
    f.world().insert(r1, model::PreviousStripPosition{{0, 37}, w});
    f.world().insert(r0, model::ActiveWorkspaceMarker{});
    f.frames();
    // Here w already has the focus before its row is shown, unlike in the test above, and the row
    // must end at the same place.
    f.focus(w);
    f.world().insert(r1, model::ActiveWorkspaceMarker{});
    f.frames();
    EXPECT_EQ(f.position_of(r1), (model::Position{-572, 37})) << "its right edge at the display's";
    // An empty row is parked like any other when it gives way.
    EXPECT_EQ(f.position_of(r0), (model::Position{1718, 1107}));
    EXPECT_EQ(*f.world().get<model::EnsureVisibleMarker>(w), (model::EnsureVisibleMarker{true}));

    // A strip shown that was never hidden stays where it is.
    const Entity r2 = f.row(10, 2, {}, {5, 40});
    f.world().insert(r2, model::ActiveWorkspaceMarker{});
    f.frames();
    // The row has no PreviousStripPosition, so there is nothing to restore and its odd {5, 40} is
    // kept.
    EXPECT_EQ(f.position_of(r2), (model::Position{5, 40}));
}

}  // namespace
}  // namespace korvix_engine::workspaces::testing
