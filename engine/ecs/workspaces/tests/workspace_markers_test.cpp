// The strip markers kept consistent, unique row numbers, empty rows reaped and
// windows that vanished without a word.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/ecs/workspaces/tests/workspace_fixture.h"

namespace korvix_engine::workspaces::testing {
namespace {

// Runs no frames: the markers are kept consistent by observers, so each result can be checked
// right after the insert.
TEST(WorkspaceMarkers, OneStripInUseEngineWideAndOneSelectedRowPerSpace) {
    WorkspaceFixture f;
    const Entity other_display = f.model.display(2, frame_of(1728, 0, 1920, 1080));
    const Entity a0 = f.row(10, 0, {}), a1 = f.row(10, 1, {});
    // Built through the model because row() places its strips under display 1.
    const Entity b0 = f.model.strip(other_display, 20, 0, {});
    f.world().insert(a0, model::ActiveWorkspaceMarker{});
    EXPECT_TRUE(f.selected(a0));
    // One insert has two effects: a0 loses the active marker, and b0 also becomes the selected row
    // of Space 20.
    f.world().insert(b0, model::ActiveWorkspaceMarker{});
    EXPECT_FALSE(f.active(a0)) << "the marker is engine-wide, not per display";
    EXPECT_TRUE(f.active(b0));
    EXPECT_TRUE(f.selected(a0)) << "a0 stays its Space's selected row";
    EXPECT_TRUE(f.selected(b0));

    f.world().insert(a1, model::SelectedVirtualMarker{});
    EXPECT_FALSE(f.selected(a0));
    EXPECT_TRUE(f.selected(b0)) << "another Space keeps its own";

    // Inserting the marker again on the strip that has it changes nothing.
    f.world().remove<model::SelectedVirtualMarker>(b0);
    f.world().insert(b0, model::ActiveWorkspaceMarker{});
    EXPECT_FALSE(f.selected(b0)) << "no observer ran";
}

// Space 10 has the numbers 2, 2. The first row keeps 2 and the second takes 0, the smallest number
// not in use. Space 11 is examined as well but has a single row, so nothing collides.
TEST(WorkspaceMarkers, RowsSharingANumberAreRenumbered) {
    WorkspaceFixture f;
    const Entity first = f.row(10, 2, {}), second = f.row(10, 2, {}), other = f.row(11, 2, {});
    f.frames();
    EXPECT_EQ(f.strip(first).virtual_index, 2u) << "the first in query order keeps it";
    EXPECT_EQ(f.strip(second).virtual_index, 0u) << "the smallest free number";
    EXPECT_EQ(f.strip(other).virtual_index, 2u) << "another Space is not touched";
}

// Four rows, each with its own reason to stay or go: r0 has number 0, r1 is shown first, r2 holds
// a window and r3 is empty. With the option left out, all of them stay.
TEST(WorkspaceMarkers, SwitchingRowsReapsTheEmptyOnesWhenAsked) {
    for (const bool reap : {true, false}) {
        WorkspaceFixture f(reap ? "[options]\nreap_empty_workspaces = true\n" : "[options]\n");
        const Entity w = f.window(1, 0);
        const Entity r0 = f.row(10, 0, {}), r1 = f.row(10, 1, {}), r2 = f.row(10, 2, {StripColumn::single(w)}),
                     r3 = f.row(10, 3, {});
        // With r1 shown, r3 is the one row that is empty, not shown and not number 0.
        f.world().insert(r1, model::ActiveWorkspaceMarker{});
        f.frames();
        EXPECT_TRUE(f.world().is_alive(r3) != reap) << "an empty row goes";
        EXPECT_TRUE(f.world().is_alive(r1)) << "not the row being shown";
        // Now r1 is empty and no longer shown, so it loses what protected it in the first pass.
        f.world().insert(r0, model::ActiveWorkspaceMarker{});
        f.frames();
        EXPECT_EQ(f.world().is_alive(r1), !reap);
        EXPECT_TRUE(f.world().is_alive(r0)) << "the first row stays";
        EXPECT_TRUE(f.world().is_alive(r2)) << "a row with windows stays";
    }
}

// Each window lacks a different condition: 1 is ordered out and silent, 2 is ordered out but still
// answers, 3 is ordered out and silent but sits in a tab group. Just the first may be closed.
TEST(WorkspaceMarkers, AWindowOrderedOutThatNoLongerAnswersIsClosed) {
    WorkspaceFixture f;
    const Entity gone = f.window(1, 0), answering = f.window(2, 600), tab_a = f.window(3, 1200),
                 tab_b = f.window(4, 1200);
    f.row(10, 0,
          {StripColumn::single(gone), StripColumn::single(answering), StripColumn::tabs({tab_a, tab_b})});
    f.window_manager->ordered_out = {1, 2, 3};
    f.facts(gone)->valid = false;
    f.facts(tab_a)->valid = false;
    // 25 frames of 50 ms make 1.25 s, which takes in a pass of the once-a-second system.
    f.frames(25);
    ASSERT_EQ(f.requeued.size(), 1u) << "the answering window and the tab stay";
    EXPECT_EQ(f.requeued[0], platform::Event(ev::WindowDestroyed{1, platform::WindowDestroySource::Accessibility}));
}

// Window 1 is ordered out and silent in every case; what varies is whether the on-screen list
// exists and names it. If it is listed, it is not asked about and so not closed either.
TEST(WorkspaceMarkers, OnlyWindowsMissingFromTheOnScreenListAreAskedWhetherOrderedOut) {
    struct Case {
        const char* what;
        std::optional<std::vector<macos::WindowId>> on_screen;
        std::vector<macos::WindowId> asked;
    };
    const std::vector<Case> cases = {
        {"the list cannot be read: every window is asked", std::nullopt, {1, 2, 3}},
        {"listed windows are ordered in", std::vector<macos::WindowId>{2, 3}, {1}},
        {"all listed", std::vector<macos::WindowId>{1, 2, 3}, {}},
    };
    for (const Case& c : cases) {
        WorkspaceFixture f;
        const Entity gone = f.window(1, 0), shown = f.window(2, 600), stacked = f.window(3, 1200);
        f.row(10, 0, {StripColumn::single(gone), StripColumn::single(shown), StripColumn::single(stacked)});
        f.window_manager->on_screen = c.on_screen;
        f.window_manager->ordered_out = {1};
        f.facts(gone)->valid = false;
        // Lets the first frames pass before the records are cleared, so that what is checked comes
        // from the frames after them.
        f.frames(2);
        f.window_manager->ordered_out_questions.clear();
        f.requeued.clear();
        f.frames(25);  // past the next once-a-second pass
        std::vector<macos::WindowId> asked = f.window_manager->ordered_out_questions;
        // Neither the order nor the number of questions matters, so the ids are sorted and repeats
        // dropped. The question is which windows were asked about.
        std::sort(asked.begin(), asked.end());
        asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
        EXPECT_EQ(asked, c.asked) << c.what;
        // Closing is expected when there is no list or when it lacks window 1: true for no list
        // and for 2, 3, false for 1, 2, 3.
        const bool reaped = !c.on_screen || std::find(c.on_screen->begin(), c.on_screen->end(), 1) == c.on_screen->end();
        EXPECT_EQ(!f.requeued.empty(), reaped) << c.what;
    }
}

}  // namespace
}  // namespace korvix_engine::workspaces::testing
