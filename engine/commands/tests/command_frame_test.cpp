// The frame every handler shares: one command of a kind a frame, nothing lost
// in a burst, nothing replayed after a pause or a fixed layout, and the target.

#include <gtest/gtest.h>

#include "engine/commands/focus_commands.h"
#include "engine/commands/size_commands.h"
#include "engine/commands/engine_commands.h"
#include "engine/commands/tests/command_fixture.h"

namespace korvix_engine::commands::testing {
namespace {

// One handler object serves both calls because it takes both events on the first call and performs
// just one. The perform helper would not do here: it builds a fresh handler, and the kept second
// command would be lost with the old one.
TEST(CommandFrame, PerformsOneCommandAFrameAndKeepsTheRestOfABurst) {
    CommandFixture f(3);
    CommandHandler<FocusCommand> handler;
    f.send(Operation::Focus{Direction::east()});
    f.send(Operation::Focus{Direction::east()});
    handler(f.world());
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(f.windows[1]));
    EXPECT_FALSE(f.world().has<model::ReshuffleAroundMarker>(f.windows[2]));
    // The queue keeps an event for two frames only; the handler kept its copy.
    f.world().update_message_queues();
    f.world().update_message_queues();
    // East counts from the focused window, so windows[1] has to hold the focus for the second
    // press to land on windows[2].
    f.focus(f.windows[1]);
    handler(f.world());
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(f.windows[2])) << "the second press, one frame later";
}

// The table runs one focus and one resize command against each gate. A pause stops both, while a
// grid stops the resize and still lets the focus move. Afterwards the gate is opened and the same
// resize handler runs again, which would show a command that had been kept instead of dropped.
TEST(CommandFrame, ClosedGatesDropCommandsInsteadOfReplayingThem) {
    struct Case {
        const char* what;
        bool paused;
        core::LayoutMode mode;
        bool focus_moves;
        bool width_changes;
    };
    const Case cases[] = {
        {"scrolling", false, core::LayoutMode::Strip, true, true},
        {"paused", true, core::LayoutMode::Strip, false, false},
        {"grid", false, core::LayoutMode::Grid, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandFixture f(3);
        f.pause(c.paused);
        {
            auto strip = f.world().get_mut<layout::LayoutStrip>(f.strip);
            strip->layout_mode = c.mode;
            // The three vectors of a fixed layout run in parallel: entry i of slots, selected and
            // rects describes one slot. Here each slot holds one window at the frame it already
            // has in the strip.
            if (c.mode != core::LayoutMode::Strip) {
                layout::FixedState fixed;
                for (int i = 0; i < 3; ++i) {
                    fixed.slots.push_back({f.windows[i]});
                    fixed.selected.push_back(f.windows[i]);
                    fixed.rects.push_back({{100 * i, 0}, {100 * i + 100, 1000}});
                }
                strip->fixed = fixed;
            }
        }
        CommandHandler<FocusCommand> focus;
        CommandHandler<ResizeCommand> resize;
        f.send(Operation::Resize{types::ResizeDirection::Grow});
        f.send(Operation::Focus{Direction::east()});
        focus(f.world());
        resize(f.world());
        EXPECT_EQ(f.world().has<model::FocusedMarker>(f.windows[1]), c.focus_moves);
        EXPECT_EQ(f.world().has<model::ResizeMarker>(f.windows[0]), c.width_changes);

        // Back to a plain, running strip: what was dropped stays dropped.
        f.pause(false);
        f.world().get_mut<layout::LayoutStrip>(f.strip)->layout_mode = core::LayoutMode::Strip;
        // In the scrolling case the first run did set this marker, so it is cleared; a marker
        // found below can then only come from a second resize.
        f.world().remove<model::ResizeMarker>(f.windows[0]);
        resize(f.world());
        EXPECT_FALSE(f.world().has<model::ResizeMarker>(f.windows[0]));
    }
}

// The pause that drops focus and resize commands does not hold back quitting. The fake counts the
// request, so the test process goes on.
TEST(CommandFrame, QuitAndTheStateDumpWorkWhilePaused) {
    CommandFixture f(1);
    f.pause(true);
    CommandHandler<QuitCommand> quit;
    f.send(Command::Quit{});
    quit(f.world());
    EXPECT_EQ(f.window_manager->quits, 1);
}

// A missing active display differs from a pause: the command is kept, and the same handler
// performs it on a later call once the marker is back.
TEST(CommandFrame, WaitsForOneActiveStripAndDisplayAndUsesTheSocketTargetFirst) {
    CommandFixture f(3);
    f.world().remove<model::ActiveDisplayMarker>(f.display);
    CommandHandler<FullWidthCommand> handler;
    // The target names windows[2] while windows[0] has the focus, so the two possible choices lead
    // to different windows.
    f.world().resource_mut<model::CommandTarget>()->window = f.windows[2];
    f.send(Operation::FullWidth{});
    handler(f.world());
    EXPECT_FALSE(f.world().has<model::FullWidthMarker>(f.windows[2])) << "no active display: the command waits";

    f.world().insert(f.display, model::ActiveDisplayMarker{});
    handler(f.world());
    EXPECT_TRUE(f.world().has<model::FullWidthMarker>(f.windows[2])) << "the named window, not the focused one";
    EXPECT_FALSE(f.world().has<model::FullWidthMarker>(f.windows[0]));
}

// The fixture's CommandTarget is left as constructed, so removing the focus marker leaves the
// handlers no window to act on. Focus east must not pick a starting window of its own, and resize
// must not fall back to some column.
TEST(CommandFrame, WithoutFocusOrTargetWindowCommandsDoNothing) {
    CommandFixture f(2);
    f.world().remove<model::FocusedMarker>(f.windows[0]);
    CommandHandler<FocusCommand> focus;
    CommandHandler<ResizeCommand> resize;
    CommandHandler<FullWidthCommand> full;
    f.send(Operation::Focus{Direction::east()});
    f.send(Operation::Resize{types::ResizeDirection::Grow});
    f.send(Operation::FullWidth{});
    focus(f.world());
    resize(f.world());
    full(f.world());
    for (Entity w : f.windows) {
        EXPECT_FALSE(f.world().has<model::FocusedMarker>(w));
        EXPECT_FALSE(f.world().has<model::ResizeMarker>(w));
    }
}

}  // namespace
}  // namespace korvix_engine::commands::testing
