/*
 * Wraps each command body in a system entry and gathers the entries into one list. Every factory
 * goes through handler_entry, which pairs the body's own name with a CommandHandler made for that
 * body type. command_handlers then calls the factories in turn, so a caller can take a single
 * entry or the whole set.
 */
#include "engine/commands/handlers.h"

#include "engine/commands/command_handler.h"
#include "engine/commands/display_commands.h"
#include "engine/commands/engine_commands.h"
#include "engine/commands/floating_commands.h"
#include "engine/commands/focus_commands.h"
#include "engine/commands/rule_snippet.h"
#include "engine/commands/size_commands.h"
#include "engine/commands/stack_commands.h"
#include "engine/commands/view_commands.h"

namespace korvix_engine::commands {

namespace {

// Body must supply a static `name` and whatever CommandHandler asks of it, as the command structs
// do with gate, needs, accepts and the call operator. The choice is made at compile time, and the
// handler is built with no arguments.
template <class Body>
ecs::Entry handler_entry() {
    return ecs::system(Body::name, CommandHandler<Body>{});
}

}  // namespace

ecs::Entry resize_handler() { return handler_entry<ResizeCommand>(); }
ecs::Entry resize_vertical_handler() { return handler_entry<ResizeVerticalCommand>(); }
ecs::Entry center_handler() { return handler_entry<CenterCommand>(); }
ecs::Entry full_width_handler() { return handler_entry<FullWidthCommand>(); }
ecs::Entry equalize_handler() { return handler_entry<EqualizeCommand>(); }
ecs::Entry balance_handler() { return handler_entry<BalanceCommand>(); }
ecs::Entry stack_windows_handler() { return handler_entry<StackCommand>(); }
ecs::Entry snap_handler() { return handler_entry<SnapCommand>(); }
ecs::Entry command_quit_handler() { return handler_entry<QuitCommand>(); }
ecs::Entry command_restart_handler() { return handler_entry<RestartCommand>(); }
ecs::Entry print_internal_state_handler() { return handler_entry<PrintStateCommand>(); }
ecs::Entry mouse_to_next_display() { return handler_entry<MouseToNextDisplayCommand>(); }
ecs::Entry to_next_display_handler() { return handler_entry<ToNextDisplayCommand>(); }
ecs::Entry manage_handler() { return handler_entry<ManageCommand>(); }
ecs::Entry focus_handler() { return handler_entry<FocusCommand>(); }
ecs::Entry focus_unmanaged_handler() { return handler_entry<FocusUnmanagedCommand>(); }
ecs::Entry focus_managed_handler() { return handler_entry<FocusManagedCommand>(); }
ecs::Entry raise_floating_handler() { return handler_entry<RaiseFloatingCommand>(); }
ecs::Entry toggle_floating_layer_handler() { return handler_entry<ToggleFloatingLayerCommand>(); }
ecs::Entry command_swap_focus() { return handler_entry<SwapCommand>(); }
ecs::Entry toggle_tabbed_display_handler() { return handler_entry<ToggleTabsCommand>(); }
ecs::Entry copy_rule_handler() { return handler_entry<CopyRuleCommand>(); }

// Makes fresh entries on each call; nothing is cached.
std::vector<ecs::Entry> command_handlers() {
    std::vector<ecs::Entry> entries;
    // The table holds the factories themselves, and the entries come out in the order written
    // here. A new command needs both a factory above and a place in this table, because a factory
    // missing from it still compiles but its entry is absent from the list.
    for (ecs::Entry (*make)() :
         {resize_handler, resize_vertical_handler, center_handler, full_width_handler, equalize_handler,
          balance_handler, stack_windows_handler, snap_handler, command_quit_handler, command_restart_handler,
          print_internal_state_handler, mouse_to_next_display, to_next_display_handler, manage_handler,
          focus_handler, focus_unmanaged_handler, focus_managed_handler, raise_floating_handler,
          toggle_floating_layer_handler, command_swap_focus, toggle_tabbed_display_handler, copy_rule_handler})
        entries.push_back(make());
    return entries;
}

}  // namespace korvix_engine::commands
