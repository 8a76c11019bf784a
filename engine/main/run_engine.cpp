/*
 * Takes the schedule's own process environment, sets the caller's keyboard layouts in it and
 * returns whatever the schedule's run_engine gives for the command's socket and configuration.
 */
#include "engine/main/run_engine.h"

#include "engine/ecs/schedule/engine_run.h"

namespace korvix_engine::main {

korvix::Result<int, core::EngineError> run_engine(const SubCmd::Run& command,
                                                  config::KeyboardLayoutService* keyboard_layouts) {
    schedule::RunEnvironment environment = schedule::process_run_environment();
    environment.keyboard_layouts = keyboard_layouts;
    return schedule::run_engine(command.socket, command.config, environment);
}

}  // namespace korvix_engine::main
