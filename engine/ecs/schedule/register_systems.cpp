// The core of the schedule: what runs once at start-up, the event intake of the
// pre-update phase, the update phase that takes processes and windows into the
// model and keeps it in step with the system, and the post-update phase that
// commits frames, animates, draws overlays and refreshes the menu.

#include <chrono>

#include "ecs/schedule.h"
#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/model/on_screen_windows.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/workspaces/workspace_markers.h"
#include "engine/ecs/service/flash_messages.h"
#include "engine/ecs/focus/focus_decorations.h"
#include "engine/ecs/arrange/frame_commit.h"
#include "engine/ecs/intake/frame_readback.h"
#include "engine/ecs/service/menu_bar_refresh.h"
#include "engine/ecs/window_state/native_fullscreen.h"
#include "engine/ecs/window_state/native_tabs.h"
#include "engine/ecs/schedule/input_forwarding.h"
#include "engine/ecs/intake/process_intake.h"
#include "engine/ecs/intake/strip_spawning.h"
#include "engine/ecs/intake/window_spawning.h"
#include "engine/ecs/focus/focus_intake.h"
#include "engine/ecs/window_state/lifecycle_housekeeping.h"
#include "engine/ecs/session/restored_widths.h"
#include "engine/ecs/schedule/pump_events.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/session/session_restore.h"
#include "engine/ecs/session/session_saving.h"
#include "engine/ecs/service/strip_config_sync.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/intake/window_rules.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::schedule {

using namespace std::chrono_literals;
using ecs::chain;
using ecs::group;
using ecs::Phase;
using ecs::system;

// Fills the start-up, pre-update, update and post-update phases, and creates the resources their
// systems share. Order constraints refer to systems by their label strings, and some name systems
// registered elsewhere, such as lay_out_whole_strips, so a label may only be renamed together with
// each before or after that mentions it. Each call to a run condition makes a separate instance:
// the two every(200ms) below keep separate timers.
void register_systems(ecs::App& app) {
    // The chain fixes the order: displays first, then processes, and strips last, once both
    // earlier steps have run. The start-up scan is not over when this phase ends: it goes on in
    // the update phase, in the chain ending with finish_setup that runs while initializing()
    // holds.
    app.add_systems(Phase::Startup, chain(system("spawn_initial_displays", intake::spawn_initial_displays),
                                          system("gather_initial_processes", intake::gather_initial_processes),
                                          system("spawn_missing_strips", intake::spawn_missing_strips)));

    // The queue may already have been added by whoever assembled the application, so it is added
    // only when absent and an existing one stays as it is. It has to exist before the first frame,
    // because conditions such as input_pending and window_drag_pending take a reader of it as a
    // parameter.
    if (!app.world().has_resource<ecs::Messages<platform::InputEvent>>()) app.add_message<platform::InputEvent>();
    // The once-a-second checks of reap_vanished_windows and fold_stray_native_tabs share it.
    app.init_resource<model::OnScreenWindows>();
    // Position writes a frame sends without waiting for them; see its header.
    app.init_resource<model::PositionWritesInFlight>();

    // Both other systems come after the pump, so they work on the events it moved into the queue
    // in this same frame; ahead of it they would see them a frame late, after the next wait.
    // Between window_creation_event and forward_input_events no order is set, so neither may rely
    // on the other having run.
    app.add_systems(Phase::PreUpdate,
                    group(system("pump_events", pump_events),
                          system("window_creation_event", intake::window_creation_event)
                              .after("pump_events")
                              .acts_outside_on_changes(),
                          system("forward_input_events", forward_input_events).after("pump_events")));

    // Where the parts run in one frame, the constraints give this order: track_native_fullscreen,
    // finish_setup, the placement chain, the read-back of sizes and moves, then
    // lay_out_whole_strips. A pause stops the placement chain but not the read-back, which only an
    // active swipe holds off. Timers advance by frame time, so they fire at most once a frame: at
    // 16 ms a frame every(200ms) first holds on the 13th frame (208 ms), while at the idle pace of
    // about 500 ms it holds on each frame, roughly twice a second.
    app.add_systems(
        Phase::Update,
        group(system("finish_fullscreen_exit", window_state::finish_fullscreen_exit).after("track_native_fullscreen"),
              system("track_native_fullscreen", window_state::track_native_fullscreen)
                  .acts_outside_on_changes()
                  .before("finish_setup")
                  .before("window_resized_update_frame")
                  .before("window_moved_update_frame")
                  .before("apply_window_defaults")
                  .before("apply_window_positions")
                  .before("apply_window_rules"),
              // New windows are placed when they arrive; the windows and the
              // window server are only acted on then.
              chain(system("sync_strips_with_config", service::SyncStripsWithConfig{}),
                    system("apply_window_defaults", intake::apply_window_defaults),
                    system("apply_restored_widths", session::apply_restored_widths),
                    system("adopt_tabbed_windows", window_state::adopt_tabbed_windows).run_if(native_tabs_enabled()),
                    system("apply_window_positions", intake::apply_window_positions),
                    system("apply_window_rules", intake::ApplyWindowRules{}),
                    system("refresh_window_paddings", intake::refresh_window_paddings))
                  .run_if(not_paused())
                  .after("finish_setup")
                  .acts_outside_on_changes(),
              // What the desktop reports of the windows is read before they
              // are laid out: read after, the frame a window still has from
              // the last commit would undo the place just given it.
              chain(system("window_resized_update_frame", intake::window_resized_update_frame),
                    system("window_moved_update_frame", intake::window_moved_update_frame))
                  .run_if(no_active_swipe())
                  .after("apply_window_rules")
                  .before("lay_out_whole_strips")
                  .acts_outside_on_changes(),
              chain(system("add_existing_process", intake::add_existing_process),
                    system("add_existing_application", intake::add_existing_application),
                    system("finish_setup", intake::finish_setup))
                  .run_if(initializing()),
              system("add_launched_process", intake::add_launched_process).run_if(every(200ms)),
              system("promote_fresh_applications", intake::promote_fresh_applications).run_if(every(200ms)),
              system("clear_fresh_timeouts", model::clear_fresh_timeouts).acts_outside_on_changes(),
              system("expire_component_timers", model::expire_component_timers),
              system("reap_vanished_windows", workspaces::reap_vanished_windows)
                  .run_if(not_initializing())
                  .run_if(every_with_on_screen_list(1s)),
              system("fold_stray_native_tabs", window_state::fold_stray_native_tabs)
                  .run_if(native_tabs_enabled())
                  .run_if(not_initializing())
                  .run_if(every_with_on_screen_list(1s)),
              system("resolve_unknown_focus", intake::resolve_unknown_focus).acts_outside_on_changes(),
              system("retry_front_switch", focus::retry_front_switch),
              system("poll_low_power_mode", window_state::poll_low_power_mode).run_if(low_power_tracked()).run_if(every(60s)),
              system("exit_cleanup", session::exit_cleanup),
              system("end_restore_grace", session::end_restore_grace),
              system("persist_state", session::persist_state).run_if(every(300s)),
              system("save_state_on_exit", session::save_state_on_exit)));

    // Moves run as animate, commit, verify, and sizes as animate, then commit after the position
    // commit. The pause gates sit on the commits and the verification, not on the animations, so
    // while paused the animations still step but these commits do not run. Overlays wait for both
    // animations and so use the positions and sizes of this frame; no order is set between them
    // and the commits. Flash messages follow the overlays in the chain but carry none of their
    // conditions. The menu bar is unordered against the rest.
    app.add_systems(
        Phase::PostUpdate,
        group(chain(system("animate_entities", arrange::animate_entities),
                    system("commit_window_position", arrange::commit_window_position)
                        .run_if(not_initializing())
                        .run_if(not_paused()),
                    system("verify_window_position", arrange::verify_window_position)
                        .run_if(not_initializing())
                        .run_if(not_paused())),
              chain(system("animate_resize_entities", arrange::animate_resize_entities),
                    // After the moves: a size owed to a window that moved goes to where it went.
                    system("commit_window_size", arrange::commit_window_size)
                        .run_if(not_initializing())
                        .run_if(not_paused())
                        .after("commit_window_position")),
              chain(system("update_overlays", focus::update_overlays)
                        .run_if(decorations_active())
                        .run_if(not_paused())
                        .run_if(overlay_refresh_needed())
                        .after("animate_entities")
                        .after("animate_resize_entities"),
                    system("show_flash_messages", service::show_flash_messages)),
              system("update_menu_bar", service::update_menu_bar).run_if(menu_refresh_needed())));
}

}  // namespace korvix_engine::schedule
