// Orphaned strips (rescue, removal, re-homing), the active display and the
// Dock edge on a hand-built model.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ecs/displays/tests/display_fixture.h"

namespace korvix_engine::displays::testing {
namespace {

bool holds_anywhere(ecs::World& world, Entity window) {
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(world))
        if (strip.contains(window)) return true;
    return false;
}

// Sums over the frames recorded since seen was last cleared, so a test compares a count taken
// before with one taken after.
int total_display_changes(const DisplayFixture& f) {
    int count = 0;
    for (const auto& frame : f.seen) count += frame.display_changes;
    return count;
}

// The display set is read on the eighth frame after the event is queued, 0.4 s in, and that read
// starts the orphan timer. The 10 + 20 + 580 frames of 50 ms make 30.5 s in all, which leaves the
// timer about 30.1 s, just past its 30.
TEST(OrphanedStrips, WhenTheTimerRunsOutTheWindowsFloatOnALiveDisplayAndTheStripGoes) {
    DisplayFixture f;
    auto [w, facts] = f.model.window(f.model.application(100), 5, frame_of(2000, 100, 800, 900));
    f.world().get_mut<model::LayoutStrip>(f.second_strip)->append_window(w);
    // Row 1 of Space 20, so it falls under the rule for empty later rows, while row 0 of the same
    // Space is kept for the timer.
    const Entity empty_row = f.model.strip(f.second, 20, 1, {});
    f.window_manager->displays = {display_record(1, f.first_bounds, 37, {10})};
    f.settle_after(ev::DisplayRemoved{2});
    f.frames(20);
    EXPECT_FALSE(f.world().is_alive(empty_row)) << "an empty later row goes at the next run";
    ASSERT_TRUE(f.world().is_alive(f.second_strip)) << "the first row waits";

    f.frames(29 * 20);  // past 30 s
    EXPECT_FALSE(f.world().is_alive(f.second_strip));
    ASSERT_TRUE(f.world().is_alive(w));
    EXPECT_FALSE(holds_anywhere(f.world(), w)) << "in no strip";
    ASSERT_TRUE(f.world().has<model::Unmanaged>(w));
    EXPECT_EQ(f.world().get<model::Unmanaged>(w)->reason, model::Unmanaged::Floating);
    // On display 1 now: where it is heading lies inside that display.
    const auto* target = f.world().get<model::RepositionMarker>(w);
    const auto* at = f.world().get<model::Position>(w);
    // A pending move outranks the present position, which may still be the old place until the
    // move has been carried out.
    const layout::Point origin = target ? layout::Point{target->x, target->y} : layout::Point{at->x, at->y};
    EXPECT_GE(origin.x, 0);
    // Display 1 is 1728 points wide, so the right edge may touch 1728 but not pass it: an
    // 800-point window can start at 928 at most.
    EXPECT_LT(origin.x + f.world().get<model::Bounds>(w)->width, 1729);
    EXPECT_GE(origin.y, 37);
}

TEST(OrphanedStrips, AStripIsRehomedOnceADisplayListsItsSpaceFirstDisplayWithAnEntityWinning) {
    DisplayFixture f;
    f.window_manager->displays = {display_record(1, f.first_bounds, 37, {10})};
    f.settle_after(ev::DisplayRemoved{2});
    // With the 10 frames before, this covers the first read and the confirming one a second later.
    // No further read is due, so only the orphan search can notice the Space below.
    f.frames(30);
    ASSERT_EQ(f.parent_of(f.second_strip), std::nullopt);
    const int before = total_display_changes(f);

    // The Space shows up without any display event; display 9 has no entity.
    f.window_manager->displays = {display_record(9, frame_of(-800, 0, 800, 600), 24, {20}),
                                  display_record(1, f.first_bounds, 37, {10, 20})};
    // 21 frames are 1.05 s, longer than the search's one-second spacing, so at least one run falls
    // among them.
    f.frames(21);
    EXPECT_EQ(f.parent_of(f.second_strip), f.first);
    EXPECT_FALSE(f.world().has<model::Timeout>(f.second_strip));
    EXPECT_EQ(f.position_of(f.second_strip), (model::Position{0, 37}));
    EXPECT_EQ(total_display_changes(f), before + 1) << "DisplayChanged asks for the active display again";
}

// The strip never leaves display 2; the timer is put on by hand. Only 1.05 s of its 30 pass, so
// its absence afterwards comes from the search and not from running out.
TEST(OrphanedStrips, AStripWithADisplayAgainLosesItsTimer) {
    DisplayFixture f;
    f.world().insert(f.second_strip, orphan_timeout(*f.world().get<model::LayoutStrip>(f.second_strip)));
    f.frames(21);
    EXPECT_FALSE(f.world().has<model::Timeout>(f.second_strip));
    EXPECT_EQ(f.parent_of(f.second_strip), f.second);
}

TEST(ActiveDisplay, DisplayChangedMovesTheMarkerOneChangeAFrame) {
    DisplayFixture f;
    f.window_manager->active_display = 2;
    // Drops the frames recorded so far, so that seen[0] is the first frame after the events.
    f.seen.clear();
    f.event(ev::DisplayChanged{});
    // Both events reach the same frame's pump, which is what makes the wait for a second frame
    // visible.
    f.event(ev::DisplayChanged{});
    f.frames(1);
    EXPECT_TRUE(f.world().has<model::ActiveDisplayMarker>(f.second));
    EXPECT_FALSE(f.world().has<model::ActiveDisplayMarker>(f.first)) << "exactly one display is active";
    f.frames(1);
    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_EQ(f.seen[0].space_changes, 1);
    EXPECT_EQ(f.seen[1].space_changes, 1) << "the second change waits for the next frame";
    EXPECT_TRUE(f.world().has<model::ActiveDisplayMarker>(f.second)) << "an already marked display keeps it";

    // With no readable active display there is nothing to move the marker to, so it has to stay on
    // display 2.
    f.window_manager->active_display = std::nullopt;
    f.seen.clear();
    f.event(ev::DisplayChanged{});
    f.frames(1);
    EXPECT_EQ(f.seen[0].space_changes, 0) << "no SpaceChanged when the active display cannot be read";
    EXPECT_TRUE(f.world().has<model::ActiveDisplayMarker>(f.second));
}

TEST(DockEdge, TheDisplaysAreMeasuredAgainAfterADockChange) {
    DisplayFixture f;
    // Forgets requests made while the fixture was built; the counts below then belong to the Dock
    // event alone.
    f.measured.clear();
    f.event(ev::DockDidChangePref{"moved"});
    f.frames(9);  // 0.4 s after the event's frame
    // One request for each of the two displays; the second round brings the total to four, and the
    // two seconds after it add none.
    EXPECT_EQ(f.measured.size(), 2u);
    f.frames(22);  // 1.5 s
    EXPECT_EQ(f.measured.size(), 4u);
    f.frames(40);
    EXPECT_EQ(f.measured.size(), 4u);
}

TEST(DockEdge, AMovedDockLaysOutThatDisplaysStripsAroundTheFocusedWindow) {
    DisplayFixture f;
    auto [w, facts] = f.model.window(f.model.application(100), 5, frame_of(0, 37, 800, 1000));
    f.world().get_mut<model::LayoutStrip>(f.first_strip)->append_window(w);
    f.world().insert(w, model::FocusedMarker{});
    f.world().insert(f.first, model::DockPosition{model::DockPosition::Edge::Bottom, 60});
    f.seen.clear();
    f.frames(1);
    EXPECT_FALSE(f.world().has<model::ReshuffleAroundMarker>(w)) << "a first measurement is no move";

    f.world().insert(f.first, model::DockPosition{model::DockPosition::Edge::Left, 60});
    // Strip changes made by the setup were seen in the frame before, so the next record holds just
    // what the moved Dock caused.
    f.seen.clear();
    f.frames(1);
    ASSERT_EQ(f.seen.size(), 1u);
    const auto& changed = f.seen[0].changed_strips;
    EXPECT_NE(std::find(changed.begin(), changed.end(), f.first_strip), changed.end());
    EXPECT_EQ(std::find(changed.begin(), changed.end(), f.second_strip), changed.end());
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(w));
}

}  // namespace
}  // namespace korvix_engine::displays::testing
