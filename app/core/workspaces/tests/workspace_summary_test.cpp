/*
 * Pins two readings of the engine state: the summary of the active display's workspaces, and the
 * detection of a switch between two successive states. The summary takes one state and falls back
 * to the first display when none is active; the detection compares an old and a new state and has
 * no such fallback. Both give nothing when the state is missing or the engine is stopped. The
 * helpers set only the fields a test needs and leave the others at their defaults.
 */
#include <gtest/gtest.h>

#include "app/core/engine_link/engine_state.h"
#include "app/core/workspaces/workspace_change.h"
#include "app/core/workspaces/workspace_summary.h"

namespace korvix_app::workspaces {
namespace {

using engine_link::EngineState;

EngineState::Display display(std::int64_t id, std::optional<std::int64_t> workspace, std::optional<bool> active,
                             std::optional<std::vector<std::int64_t>> occupied = std::nullopt) {
    EngineState::Display d;
    d.id = id;
    d.workspace = workspace;
    d.active = active;
    d.workspaces = std::move(occupied);
    return d;
}

EngineState running(std::vector<EngineState::Display> displays) {
    EngineState s;
    s.running = true;
    s.displays = std::move(displays);
    return s;
}

TEST(WorkspaceSummary, DescribesTheActiveDisplay) {
    // The active display comes second, so taking the first one would give workspace 1 instead of
    // 3.
    const EngineState s = running({display(1, 1, std::nullopt), display(2, 3, true, std::vector<std::int64_t>{1, 3, 5})});
    auto summary = WorkspaceSummary::make(&s, {{3, "Mail"}});
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (WorkspaceSummary{2, 3, {1, 3, 5}, {{3, "Mail"}}}));
    EXPECT_EQ(summary->chipsInUse(),
              (std::vector<WorkspaceSummary::Chip>{{1, false, true}, {3, true, true}, {5, false, true}}));
    // chips() covers all nine workspaces, unlike chipsInUse(), which lists just the three that
    // matter here.
    EXPECT_EQ(summary->chips().size(), 9u);
    EXPECT_EQ(summary->name(3), "Mail");
    EXPECT_EQ(summary->name(4), std::nullopt);
    EXPECT_EQ(summary->label(3), "3 \u00b7 Mail");
    EXPECT_EQ(summary->label(4), "Workspace 4");

    // No display marked active: the first one.
    const EngineState unmarked = running({display(1, 2, std::nullopt), display(2, 3, std::nullopt)});
    EXPECT_EQ(WorkspaceSummary::make(&unmarked, {})->displayId, 1);

    EXPECT_FALSE(WorkspaceSummary::make(nullptr, {}));
    const EngineState noDisplays = running({});
    EXPECT_FALSE(WorkspaceSummary::make(&noDisplays, {}));
    // An active display that reports no workspace gives no summary.
    const EngineState noWorkspace = running({display(1, std::nullopt, true)});
    EXPECT_FALSE(WorkspaceSummary::make(&noWorkspace, {}));
    EngineState stopped = s;
    stopped.running = false;
    EXPECT_FALSE(WorkspaceSummary::make(&stopped, {}));
}

TEST(WorkspaceSummary, InUseAndChipsOutsideTheRange) {
    struct Case {
        std::int64_t current;
        std::set<std::int64_t> occupied;
        bool inUse;
    };
    // Workspaces count as in use once the current one is not 1 or a window sits on another than 1.
    // Staying on workspace 1 does not count, with or without windows there. A current workspace of
    // 12 counts although no chip exists for it.
    const Case cases[] = {{1, {}, false}, {1, {1}, false}, {1, {1, 2}, true}, {2, {}, true}, {12, {}, true}};
    for (const Case& c : cases) EXPECT_EQ((WorkspaceSummary{1, c.current, c.occupied, {}}).isInUse(), c.inUse);

    // The current 12 and the occupied 0 and 10 all lie outside 1 to 9. They neither add chips nor
    // mark one, so all nine stay plain and none is in use.
    const WorkspaceSummary far{1, 12, {0, 10}, {}};
    const auto chips = far.chips();
    EXPECT_EQ(chips.size(), 9u);
    EXPECT_TRUE(std::none_of(chips.begin(), chips.end(), [](const auto& c) { return c.isCurrent || c.isOccupied; }));
    EXPECT_TRUE(far.chipsInUse().empty());
}

EngineState::ManagedWindow window(std::int64_t id, bool focused, std::optional<std::int64_t> workspace) {
    EngineState::ManagedWindow w;
    w.id = id;
    w.focused = focused;
    w.workspace = workspace;
    return w;
}

TEST(WorkspaceChange, DetectsASwitchOnTheSameDisplayAndSpace) {
    EngineState before = running({display(1, 1, true)});
    // The space must be the same on both sides for a switch to count, so it is set before `after`
    // is copied from this state.
    before.displays[0].spaceId = 7;
    before.windows = {window(10, false, 1), window(11, true, 1)};
    EngineState after = before;
    after.displays[0].workspace = 2;
    after.windows = {window(10, false, 1), window(11, true, 2)};
    // The flag says that the window focused before the switch is now on the new workspace: window
    // 11 had the focus on 1 and is on 2 afterwards.
    EXPECT_EQ(WorkspaceChange::detect(&before, &after), (WorkspaceChange{2, true}));

    EngineState leftBehind = after;
    // The display switched but window 11 stayed on workspace 1, so the change is still reported,
    // without the flag.
    leftBehind.windows[1].workspace = 1;
    EXPECT_EQ(WorkspaceChange::detect(&before, &leftBehind), (WorkspaceChange{2, false}));
    EngineState gone = after;
    // Removes window 11, the last in the list; a window that is gone cannot have moved along.
    gone.windows.pop_back();
    EXPECT_EQ(WorkspaceChange::detect(&before, &gone), (WorkspaceChange{2, false}));
    EngineState noFocus = before;
    noFocus.windows[1].focused = false;
    // Window 11 has the focus in `after` and sits on workspace 2, yet the flag stays false: the
    // focus is read from the old state.
    EXPECT_EQ(WorkspaceChange::detect(&noFocus, &after), (WorkspaceChange{2, false}));

    // Takes both states by value, so each check works on its own copies and their addresses hold
    // for the whole call.
    auto none = [](EngineState old, EngineState next) { return !WorkspaceChange::detect(&old, &next); };
    EXPECT_TRUE(none(before, before));  // same workspace
    EngineState otherSpace = after;
    otherSpace.displays[0].spaceId = 8;
    EXPECT_TRUE(none(before, otherSpace));
    otherSpace.displays[0].spaceId.reset();  // one absent, one present
    EXPECT_TRUE(none(before, otherSpace));
    EngineState otherDisplay = after;
    // The workspace number differs here too, but it belongs to another display: moving the focus
    // between displays is no switch.
    otherDisplay.displays[0].id = 2;
    EXPECT_TRUE(none(before, otherDisplay));
    EngineState unmarked = after;
    unmarked.displays[0].active.reset();  // no fallback to the first display here
    EXPECT_TRUE(none(before, unmarked));
    EngineState stopped = after;
    stopped.running = false;
    EXPECT_TRUE(none(before, stopped));
    // Without an earlier state there is nothing to compare with, so the first state to arrive
    // reports no change.
    EXPECT_FALSE(WorkspaceChange::detect(nullptr, &after));
}

}  // namespace
}  // namespace korvix_app::workspaces
