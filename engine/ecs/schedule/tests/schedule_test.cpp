/*
 * Checks the assembled engine schedule as a whole: which systems and observers it holds, in what
 * order they run, and that frames run without the platform. The structural tests build an
 * EngineSchedule, call finish to resolve the order, and then read it back as text or as a list of
 * names per phase. The remaining tests run frames or register commands on a bare app, and look at
 * the resources left in the world. A system that is added, renamed or moved usually needs a
 * matching change in more than one place: the golden text, the ordering table and the counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "engine/ecs/schedule/observer_directory.h"
#include "engine/ecs/tests/engine_schedule.h"

namespace korvix_engine::schedule {
namespace {

using ecs::Phase;
using testing::EngineSchedule;

// A file that can't be opened gives an empty string and no error, so a wrong working directory
// shows up in the caller as a comparison of the whole dump against nothing.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns a signed index so that -1 can stand for a missing name and stay distinct from 0, the
// first system. In the order a, b, c the name c gives 2 and d gives -1.
std::ptrdiff_t position(const std::vector<std::string>& order, const std::string& name) {
    auto it = std::find(order.begin(), order.end(), name);
    return it == order.end() ? -1 : it - order.begin();
}

// The resolved order of every phase with each system's conditions, and every
// observer with what it answers, as one reviewed text.
TEST(EngineScheduleTest, ResolvedScheduleMatchesTheReviewedDump) {
    EngineSchedule schedule;
    // The order is resolved here, so the dump has to come after it. A schedule that can't be
    // resolved stops the test at this point instead of producing a misleading difference.
    ASSERT_TRUE(schedule.app.finish());
    std::string dump = schedule.app.describe_schedule();
    dump += "Observers:\n";
    // Observers are not part of the phase order, so they are added from the directory resource,
    // one indented line each. They appear in the order the directory holds them, which makes that
    // order part of the comparison.
    for (const std::string& entry : schedule.world().resource<ObserverDirectory>()->entries)
        dump += "  " + entry + "\n";
    // The path is relative, so the test has to run from the directory that contains tests/golden.
    const std::string expected = read_file("tests/golden/schedule.txt");
    EXPECT_EQ(dump, expected) << "the schedule changed; if that is intended, review the diff and update "
                                 "engine/ecs/tests/golden/schedule.txt";
}

// The ordering constraints the design names, phase by phase: first before second.
TEST(EngineScheduleTest, OrderingConstraintsHold) {
    EngineSchedule schedule;
    ASSERT_TRUE(schedule.app.finish());
    // One required pair within a single phase. The names must match the registered system names
    // letter for letter, because they are looked up as strings.
    struct Before {
        Phase phase;
        const char* first;
        const char* second;
    };
    // Rows with a common name form chains; for example pump_events, display_change_handler,
    // debounce_display_changes, refresh_dock_edge and apply_dock_position must run in that order.
    // A pair only needs the right relative order, so other systems may run between the two.
    const std::vector<Before> table = {
        {Phase::Startup, "spawn_initial_displays", "gather_initial_processes"},
        {Phase::Startup, "gather_initial_processes", "spawn_missing_strips"},
        {Phase::PreUpdate, "pump_events", "window_creation_event"},
        {Phase::PreUpdate, "pump_events", "forward_input_events"},
        {Phase::PreUpdate, "pump_events", "display_change_handler"},
        {Phase::PreUpdate, "display_change_handler", "debounce_display_changes"},
        {Phase::PreUpdate, "debounce_display_changes", "refresh_dock_edge"},
        {Phase::PreUpdate, "refresh_dock_edge", "apply_dock_position"},
        {Phase::PreUpdate, "debounce_display_changes", "find_orphaned_workspaces"},
        {Phase::PreUpdate, "handle_toggle_pause", "process_requests"},
        {Phase::PreUpdate, "process_requests", "snapshot_before_commands"},
        {Phase::PreUpdate, "snapshot_before_commands", "handle_fixed_layout_commands"},
        {Phase::PreUpdate, "snapshot_before_commands", "resize_handler"},
        {Phase::PreUpdate, "snapshot_before_commands", "command_quit_handler"},
        {Phase::PreUpdate, "snapshot_before_commands", "command_swap_focus"},
        {Phase::PreUpdate, "snapshot_before_commands", "toggle_tabbed_display_handler"},
        {Phase::PreUpdate, "snapshot_before_commands", "copy_rule_handler"},
        {Phase::PreUpdate, "pump_events", "switch_virtual_workspace_bind"},
        {Phase::PreUpdate, "pump_events", "move_virtual_workspace_bind"},
        {Phase::PreUpdate, "snapshot_before_commands", "switch_virtual_workspace_bind"},
        {Phase::PreUpdate, "snapshot_before_commands", "move_virtual_workspace_bind"},
        {Phase::Update, "track_native_fullscreen", "finish_fullscreen_exit"},
        {Phase::Update, "track_native_fullscreen", "finish_setup"},
        {Phase::Update, "track_native_fullscreen", "window_resized_update_frame"},
        {Phase::Update, "track_native_fullscreen", "window_moved_update_frame"},
        {Phase::Update, "track_native_fullscreen", "apply_window_defaults"},
        {Phase::Update, "track_native_fullscreen", "apply_window_positions"},
        {Phase::Update, "track_native_fullscreen", "apply_window_rules"},
        {Phase::Update, "finish_setup", "sync_strips_with_config"},
        {Phase::Update, "sync_strips_with_config", "apply_window_defaults"},
        {Phase::Update, "apply_window_defaults", "apply_restored_widths"},
        {Phase::Update, "apply_restored_widths", "adopt_tabbed_windows"},
        {Phase::Update, "adopt_tabbed_windows", "apply_window_positions"},
        {Phase::Update, "apply_window_positions", "apply_window_rules"},
        {Phase::Update, "add_existing_process", "add_existing_application"},
        {Phase::Update, "add_existing_application", "finish_setup"},
        {Phase::Update, "window_resized_update_frame", "window_moved_update_frame"},
        {Phase::Update, "window_moved_update_frame", "mouse_up_handler"},
        {Phase::Update, "modifier_drag_system", "mouse_down_handler"},
        {Phase::Update, "mouse_down_handler", "release_held_window"},
        {Phase::Update, "mouse_up_handler", "release_held_window"},
        {Phase::Update, "apply_window_rules", "layout_sizes_changed"},
        {Phase::Update, "layout_sizes_changed", "layout_strip_changed"},
        {Phase::Update, "ensure_visible_in_strip", "position_layout_strips"},
        {Phase::Update, "position_layout_windows", "show_active_workspace"},
        {Phase::Update, "position_layout_windows", "manage_virtual_rows"},
        {Phase::Update, "manage_virtual_rows", "show_active_workspace"},
        {Phase::Update, "swipe_gesture", "release_swipe"},
        {Phase::Update, "apply_scrolling_constraints", "swiping_timeout"},
        {Phase::Update, "detect_focus_rejection", "expire_component_timers"},
        {Phase::PostUpdate, "vertical_strip_layout", "apply_fixed_layouts"},
        {Phase::PostUpdate, "apply_fixed_layouts", "record_parked_frames"},
        {Phase::PostUpdate, "record_parked_frames", "record_original_frames"},
        {Phase::PostUpdate, "record_original_frames", "animate_entities"},
        {Phase::PostUpdate, "record_original_frames", "commit_window_size"},
        {Phase::PostUpdate, "animate_entities", "commit_window_position"},
        {Phase::PostUpdate, "commit_window_position", "verify_window_position"},
        {Phase::PostUpdate, "animate_resize_entities", "commit_window_size"},
        {Phase::PostUpdate, "commit_window_size", "detect_height_floors"},
        {Phase::PostUpdate, "commit_window_size", "learn_minimum_sizes"},
        {Phase::PostUpdate, "animate_entities", "update_overlays"},
        {Phase::PostUpdate, "animate_resize_entities", "update_overlays"},
        {Phase::PostUpdate, "update_overlays", "show_flash_messages"},
        {Phase::PostUpdate, "animate_resize_entities", "autocenter_window_on_focus"},
        {Phase::PostUpdate, "autocenter_window_on_focus", "mouse_follows_focus"},
        {Phase::Last, "restore_on_app_exit", "detect_status_changes"},
        {Phase::Last, "detect_status_changes", "answer_pending_requests"},
        {Phase::Last, "answer_pending_requests", "publish_status_on_change"},
        {Phase::Last, "publish_status_on_change", "vouch_for_status"},
    };
    for (const Before& row : table) {
        const auto order = schedule.app.system_order(row.phase);
        const auto first = position(order, row.first);
        const auto second = position(order, row.second);
        // Both names must be found before the positions are compared. A missing first system would
        // have position -1, which is less than any real index, and the row would pass without
        // checking anything. A missing name ends the test, so the rows after it are not looked at.
        ASSERT_GE(first, 0) << row.first << " is not in " << ecs::phase_name(row.phase);
        ASSERT_GE(second, 0) << row.second << " is not in " << ecs::phase_name(row.phase);
        // A wrong order is reported without stopping, so one run lists every broken pair up to the
        // end of the table.
        EXPECT_LT(first, second) << row.first << " must run before " << row.second;
    }
}

// Catches a system that was dropped or registered twice, which the ordering table can miss because
// it looks only at the names it lists. Update and PostUpdate are not counted here; their contents
// are compared in the golden text.
TEST(EngineScheduleTest, EveryPhaseHasItsFullSetOfSystems) {
    EngineSchedule schedule;
    ASSERT_TRUE(schedule.app.finish());
    EXPECT_EQ(schedule.app.system_order(Phase::Startup).size(), 3u);
    EXPECT_EQ(schedule.app.system_order(Phase::First).size(), 0u);
    // Event intake 3, display chain 4, workspace binds 2 + orphans 1, service chain 4, handlers 22.
    EXPECT_EQ(schedule.app.system_order(Phase::PreUpdate).size(), 36u);
    EXPECT_EQ(schedule.app.system_order(Phase::Last).size(), 5u);
}

TEST(EngineScheduleTest, AFewFramesRunWithoutThePlatform) {
    EngineSchedule schedule;
    for (int i = 0; i < 3; ++i) {
        // The clock is manual, so without this the frames would all see a zero step.
        schedule.clock->advance(std::chrono::milliseconds(16));
        schedule.app.update();
    }
    EXPECT_FALSE(schedule.app.should_exit());
    // The counter goes up once per update, so three updates give exactly 3.
    EXPECT_EQ(schedule.world().resource<ecs::FrameCount>()->value, 3u);
    EXPECT_TRUE(schedule.world().has_resource<ecs::Messages<platform::InputEvent>>());
    EXPECT_TRUE(schedule.world().has_resource<model::FocusHistory>());
    EXPECT_TRUE(schedule.world().has_resource<model::Notices>());
    EXPECT_TRUE(schedule.world().has_resource<model::CommandTarget>());
    EXPECT_TRUE(schedule.world().has_resource<model::SnippetDialect>());
}

// Registration may only fill in what is missing. The two resources inserted first carry values
// that would be lost if it replaced them, while the command target is left out to show that it is
// created, with no window set.
TEST(EngineScheduleTest, RegisterCommandsKeepsResourcesThatAlreadyExist) {
    ecs::App app;
    app.insert_resource(model::SnippetDialect{1});
    app.insert_resource(model::Notices{"column-full", 4});
    register_commands(app, {});
    EXPECT_EQ(app.world().resource<model::SnippetDialect>()->form, 1);
    EXPECT_EQ(app.world().resource<model::Notices>()->count, 4u);
    EXPECT_FALSE(app.world().resource<model::CommandTarget>()->window);
}

TEST(EngineScheduleTest, CommandTargetLastsOneFrame) {
    EngineSchedule schedule;
    // The first update gets the start-up work out of the way, so the target set below meets an
    // ordinary frame.
    schedule.app.update();
    ecs::Entity window = schedule.world().spawn(model::Position{});
    // The test never despawns this window, so an empty target after the next update means the
    // frame itself cleared it. Without that, a command could act on a target left over from an
    // earlier frame.
    schedule.world().resource_mut<model::CommandTarget>()->window = window;
    schedule.app.update();
    EXPECT_FALSE(schedule.world().resource<model::CommandTarget>()->window);
}

}  // namespace
}  // namespace korvix_engine::schedule
