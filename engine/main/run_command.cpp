/*
 * Connects the `run` and `validate-config` subcommands to a desktop. For a run it fills a
 * RunEnvironment with the functions the schedule calls to open the desktop, watch signals and the
 * parent process, and restore windows after a crash, then passes control to the schedule.
 * Validation opens a desktop itself, just to learn its keyboard layout.
 */
#include "engine/main/run_command.h"

#include "engine/commands/handlers.h"
#include "engine/core/keyboard_layout.h"
#include "engine/ecs/schedule/engine_run.h"
#include "engine/main/validate_config.h"
#include "engine/manager/panic_restore.h"
#include "engine/platform/keyboard_layouts.h"
#include "engine/service/process_watchers.h"
#include "sim/wire/desktop_ports.h"

namespace korvix_engine::main {

namespace {

// The one place that chooses the desktop (the korvix-sim daemon at
// KORVIX_SIM_SOCKET, else one in this process) and hands the schedule its
// command handlers.
schedule::RunEnvironment process_run_environment() {
    schedule::RunEnvironment environment;
    environment.open_desktop = [](std::function<void()> on_lost) { return korvix::sim::open_desktop_ports(on_lost); };
    environment.exit_on_signal = service::install_exit_on_signal;
    environment.watch_parent = service::watch_parent_process;
    environment.install_crash_hook = manager::install_panic_restore;
    environment.command_handlers = commands::command_handlers;
    return environment;
}

}  // namespace

int validate_on_desktop(const SubCmd::ValidateConfig& command, std::ostream& out, std::ostream& err) {
    auto desktop = korvix::sim::open_desktop_ports();
    if (!desktop) {
        // The failure to open is not reported: a verdict on the configuration is still given.
        config::FixedKeyboardLayoutService unreadable(nullptr);
        return validate_config(command.config, unreadable, out, err);
    }
    // The desktop is a local of this function, so it stays open until the validation has returned.
    platform::PortKeyboardLayouts layouts((*desktop)->text_input());
    return validate_config(command.config, layouts, out, err);
}

korvix::Result<int, core::EngineError> run_command(const SubCmd::Run& command,
                                                   config::KeyboardLayoutService* keyboard_layouts) {
    schedule::RunEnvironment environment = process_run_environment();
    // Null is passed on as it is.
    environment.keyboard_layouts = keyboard_layouts;
    return schedule::run_engine(command.socket, command.config, environment);
}

}  // namespace korvix_engine::main
