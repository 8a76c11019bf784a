// Display reconciliation on a hand-built model: when the display set is read,
// what unplugging, plugging back, plugging in and rearranging do to displays
// and strips, and reads that come back incomplete or empty.

#include <gtest/gtest.h>

#include "engine/ecs/displays/tests/display_fixture.h"

namespace korvix_engine::displays::testing {
namespace {

// The event is seen on the first frame, so seven frames put the clock 300 ms past it and the
// eighth reaches 350 ms. From there 19 frames are 950 ms and the twentieth completes the second.
TEST(DisplayReconciliation, ReadsOnceTheEventsSettleThenConfirmsASecondLater) {
    DisplayFixture f;
    f.event(ev::DisplayMoved{2});
    f.frames(7);
    EXPECT_EQ(f.window_manager->display_reads, 0) << "still within 350 ms of the event";
    f.frames(1);
    EXPECT_EQ(f.window_manager->display_reads, 1);
    f.frames(19);
    EXPECT_EQ(f.window_manager->display_reads, 1);
    f.frames(1);
    EXPECT_EQ(f.window_manager->display_reads, 2) << "the confirming read, 1 s after the first";
    // Three more seconds show that the confirming read is the last one and that reading does not
    // go on periodically.
    f.frames(60);
    EXPECT_EQ(f.window_manager->display_reads, 2);

    f.event(ev::SystemWoke{"woke"});
    // Long enough for the first read after the wake but not for its confirming read, hence 3 and
    // not 4.
    f.frames(10);
    EXPECT_EQ(f.window_manager->display_reads, 3) << "a wake from sleep is read like a display change";
}

TEST(DisplayReconciliation, UnpluggingOrphansTheDisplaysStripsWithATimer) {
    DisplayFixture f;
    auto [w, facts] = f.model.window(f.model.application(100), 5, frame_of(1800, 24, 800, 1000));
    f.world().get_mut<model::LayoutStrip>(f.second_strip)->append_window(w);
    // Space 20 is now listed nowhere. If display 1 listed it, the strip would move there at once
    // instead of being orphaned.
    f.window_manager->displays = {display_record(1, f.first_bounds, 37, {10})};
    f.settle_after(ev::DisplayRemoved{2});

    EXPECT_EQ(f.display_entities(), std::vector<Entity>{f.first});
    EXPECT_FALSE(f.world().is_alive(f.second));
    ASSERT_TRUE(f.world().is_alive(f.second_strip)) << "the strip waits for its Space";
    // The strip has to be detached before its display entity goes, or it could not outlive it as a
    // waiting orphan.
    EXPECT_EQ(f.parent_of(f.second_strip), std::nullopt);
    const auto* timeout = f.world().get<model::Timeout>(f.second_strip);
    ASSERT_NE(timeout, nullptr);
    // The text names the Space id, then the columns as describe_columns writes them, so one window
    // gives a single entry in the brackets.
    EXPECT_EQ(timeout->message, "Orphaned strip 20 ([" + w.to_string() + "]) could not be re-inserted after 30s.");
    EXPECT_EQ(f.parent_of(f.first_strip), f.first) << "the remaining display keeps its strip";
}

TEST(DisplayReconciliation, SpacesListedOnTheRemainingDisplayMoveThereInTheSamePass) {
    DisplayFixture f;
    f.world().insert(f.second_strip, model::Position{1428, 24});  // scrolled 300 points left
    // Display 2 is gone but its Space is already on display 1, so one read both removes the
    // display and re-homes the strip, and no timer is left.
    f.window_manager->displays = {display_record(1, f.first_bounds, 37, {10, 20})};
    f.settle_after(ev::DisplayRemoved{2});

    EXPECT_EQ(f.parent_of(f.second_strip), f.first);
    EXPECT_FALSE(f.world().has<model::Timeout>(f.second_strip));
    // Shifted by the move of the usable corner, (1728, 24) to (0, 37).
    EXPECT_EQ(f.position_of(f.second_strip), (model::Position{-300, 37}));
}

TEST(DisplayReconciliation, PluggingBackWithinTheTimeReturnsTheOrphansWithTheirWindows) {
    DisplayFixture f;
    const Entity app = f.model.application(100);
    auto [w, facts] = f.model.window(app, 5, frame_of(1800, 24, 800, 1000));
    f.world().get_mut<model::LayoutStrip>(f.second_strip)->append_window(w);
    // Display 2 ends at (3648, 1080), so a hidden row is parked 10 points inside its lower-right
    // corner.
    auto [hidden_window, hidden_facts] = f.model.window(app, 6, frame_of(3638, 1070, 800, 1000));
    const Entity second_row = f.model.strip(f.second, 20, 1, {layout::StripColumn::single(hidden_window)});
    f.world().insert(second_row, model::Position{3638, 1070}, model::PreviousStripPosition{{1728, 24}, std::nullopt});
    // Present only to show that coming back from being orphaned drops it, unlike a rearrangement,
    // which keeps it.
    f.world().insert(f.second_strip, model::ManualStripOffset{{}, false});
    // A copy of both records, kept so that the same display can be listed again later.
    const auto both = f.window_manager->displays;
    f.window_manager->displays = {both[0]};
    f.settle_after(ev::DisplayRemoved{2});
    f.frames(100);  // 5 s of 30

    f.window_manager->displays = both;
    f.settle_after(ev::DisplayAdded{2});
    // With the 10 frames before, this takes in the first read on frame 8 and the confirming one on
    // frame 28, which accounts for the two measurements expected below.
    f.frames(20);
    const auto returned = f.display_with_id(2);
    ASSERT_TRUE(returned);
    // The old entity was removed with the display, so anything that still held it would not find
    // the display again.
    EXPECT_NE(*returned, f.second) << "a new entity";
    for (Entity strip : {f.second_strip, second_row}) {
        EXPECT_EQ(f.parent_of(strip), returned);
        EXPECT_FALSE(f.world().has<model::Timeout>(strip));
    }
    EXPECT_TRUE(f.world().get<model::LayoutStrip>(f.second_strip)->contains(w));
    EXPECT_EQ(f.position_of(f.second_strip), (model::Position{1728, 24})) << "at the display's usable corner";
    EXPECT_FALSE(f.world().has<model::ManualStripOffset>(f.second_strip)) << "its hand-set offset dropped";
    EXPECT_EQ(f.position_of(second_row), (model::Position{3638, 1070})) << "a hidden row stays parked";
    // The place remembered for the hidden row is checked apart from its parked position, as the
    // two are kept in different components.
    EXPECT_EQ(f.world().get<model::PreviousStripPosition>(second_row)->position, (model::Position{1728, 24}));
    EXPECT_EQ(std::count(f.measured.begin(), f.measured.end(), *returned), 2) << "measured on each read";
}

TEST(DisplayReconciliation, ANewDisplayGetsAnEmptyStripPerNewSpaceAtItsCorner) {
    DisplayFixture f;
    // Added to the two existing records, so displays 1 and 2 are read unchanged and only display 3
    // is new.
    f.window_manager->displays.push_back(display_record(3, frame_of(0, 1117, 1440, 900), 30, {30, 31}));
    f.settle_after(ev::DisplayAdded{3});
    const auto added = f.display_with_id(3);
    ASSERT_TRUE(added);
    std::vector<std::uint64_t> spaces;
    for (auto [entity, strip, parent, position] :
         ecs::Query<Entity, model::LayoutStrip, ecs::ChildOf, model::Position>(f.world())) {
        // The query covers the strips of all displays; those of displays 1 and 2 are passed over.
        if (parent.parent != *added) continue;
        spaces.push_back(strip.id);
        EXPECT_TRUE(strip.columns().empty());
        // The display's top at 1117 plus its menu bar of 30.
        EXPECT_EQ(position, (model::Position{0, 1147})) << "below its menu bar";
        // Each new strip is the selected row of its Space, yet none becomes the active workspace,
        // as plugging in a display does not move the user there.
        EXPECT_TRUE(f.world().has<model::SelectedVirtualMarker>(entity));
        EXPECT_FALSE(f.world().has<model::ActiveWorkspaceMarker>(entity));
    }
    EXPECT_EQ(spaces, (std::vector<std::uint64_t>{30, 31}));
    EXPECT_EQ(f.display_entities().size(), 3u);
    EXPECT_FALSE(f.world().has<model::ActiveDisplayMarker>(*added)) << "only DisplayChanged moves the marker";
}

TEST(DisplayReconciliation, RearrangingMovesEveryOriginOfTheDisplaysStrips) {
    DisplayFixture f;
    // Three different x values, 1428, 1528 and 1628 on the hidden row, let each origin be told
    // apart after the move.
    f.world().insert(f.second_strip, model::Position{1428, 24}, model::RepositionMarker{1528, 24},
                     model::ManualStripOffset{{}, false});
    const Entity hidden = f.model.strip(f.second, 20, 1, {});
    f.world().insert(hidden, model::Position{3638, 1070}, model::PreviousStripPosition{{1628, 24}, std::nullopt});
    // Display 2 moves from the right of display 1 to below it.
    f.window_manager->displays[1] = display_record(2, frame_of(0, 1117, 1920, 1080), 24, {20});
    f.settle_after(ev::DisplayMoved{2});

    // The usable corner goes from (1728, 24) to (0, 1141), a shift of (-1728, 1117): 1428 becomes
    // -300, the pending 1528 becomes -200 and the remembered 1628 becomes -100.
    EXPECT_EQ(f.position_of(f.second_strip), (model::Position{-300, 1141}));
    EXPECT_EQ(*f.world().get<model::RepositionMarker>(f.second_strip), (model::RepositionMarker{-200, 1141}));
    EXPECT_TRUE(f.world().has<model::ManualStripOffset>(f.second_strip)) << "a display move keeps the offset";
    // The new lower-right corner is (1920, 2197), less 10 points each way. The display kept its
    // size, so the plain shift gives the same point.
    EXPECT_EQ(f.position_of(hidden), (model::Position{1910, 2187})) << "parked at the new lower-right corner";
    EXPECT_EQ(f.world().get<model::PreviousStripPosition>(hidden)->position, (model::Position{-100, 1141}));
    EXPECT_EQ(f.position_of(f.first_strip), (model::Position{0, 37})) << "the other display did not move";
}

TEST(DisplayReconciliation, IncompleteReadsAreRetriedAndAReadWithoutDisplaysIsNeverApplied) {
    {
        DisplayFixture f;
        // Display 1 comes back without any Space, which makes the read incomplete, and display 2
        // is missing from it.
        f.window_manager->displays = {display_record(1, f.first_bounds, 37, {})};
        f.settle_after(ev::DisplayConfigured{2});
        // 60 frames after the event was queued three reads are done; with a second between tries
        // the fourth falls on frame 68, between this check and the next.
        f.frames(50);
        EXPECT_EQ(f.window_manager->display_reads, 3);
        EXPECT_TRUE(f.world().is_alive(f.second)) << "an incomplete read changes nothing";
        f.frames(10);
        EXPECT_EQ(f.window_manager->display_reads, 4);
        EXPECT_FALSE(f.world().is_alive(f.second)) << "the fourth incomplete read is applied";
    }
    {
        DisplayFixture f;
        // No displays at all is held back even after the fourth read, where the incomplete list
        // above was applied; otherwise every strip would lose its display.
        f.window_manager->displays = {};
        f.settle_after(ev::DisplayRemoved{1});
        // Far longer than four tries take, so a count of 4 shows that the retries stop.
        f.frames(200);  // 10 s
        EXPECT_EQ(f.window_manager->display_reads, 4);
        EXPECT_EQ(f.display_entities(), (std::vector<Entity>{f.first, f.second})) << "the model is kept";
        EXPECT_EQ(f.parent_of(f.first_strip), f.first);
        EXPECT_FALSE(f.world().has<model::Timeout>(f.second_strip));
    }
}

}  // namespace
}  // namespace korvix_engine::displays::testing
