// The command handlers, handed in by whoever assembles the engine. A Command
// enters the model only as an Event of the variant Command; each handler reads
// the Event queue with a reader of its own and takes only the variants it serves. Every handler runs after
// snapshot_before_commands (so pauses, socket dispatch and undo snapshots of the
// frame come first). The gates (window management not paused; for the nine that
// edit a scrolling strip, no fixed layout) are the handlers' own: a gated
// handler still runs, to drop what it receives instead of replaying it later.
// Quitting and the state dump are not gated by the pause.

#include "ecs/schedule.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"

namespace korvix_engine::schedule {

using ecs::Phase;

namespace {

// Empties the target named by a socket action, so it affects only the frame in
// which the request was dispatched.
void clear_command_target(ecs::ResMut<model::CommandTarget> target) {
    if (target.get().window) target->window.reset();
}

ecs::Entry handler(ecs::Entry entry) { return std::move(entry).after("snapshot_before_commands"); }

}  // namespace

void register_commands(ecs::App& app, const CommandHandlers& handlers) {
    app.init_resource<model::Notices>();
    app.init_resource<model::CommandTarget>();
    app.init_resource<model::SnippetDialect>();

    app.add_systems(Phase::PostUpdate, ecs::system("clear_command_target", clear_command_target));

    std::vector<ecs::Entry> placed;
    if (handlers)
        for (ecs::Entry& entry : handlers()) placed.push_back(handler(std::move(entry)));
    if (!placed.empty()) app.add_systems(Phase::PreUpdate, ecs::Entry::of_group(std::move(placed), false));
}

}  // namespace korvix_engine::schedule
