#pragma once
// Every command handler as a system of the schedule, under its own name.
// Whoever assembles the engine hands them to the schedule (command_handlers),
// which places them after the frame's undo snapshot.

#include <vector>

#include "ecs/schedule.h"

namespace korvix_engine::commands {

ecs::Entry resize_handler();
ecs::Entry resize_vertical_handler();
ecs::Entry center_handler();
ecs::Entry full_width_handler();
ecs::Entry equalize_handler();
ecs::Entry balance_handler();
ecs::Entry stack_windows_handler();
ecs::Entry snap_handler();
ecs::Entry command_quit_handler();
ecs::Entry command_restart_handler();
ecs::Entry print_internal_state_handler();
ecs::Entry mouse_to_next_display();
ecs::Entry to_next_display_handler();
ecs::Entry manage_handler();
ecs::Entry focus_handler();
ecs::Entry focus_unmanaged_handler();
ecs::Entry focus_managed_handler();
ecs::Entry raise_floating_handler();
ecs::Entry toggle_floating_layer_handler();
ecs::Entry command_swap_focus();
ecs::Entry toggle_tabbed_display_handler();
ecs::Entry copy_rule_handler();

// All 22, in schedule order.
std::vector<ecs::Entry> command_handlers();

}  // namespace korvix_engine::commands
