// The command handlers. A Command enters the model only as an Event of the
// variant Command; each handler reads the Event queue with a reader of its own
// and takes only the variants it serves. Every handler runs after
// snapshot_before_commands (so pauses, socket dispatch and undo snapshots of the
// frame come first). The gates (window management not paused; for the nine that
// edit a scrolling strip, no fixed layout) are the handlers' own: a gated
// handler still runs, to drop what it receives instead of replaying it later.
// Quitting and the state dump are not gated by the pause.

#include "ecs/schedule.h"
#include "engine/commands/handlers.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"

namespace korvix_engine::schedule {

using ecs::group;
using ecs::Phase;

namespace {

// Empties the target named by a socket action, so it affects only the frame in
// which the request was dispatched.
void clear_command_target(ecs::ResMut<model::CommandTarget> target) {
    if (target.get().window) target->window.reset();
}

ecs::Entry handler(ecs::Entry entry) { return std::move(entry).after("snapshot_before_commands"); }

}  // namespace

void register_commands(ecs::App& app) {
    app.init_resource<model::Notices>();
    app.init_resource<model::CommandTarget>();

    app.add_systems(Phase::PostUpdate, ecs::system("clear_command_target", clear_command_target));

    namespace c = commands;
    app.add_systems(Phase::PreUpdate,
                    group(handler(c::resize_handler()), handler(c::resize_vertical_handler()),
                          handler(c::center_handler()), handler(c::full_width_handler()),
                          handler(c::equalize_handler()), handler(c::balance_handler()),
                          handler(c::stack_windows_handler()), handler(c::snap_handler()),
                          handler(c::command_quit_handler()), handler(c::command_restart_handler()),
                          handler(c::print_internal_state_handler()), handler(c::mouse_to_next_display()),
                          handler(c::to_next_display_handler()), handler(c::manage_handler()),
                          handler(c::focus_handler()), handler(c::focus_unmanaged_handler()),
                          handler(c::focus_managed_handler()), handler(c::raise_floating_handler()),
                          handler(c::toggle_floating_layer_handler()), handler(c::command_swap_focus())));

    app.init_resource<model::SnippetDialect>();

    app.add_systems(Phase::PreUpdate,
                    group(handler(c::toggle_tabbed_display_handler()), handler(c::copy_rule_handler())));
}

}  // namespace korvix_engine::schedule
