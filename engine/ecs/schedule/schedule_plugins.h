#pragma once
// The nine plugins that wire every system, observer and command handler of the
// engine into the schedule. Application assembly adds them in this order:
//   MouseEventsPlugin, ScrollEventsPlugin, WorkspaceEventsPlugin,
//   LayoutEventsPlugin, FocusEventsPlugin, DisplayEventsPlugin,
//   register_triggers, register_systems, register_commands.
// The schedule they build is fixed once the application is built.

#include <functional>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"

namespace korvix_engine::schedule {

// The start-up chain, the InputEvent queue, event intake (pre-update), the
// eighteen entries of the update phase and the four of the post-update phase.
void register_systems(ecs::App& app);

// The lifecycle observers and the ten systems that turn Event messages into
// model changes.
void register_triggers(ecs::App& app);

// The command handlers' schedule entries, in order. The schedule does not know
// them: whoever assembles the engine hands them in (engine/main, the tests).
using CommandHandlers = std::function<std::vector<ecs::Entry>()>;

// Notices, CommandTarget and SnippetDialect, the command handlers (pre-update,
// after snapshot_before_commands) and clear_command_target (post-update).
void register_commands(ecs::App& app, const CommandHandlers& handlers);

// Pointer handlers, held windows and the modifier drag (update phase).
struct MouseEventsPlugin {
    void build(ecs::App& app) const;
};
// Swipes and the scroll physics chain (update phase).
struct ScrollEventsPlugin {
    void build(ecs::App& app) const;
};
// Virtual workspaces, Spaces and orphaned strips, with their marker observers.
struct WorkspaceEventsPlugin {
    void build(ecs::App& app) const;
};
// The layout chain (update phase).
struct LayoutEventsPlugin {
    void build(ecs::App& app) const;
};
// FocusHistory and the focus systems and observers.
struct FocusEventsPlugin {
    void build(ecs::App& app) const;
};
// The display chain (pre-update phase) and its observers.
struct DisplayEventsPlugin {
    void build(ecs::App& app) const;
};

// All nine, in assembly order.
void add_engine_plugins(ecs::App& app, const CommandHandlers& command_handlers);

}  // namespace korvix_engine::schedule
