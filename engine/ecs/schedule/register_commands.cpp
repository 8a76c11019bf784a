// The command handlers. A Command enters the model only as an Event of the
// variant Command; each handler reads the Event queue with a reader of its own
// and takes only the variants it serves. Every handler runs after
// snapshot_before_commands (so pauses, socket dispatch and undo snapshots of the
// frame come first) and only while window management is not paused; the nine
// that edit a scrolling strip also wait for commands_enabled.

#include "ecs/schedule.h"
#include "engine/ecs/schedule/pending_systems.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/service/service_state.h"

namespace korvix_engine::schedule {

using ecs::group;
using ecs::Phase;

namespace {

// Empties the target named by a socket action, so it affects only the frame in
// which the request was dispatched.
void clear_command_target(ecs::ResMut<model::CommandTarget> target) {
    if (target.get().window) target->window.reset();
}

ecs::Entry handler(const char* name) { return pending(name).after("snapshot_before_commands"); }
ecs::Entry editing_handler(const char* name) { return handler(name).run_if(commands_enabled()); }

}  // namespace

void register_commands(ecs::App& app) {
    app.init_resource<model::Notices>();
    app.init_resource<model::CommandTarget>();

    app.add_systems(Phase::PostUpdate, ecs::system("clear_command_target", clear_command_target));

    app.add_systems(Phase::PreUpdate,
                    group(editing_handler("resize_handler"), editing_handler("resize_vertical_handler"),
                          editing_handler("center_handler"), editing_handler("full_width_handler"),
                          editing_handler("equalize_handler"), editing_handler("balance_handler"),
                          editing_handler("stack_windows_handler"), editing_handler("snap_handler"),
                          handler("command_quit_handler"), handler("command_restart_handler"),
                          handler("print_internal_state_handler"), handler("mouse_to_next_display"),
                          handler("to_next_display_handler"), handler("manage_handler"), handler("focus_handler"),
                          handler("focus_unmanaged_handler"), handler("focus_managed_handler"),
                          handler("raise_floating_handler"), handler("toggle_floating_layer_handler"),
                          handler("command_swap_focus"))
                        .run_if(not_paused()));

    app.init_resource<model::SnippetDialect>();

    app.add_systems(Phase::PreUpdate,
                    group(editing_handler("toggle_tabbed_display_handler"), handler("copy_rule_handler"))
                        .run_if(not_paused()));
}

}  // namespace korvix_engine::schedule
