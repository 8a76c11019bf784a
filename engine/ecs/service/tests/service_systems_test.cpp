// The service's own systems on a hand-built model: snapshots before window
// commands, the strips following the configuration, pausing and resuming.

#include <gtest/gtest.h>

#include "ecs/query.h"
#include "engine/ecs/service/housekeeping.h"
#include "engine/ecs/service/pause_management.h"
#include "engine/ecs/service/strip_config_sync.h"
#include "engine/ecs/service/tests/service_model.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/formats/file_bytes.h"
#include "engine/platform/input_gates.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace korvix_engine::service {
namespace {

using ecs::Entity;
using korvix_engine::testing::frame_of;
using korvix_engine::testing::ServiceModel;
using types::Direction;
using types::Operation;

// Commands enter as platform events, the same queue that ServiceModel::operations() reads.
void send(ServiceModel& m, types::Command command) {
    m.world.write_message(platform::Event(platform::events::Command{std::move(command)}));
}
void send(ServiceModel& m, Operation operation) { send(m, types::Command(types::Command::Window{operation})); }

// One pass of an exclusive system, as the schedule runs it.
template <class System>
void run(ServiceModel& m, System& system) {
    // The caller keeps the system object, so what it remembers between passes, such as the
    // messages it has read and the tick of its last run, carries over to the next call.
    m.world.begin_run();
    system(m.world);
    m.world.end_run();
}

TEST(SnapshotBeforeCommands, OneSnapshotPerFrameAndRowChangesClearTheHistory) {
    struct Case {
        const char* name;
        std::vector<Operation> operations;
        std::size_t history;  // after one frame, starting from one snapshot
    };
    // The history starts at 1, so 2 means one new snapshot, 1 means none and 0 means cleared. Two
    // swaps in a frame share a snapshot: 1 + 1 = 2. In the last case the row move wins over the
    // swap beside it, and the history ends empty rather than at 1.
    const Case cases[] = {
        {"two swaps", {Operation::Swap{Direction::west()}, Operation::Swap{Direction::east()}}, 2},
        {"a focus", {Operation::Focus{Direction::west()}}, 1},
        {"stack and equalize", {Operation::Stack{true}, Operation::Equalize{}}, 2},
        {"a row switch", {Operation::VirtualNumber{2}}, 0},
        {"a row move and a swap", {Operation::VirtualMove{Direction::east(), types::FollowMode::Stay},
                                   Operation::Swap{Direction::west()}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceModel m;
        push_undo_snapshot(m.world);
        SnapshotBeforeCommands system;
        for (const Operation& operation : c.operations) send(m, operation);
        run(m, system);
        EXPECT_EQ(m.state().undo_history.size(), c.history);
    }
}

TEST(SnapshotBeforeCommands, PausedItReadsNothingAndARowSwitchByAnyMeansClears) {
    ServiceModel m;
    SnapshotBeforeCommands system;
    // The pause must leave the message unread rather than skip it, or the run after resuming would
    // find nothing to take a snapshot for.
    m.state().paused = true;
    send(m, Operation::Swap{Direction::west()});
    run(m, system);
    EXPECT_EQ(m.state().undo_history.size(), 0u);
    // Resumed, the command sent while paused is still unread and counts now.
    m.state().paused = false;
    run(m, system);
    EXPECT_EQ(m.state().undo_history.size(), 1u);

    // No command is sent and layout_of() marks no change, so the switch can only be noticed from
    // the strip's row itself.
    m.layout_of(m.strip).virtual_index = 1;  // the Space shows another row
    run(m, system);
    EXPECT_EQ(m.state().undo_history.size(), 0u);
}

TEST(StripConfigSync, DisabledDisplaysMarkTheirWindows) {
    ServiceModel m;
    SyncStripsWithConfig sync;
    // Display 1 is not in the list, so the windows of both its strips are marked, E on the hidden
    // Space included. The write goes through resource_mut so that it counts as a change.
    m.world.resource_mut<ServiceState>()->configuration.enabled_displays = {2};
    run(m, sync);
    for (Entity window : {m.a, m.b, m.c, m.d, m.e}) EXPECT_TRUE(m.world.has<model::DisabledWindow>(window));
    EXPECT_FALSE(m.world.has<model::DisabledWindow>(m.f)) << "in no strip";
    m.world.resource_mut<ServiceState>()->configuration.enabled_displays = {1};
    run(m, sync);
    for (Entity window : {m.a, m.b, m.c, m.d, m.e}) EXPECT_FALSE(m.world.has<model::DisabledWindow>(window));
}

TEST(StripConfigSync, LayoutModesAndAxesPerSpace) {
    ServiceModel m;
    SyncStripsWithConfig sync;
    {
        auto state = m.world.resource_mut<ServiceState>();
        // The keys read display:Space, so this one reaches the hidden strip on Space 2 and the
        // next one the active strip on Space 1.
        state->configuration.workspace_layouts["1:2"] = core::LayoutPolicy{core::LayoutMode::Columns, 2};
        state->configuration.workspace_axes["1:1"] = core::LayoutAxis::Vertical;
    }
    run(m, sync);
    EXPECT_EQ(m.layout_of(m.hidden_strip).layout_mode, core::LayoutMode::Columns);
    EXPECT_TRUE(m.world.has<model::FixedProjection>(m.hidden_strip));
    EXPECT_EQ(m.layout_of(m.strip).axis, core::LayoutAxis::Vertical);
    EXPECT_TRUE(m.world.has<model::VerticalStrip>(m.strip));
    // Turning vertical keeps each window's width to come back to.
    EXPECT_EQ(m.world.get<model::PreferredDimensions>(m.a)->width, 400);
    // Stands for the size a vertical strip gives a window: the display's full width and a height
    // of its own. Turning back must bring the width from the 400 kept above, not from these 1600
    // points.
    m.world.insert(m.a, model::Bounds{1600, 300});

    m.world.resource_mut<ServiceState>()->configuration.workspace_axes.clear();
    run(m, sync);
    EXPECT_FALSE(m.world.has<model::VerticalStrip>(m.strip));
    EXPECT_EQ(*m.world.get<model::Bounds>(m.a), (model::Bounds{400, 300})) << "the width it had";
    // The height is kept in the same way, ready for the next turn to vertical.
    EXPECT_EQ(m.world.get<model::PreferredDimensions>(m.a)->height, 300);
    // A fixed strip turns without touching its windows' sizes.
    m.world.resource_mut<ServiceState>()->configuration.workspace_axes["1:2"] = core::LayoutAxis::Vertical;
    run(m, sync);
    EXPECT_TRUE(m.world.has<model::VerticalStrip>(m.hidden_strip));
    // Only the axes were cleared, so E's strip is still in Columns. A preferred size here would
    // show that the turn had treated it like a scrolling strip.
    EXPECT_EQ(m.world.get<model::PreferredDimensions>(m.e), nullptr);
}

TEST(StripConfigSync, AStripWithoutADisplayScrollsHorizontallyOnADisabledDisplay) {
    ServiceModel m;
    SyncStripsWithConfig sync;
    // The strip's parent is now the application, which is no display, so no display or Space
    // setting can be looked up for it. Axis, marker and mode are then set to the opposite of what
    // the test expects, so that only a real reset passes.
    m.world.insert(m.hidden_strip, ecs::ChildOf{m.app});
    m.layout_of(m.hidden_strip).axis = core::LayoutAxis::Vertical;
    m.world.insert(m.hidden_strip, model::VerticalStrip{});
    m.layout_of(m.hidden_strip).layout_mode = core::LayoutMode::Grid;
    m.world.resource_mut<ServiceState>();
    run(m, sync);
    EXPECT_EQ(m.layout_of(m.hidden_strip).layout_mode, core::LayoutMode::Strip);
    EXPECT_EQ(m.layout_of(m.hidden_strip).axis, core::LayoutAxis::Horizontal);
    EXPECT_TRUE(m.world.has<model::DisabledWindow>(m.e));
}

// The three frames cover the ways back: A's fits the display, D's is too large for it, and F
// belongs to a floating window that pausing may have to leave alone.
struct PauseModel : ServiceModel {
    PauseModel() {
        // Where each window stood before the engine arranged it.
        state().saved_frames = {{a, frame_of(50, 60, 700, 500)},
                                {d, frame_of(900, 100, 5000, 5000)},  // larger than the display
                                {f, frame_of(10, 10, 200, 200)}};
    }
};

TEST(Pause, WindowsGoBackTheTapLetsGoAndResumeLaysOutAgain) {
    PauseModel m;
    pause_management(m.world);
    EXPECT_TRUE(m.state().paused);
    EXPECT_TRUE(platform::input_gates().management_paused.load());
    EXPECT_EQ(m.facts[m.a]->frame, frame_of(50, 60, 700, 500));
    // The saved 5000 x 5000 at (900, 100) is cut to the usable 1600 x 976, which leaves (0, 24) as
    // the only origin that fits.
    EXPECT_EQ(m.facts[m.d]->frame, frame_of(0, 24, 1600, 976)) << "fitted onto its display";
    EXPECT_EQ(m.facts[m.f]->frame, frame_of(100, 100, 300, 300)) << "the user placed the floating window";
    ASSERT_EQ(m.window_manager->dims.size(), 1u);
    EXPECT_EQ(m.window_manager->dims[0].second, 0.0f);

    // Run after the pause so that its last_run becomes the baseline: strips touched by pausing do
    // not count, only those that resuming marks.
    SyncStripsWithConfig watch;  // any strip changed since it last looked?
    run(m, watch);
    resume_management(m.world);
    EXPECT_FALSE(m.state().paused);
    EXPECT_FALSE(platform::input_gates().management_paused.load());
    // Built by hand with the window from watch's last run to the current tick, so it returns what
    // that system would see as changed on its next pass.
    const auto strips = ecs::Query<Entity, ecs::Changed<model::LayoutStrip>>(
        m.world, ecs::Query<Entity, ecs::Changed<model::LayoutStrip>>::resolve(m.world), watch.last_run,
        m.world.change_tick());
    int changed = 0;
    // Adds one for either of the model's strips, so 2 means that the hidden strip was marked as
    // well as the active one.
    for (Entity strip : strips) changed += strip == m.strip || strip == m.hidden_strip;
    EXPECT_EQ(changed, 2);
}

TEST(Pause, WindowsTheEngineFloatedOrLeftOffScreenGoBackToo) {
    PauseModel m;
    // With this marker the engine, not the user, took F out of the strip, so its saved frame
    // applies. In the test above the same window stays where it is.
    m.world.insert(m.f, model::EngineFloated{});
    // Lies far outside the 1600 x 1000 display. It is floating without the engine's marker, so its
    // position is the only reason to move it back.
    const Entity lost = m.add_window(17, frame_of(9000, 9000, 300, 300));
    m.world.insert(lost, model::Unmanaged{model::Unmanaged::Floating});
    m.state().saved_frames.emplace(lost, frame_of(200, 300, 300, 300));
    pause_management(m.world);
    // Saved at y = 10, under the 24-point menu bar: only y moves, to 24, while x and the size
    // stay.
    EXPECT_EQ(m.facts[m.f]->frame, frame_of(10, 24, 200, 200)) << "below the menu bar";
    EXPECT_EQ(m.facts[lost]->frame, frame_of(200, 300, 300, 300));
}

TEST(Pause, AToggleCommandTogglesOncePerFrame) {
    PauseModel m;
    HandleTogglePause system;
    // Two toggles handled in one frame would cancel out and the pause would never show. Each run
    // takes one: the first pauses, the second resumes with the toggle left over, and the third
    // finds none and changes nothing.
    send(m, types::Command(types::Command::TogglePause{}));
    send(m, types::Command(types::Command::TogglePause{}));
    run(m, system);
    EXPECT_TRUE(m.state().paused);
    run(m, system);
    EXPECT_FALSE(m.state().paused);
    run(m, system);
    EXPECT_FALSE(m.state().paused);
}

TEST(ParkedFrames, EveryArrangedWindowIsRecordedAndUnclaimedRecordsOfLiveProcessesStay) {
    ServiceModel m;
    const auto file = m.folder / "engine-config.parked.json";
    m.state().parked_path = file;
    // Only A and E have a saved frame, so B, C, D and F must not appear in the file although they
    // are live windows.
    m.state().saved_frames = {{m.a, frame_of(5, 6, 700, 500)}, {m.e, frame_of(7, 8, 300, 200)}};
    // Each record holds window, process, x, y, width and height, under its window's number. Window
    // 99 names this test's own process, which is sure to be running. Window 11 is A, which is
    // present, so its old record must give way to the saved frame.
    m.state().parked_frames = {{99, {99, ::getpid(), 1, 2, 3, 4}}, {98, {98, 0x7ffffff0, 1, 2, 3, 4}},
                               {11, {11, 100, 0, 0, 1, 1}}};
    RecordParkedFrames recorder;
    run(m, recorder);
    auto recorded = formats::parse_parked_frames(formats::read_file_bytes(file).value());
    ASSERT_TRUE(recorded);
    // A of the scrolling strip and E of a hidden row, not only fixed layouts;
    // 99 still to come back; 98's process is gone; A's own record wins over the old one.
    EXPECT_EQ(*recorded, (std::vector<formats::ParkedFrame>{{11, 100, 5, 6, 700, 500},
                                                   {15, 100, 7, 8, 300, 200},
                                                   {99, ::getpid(), 1, 2, 3, 4}}));
}

// The recorder builds its list again only when something it records changed:
// after an unchanged frame, each kind of change still reaches the file, which
// then reads as a recorder starting afresh would write it.
TEST(ParkedFrames, TheFileFollowsEachChangeAfterAnUnchangedFrame) {
    struct Case {
        const char* change;
        // Gets the child's process id because one change consists of ending that process; the
        // others ignore it.
        std::function<void(ServiceModel&, pid_t child)> apply;
    };
    const std::vector<Case> cases = {
        {"a window came",
         [](ServiceModel& m, pid_t) {
             m.state().saved_frames.emplace(m.add_window(21, frame_of(0, 24, 300, 300)), frame_of(0, 24, 300, 300));
         }},
        {"a window got its saved frame", [](ServiceModel& m, pid_t) { m.state().saved_frames.emplace(m.b, frame_of(1, 2, 3, 4)); }},
        // Its saved frame is dropped only later in the frame.
        {"a window went", [](ServiceModel& m, pid_t) { m.world.despawn(m.e); }},
        {"a saved frame changed", [](ServiceModel& m, pid_t) { m.state().saved_frames[m.a] = frame_of(9, 9, 500, 400); }},
        {"a saved frame was dropped", [](ServiceModel& m, pid_t) { m.state().saved_frames.erase(m.a); }},
        // Replaced whole by frames that went through as many changes: the same
        // count and the same revision, other contents.
        {"the saved frames replaced whole",
         [](ServiceModel& m, pid_t) {
             // E keeps its frame and only A's differs, so the recorder has to notice new contents
             // behind an equal number of entries.
             SavedFrames replacement{{m.a, frame_of(40, 40, 600, 500)}};
             replacement.emplace(m.e, frame_of(7, 8, 300, 200));
             m.state().saved_frames = std::move(replacement);
         }},
        {"a record came back to its window", [](ServiceModel& m, pid_t) { m.state().parked_frames.erase(99); }},
        {"the process of a record ended",
         [](ServiceModel&, pid_t child) {
             ::kill(child, SIGKILL);
             ::waitpid(child, nullptr, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Record 98 needs a process that lives until the test ends it. It is forked before the
        // model is built, so the child holds no model of its own. The change that ends it also
        // waits for it, since a killed child stays in the process table until it is reaped.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not return into the test loop, where it would run the remaining cases a
        // second time; _exit also skips the parent's exit handlers and buffered output.
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        ServiceModel m;
        const auto file = m.folder / "engine-config.parked.json";
        m.state().parked_path = file;
        m.state().saved_frames = {{m.a, frame_of(5, 6, 700, 500)}, {m.e, frame_of(7, 8, 300, 200)}};
        m.state().parked_frames = {{99, {99, ::getpid(), 1, 2, 3, 4}}, {98, {98, child, 1, 2, 3, 4}}};
        RecordParkedFrames recorder;
        run(m, recorder);
        // Gives the recorder its chance to skip the work, so the change applied next has to bring
        // it out of that state rather than arrive on a first run.
        run(m, recorder);  // nothing changed
        const std::string before = formats::read_file_bytes(file).value_or("");
        c.apply(m, child);
        run(m, recorder);
        // The fresh recorder has nothing remembered and writes the same state to a second file,
        // which serves as the expected text for the first.
        m.state().parked_path = m.folder / "fresh.parked.json";
        RecordParkedFrames fresh;
        run(m, fresh);
        const std::string after = formats::read_file_bytes(file).value_or("");
        // Without this, a change that never reached the state would pass, since both recorders
        // would still write equal files.
        EXPECT_NE(after, before);
        EXPECT_EQ(after, formats::read_file_bytes(m.folder / "fresh.parked.json").value_or(""));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

}  // namespace
}  // namespace korvix_engine::service
