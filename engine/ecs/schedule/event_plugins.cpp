// The lifecycle observers with the systems that turn Event messages into model
// changes, and the six plugins that each wire one area: pointer, scrolling,
// workspaces, layout, focus and displays. Systems that reach the windows, the
// applications or the window server only to answer an event or a change in the
// model say so (acts_outside_on_changes), so an idle frame skips them.

#include <chrono>

#include "ecs/hierarchy.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/displays/active_display.h"
#include "engine/ecs/displays/display_reconciliation.h"
#include "engine/ecs/displays/orphaned_strips.h"
#include "engine/ecs/workspaces/row_commands.h"
#include "engine/ecs/workspaces/row_moves.h"
#include "engine/ecs/workspaces/row_visibility.h"
#include "engine/ecs/workspaces/spaces.h"
#include "engine/ecs/workspaces/workspace_markers.h"
#include "engine/ecs/window_state/marker_observers.h"
#include "engine/ecs/window_state/system_event_triggers.h"
#include "engine/ecs/window_state/window_state_observers.h"
#include "engine/ecs/arrange/layout_systems.h"
#include "engine/ecs/arrange/reshuffle_systems.h"
#include "engine/ecs/arrange/whole_strip_layout.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/intake/frame_readback.h"
#include "engine/ecs/intake/process_intake.h"
#include "engine/ecs/intake/window_spawning.h"
#include "engine/ecs/focus/focus_centring.h"
#include "engine/ecs/focus/focus_intake.h"
#include "engine/ecs/focus/focus_observers.h"
#include "engine/ecs/focus/focus_repair.h"
#include "engine/ecs/pointer/focus_follows_mouse.h"
#include "engine/ecs/pointer/modifier_drag.h"
#include "engine/ecs/pointer/pointer_buttons.h"
#include "engine/ecs/pointer/pointer_motion.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/observer_directory.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/scroll/scroll_systems.h"
#include "engine/ecs/session/session_restore.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::schedule {

using namespace std::chrono_literals;
using ecs::chain;
using ecs::group;
using ecs::OnAdd;
using ecs::Phase;
using ecs::system;
using ecs::Trigger;
using namespace model;

// Wires the systems of this group into Update and the observers beside them. The systems run at a
// set phase of the frame, while an observer answers a trigger or a marker being added or removed,
// so no phase or ordering applies to it.
void register_triggers(ecs::App& app) {
    // The group is not a chain and names no neighbours, so nothing here fixes an order among these
    // systems: one that comes to depend on another's result needs its own before or after. There
    // is no pause, Mission Control or start-up condition either, so these events are still taken
    // in while the pointer and layout systems are held back.
    app.add_systems(Phase::Update,
                    group(system("front_switch_trigger", focus::front_switch_trigger), system("window_focused_trigger", focus::window_focused_trigger),
                          system("mission_control_trigger", window_state::mission_control_trigger), system("await_process_ready", intake::await_process_ready),
                          system("space_change_trigger", workspaces::space_change_trigger), system("window_destroyed_trigger", window_state::window_destroyed_trigger),
                          system("window_title_changed_trigger", window_state::window_title_changed_trigger), system("config_watch_trigger", window_state::config_watch_trigger),
                          system("theme_changed_trigger", window_state::theme_changed_trigger), ecs::system("check_resize_timeout", intake::check_resize_timeout),
                          system("window_visibility_trigger", window_state::window_visibility_trigger))
                        .acts_outside_on_changes());

    // The string is just the registered name. What an observer answers is read from its function's
    // first parameter, so a new name changes the directory entry and the logs, while a new first
    // parameter changes the wiring.
    observe(app, "window_unmanaged_trigger", window_state::window_unmanaged_trigger);
    observe(app, "window_managed_trigger", window_state::window_managed_trigger);
    observe(app, "window_minimized_trigger", window_state::window_minimized_trigger);
    observe(app, "spawn_window_trigger", intake::spawn_window_trigger);
    observe(app, "requeue_event_trigger", window_state::forward_event_trigger);
    observe(app, "remove_despawned_window", window_state::remove_despawned_window);
    observe(app, "restore_window_state", session::restore_window_state);
}

// Splits pointer work by when it may run: handlers that need fresh input, the modifier drag with
// conditions of its own, and a release step that runs in each frame.
void MouseEventsPlugin::build(ecs::App& app) const {
    // The inner condition covers the first three handlers only. A button pressed before Mission
    // Control opens and let go while it shows still reaches mouse_up_handler, so a drag is not
    // left open. The two outer conditions cover all six: without input, or while paused, the group
    // is skipped. The mouse-up handler waits for window_moved_update_frame so that it works with
    // the frames read in this pass, and hold_while_dragging comes before the timers expire so that
    // a drag counts before a timed component can run out.
    app.add_systems(Phase::Update,
                    group(group(system("focus_follows_mouse_handler", pointer::focus_follows_mouse_handler),
                                system("mouse_moved_handler", pointer::mouse_moved_handler),
                                system("mouse_down_handler", pointer::mouse_down_handler))
                              .run_if(mission_control_hidden()),
                          system("mouse_up_handler", pointer::mouse_up_handler).after("window_moved_update_frame"),
                          system("hold_while_dragging", pointer::hold_while_dragging).before("expire_component_timers"),
                          system("mouse_motion_tracker", pointer::mouse_motion_tracker))
                        .run_if(input_pending())
                        .run_if(not_paused()));
    // Runs ahead of mouse_down_handler, so a press that belongs to a modifier drag is seen here
    // first. It is gated by window_drag_pending instead of input_pending, and all four conditions
    // must hold: a pending drag is left alone while Mission Control shows, the service is not
    // ready or the engine is paused.
    app.add_systems(Phase::Update, system("modifier_drag_system", pointer::ModifierDragSystem{})
                                       .run_if(window_drag_pending())
                                       .run_if(mission_control_hidden())
                                       .run_if(service_ready())
                                       .run_if(not_paused())
                                       .before("mouse_down_handler"));
    // Carries no run condition on purpose of order alone: it comes after both button handlers, and
    // still runs in frames where they are skipped, such as a paused one or one without input.
    app.add_systems(Phase::Update,
                    system("release_held_window", pointer::release_held_window)
                        .after("mouse_down_handler")
                        .after("mouse_up_handler"));
}

// Registers the whole layout as one chain, from strip sizes through to window positions, so that a
// change can travel all the way down within a single frame.
void LayoutEventsPlugin::build(ecs::App& app) const {
    // Each step reads what the steps before it settled: strips are laid out and reshuffled first,
    // then scrolled to keep the focus in view, then positioned, and the windows come last because
    // their places depend on the strip's. Moving a step up makes it work with the last frame's
    // values. The chain follows finish_setup, apply_window_positions and apply_window_rules so
    // that it lays out their results in the same frame, and it does not run while the engine
    // initializes.
    app.add_systems(Phase::Update,
                    chain(ecs::system("lay_out_whole_strips", arrange::lay_out_whole_strips),
                          ecs::system("layout_sizes_changed", arrange::layout_sizes_changed),
                          ecs::system("layout_strip_changed", arrange::layout_strip_changed),
                          ecs::system("reshuffle_layout_strip", arrange::reshuffle_layout_strip),
                          ecs::system("ensure_visible_in_strip", arrange::ensure_visible_in_strip),
                          ecs::system("keep_focus_in_view", arrange::keep_focus_in_view),
                          ecs::system("position_layout_strips", arrange::position_layout_strips),
                          ecs::system("position_layout_windows", arrange::position_layout_windows))
                        .run_if(not_initializing())
                        .after("finish_setup")
                        .after("apply_window_positions")
                        .after("apply_window_rules")
                        // A row move takes the window out of the row in use, and
                        // that row is hidden right after: laid out in between,
                        // its other windows would first slide into the gap on screen.
                        .before("manage_virtual_rows")
                        .before("show_active_workspace")
                        .acts_outside_on_changes());
}

void ScrollEventsPlugin::build(ecs::App& app) const {
    // Only the two gesture readers need input. The rest of the chain has no such condition,
    // because a strip must go on gliding and snapping after the fingers lift and no more events
    // arrive. Within the chain the forces are applied first, the integrator then moves the strip,
    // and the constraints come after it so that they act on the new position. Pausing stops the
    // whole group, including motion already under way.
    app.add_systems(
        Phase::Update,
        group(system("vertical_swipe_gesture", scroll::vertical_swipe_gesture)
                  .run_if(mission_control_hidden())
                  .run_if(input_pending()),
              chain(system("swipe_gesture", scroll::swipe_gesture).run_if(mission_control_hidden()).run_if(input_pending()),
                    system("release_swipe", scroll::release_swipe),
                    system("apply_spring_snap", scroll::ApplySpringSnapSystem{scroll::apply_spring_snap}),
                    system("apply_inertia", scroll::ApplyInertiaSystem{scroll::apply_inertia}),
                    system("apply_snap_force", scroll::ApplySnapForceSystem{scroll::apply_snap_force}),
                    system("scrolling_integrator", scroll::scrolling_integrator),
                    system("apply_scrolling_constraints",
                           scroll::ApplyScrollingConstraintsSystem{scroll::apply_scrolling_constraints}),
                    system("swiping_timeout", scroll::swiping_timeout).acts_outside_on_changes()))
            .run_if(not_paused()));
}

void DisplayEventsPlugin::build(ecs::App& app) const {
    // Runs in PreUpdate right behind pump_events, so a display change is handled in the frame that
    // delivers it and the Update systems, layout among them, see the result. The chain puts the
    // Dock steps after the display steps, as they work on the displays that those leave behind.
    app.add_systems(Phase::PreUpdate,
                    chain(system("display_change_handler", displays::display_change_handler),
                          system("debounce_display_changes", displays::debounce_display_changes),
                          system("refresh_dock_edge", displays::refresh_dock_edge),
                          system("apply_dock_position", displays::apply_dock_position))
                        .after("pump_events")
                        .acts_outside_on_changes());
    // Neither the chain's order nor its place after pump_events covers these two observers: they
    // run when what they watch happens.
    observe(app, "refresh_display_geometry_trigger", window_state::refresh_display_insets);
    observe(app, "cleanup_active_display_marker", displays::cleanup_active_display_marker);
}

void WorkspaceEventsPlugin::build(ecs::App& app) const {
    // Row commands come from key presses and from socket requests: they run once
    // the frame's events and requests are in (the service orders its request
    // chain before them), so a key takes effect in its own frame and a reply
    // shows the row it asked for.
    app.add_systems(Phase::PreUpdate,
                    group(system("switch_virtual_workspace_bind", workspaces::switch_virtual_workspace_bind),
                          system("move_virtual_workspace_bind", workspaces::move_virtual_workspace_bind))
                        .after("pump_events"));
    // Looks once a second rather than in each frame, and after the debounce step, so that it
    // judges the displays as this frame has settled them.
    app.add_systems(Phase::PreUpdate,
                    system("find_orphaned_workspaces", displays::find_orphaned_workspaces)
                        .after("debounce_display_changes")
                        .run_if(every(1s)));
    // The one order fixed inside this group is manage_virtual_rows before show_active_workspace.
    // With the layout chain's own constraints a frame runs layout, then rows, then visibility. The
    // two detect systems wait until initialization ends, because windows still being placed would
    // look like moved ones; the others run during start-up too. Reaping empty strips also depends
    // on its setting.
    app.add_systems(Phase::Update,
                    group(system("reap_empty_workspace_strips", workspaces::reap_empty_workspace_strips)
                              .run_if(reap_empty_workspaces_enabled()),
                          system("detect_moved_windows", workspaces::detect_moved_windows)
                              .run_if(not_initializing())
                              .acts_outside_on_changes(),
                          system("detect_windows_moved_between_spaces",
                                 workspaces::detect_windows_moved_between_spaces)
                              .run_if(not_initializing())
                              .acts_outside_on_changes(),
                          system("normalize_workspace_strips", workspaces::normalize_workspace_strips),
                          system("workspace_change_handler", workspaces::workspace_change_handler).acts_outside_on_changes(),
                          system("workspace_created_handler", workspaces::workspace_created_handler),
                          system("show_active_workspace", workspaces::show_active_workspace),
                          system("manage_virtual_rows", workspaces::manage_virtual_rows)
                              .before("show_active_workspace")));
    // Left to PostUpdate, so the Update systems of the frame have finished with a workspace before
    // its destruction is handled.
    app.add_systems(Phase::PostUpdate,
                    system("workspace_destroyed_handler", workspaces::workspace_destroyed_handler).acts_outside_on_changes());
    observe(app, "cleanup_active_workspace_marker", workspaces::cleanup_active_workspace_marker);
    observe(app, "cleanup_selected_space_marker", workspaces::cleanup_selected_space_marker);
}

void FocusEventsPlugin::build(ecs::App& app) const {
    // Inserted before the systems and observers of this plugin are registered, so the history
    // exists, empty, by the first frame.
    app.insert_resource(FocusHistory{});
    // The rejection check must come before expire_component_timers: a timed component that runs
    // out in this frame would otherwise be gone before the check could see it.
    app.add_systems(Phase::Update,
                    group(system("detect_focus_rejection", focus::detect_focus_rejection).before("expire_component_timers"),
                          system("fix_window_size_on_focus", focus::fix_window_size_on_focus))
                        .acts_outside_on_changes());
    // The order is resize animation, centring, then the pointer: centring needs the window's new
    // size, and the pointer must go to where centring leaves the window, not to where it was. The
    // lost-focus check stands outside that order and is tried once a second.
    app.add_systems(Phase::PostUpdate,
                    group(system("autocenter_window_on_focus", focus::autocenter_window_on_focus)
                              .after("animate_resize_entities"),
                          system("mouse_follows_focus", focus::mouse_follows_focus).after("autocenter_window_on_focus"),
                          system("recover_lost_focus", focus::recover_lost_focus).run_if(every(1s)))
                        .acts_outside_on_changes());

    observe(app, "focus_lost_trigger", window_state::dim_unfocused_window);
    observe(app, "focus_gained_trigger", focus::focus_gained_trigger);
    observe(app, "maintain_focus_singleton", focus::maintain_focus_singleton);
    observe(app, "maintain_verify_focus_singleton", focus::maintain_verify_focus_singleton);
    observe(app, "virtual_strip_activated", focus::virtual_strip_activated);
    observe(app, "window_added_trigger", window_state::requeue_stray_focus);
    observe(app, "focus_request_trigger", window_state::focus_window_trigger);
    // Two observers share this name, since a function watches just one thing through its first
    // parameter: one answers the focus request, the other the focus gained. Both are registered
    // and both get a directory entry, so a search by name finds two.
    observe(app, "refresh_focused_tabs_trigger", model::refresh_tabs_on_focus_request);
    observe(app, "refresh_focused_tabs_trigger", model::refresh_tabs_on_focus_gained);
    observe(app, "raise_floating_windows_trigger", window_state::raise_window_trigger);
}

// The order of these calls is not the order in which systems run. Workspaces are added before
// layout, yet manage_virtual_rows runs after the layout chain, because the chain names it in a
// before constraint. Such constraints cross plugins by string, so renaming a system means changing
// each string that refers to it.
void add_engine_plugins(ecs::App& app, const CommandHandlers& command_handlers) {
    app.add_plugin(MouseEventsPlugin{});
    app.add_plugin(ScrollEventsPlugin{});
    app.add_plugin(WorkspaceEventsPlugin{});
    app.add_plugin(LayoutEventsPlugin{});
    app.add_plugin(FocusEventsPlugin{});
    app.add_plugin(DisplayEventsPlugin{});
    // The lambda adapts register_commands to the one-argument form of the other two. It holds a
    // reference to the caller's handlers, which must stay alive until the lambda has run.
    app.add_plugins(register_triggers, register_systems,
                    [&command_handlers](ecs::App& built) { register_commands(built, command_handlers); });
}

}  // namespace korvix_engine::schedule
