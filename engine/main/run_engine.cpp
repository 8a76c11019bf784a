#include "engine/main/run_engine.h"

#include "engine/ecs/engine_run.h"

namespace korvix_engine::main {

korvix::Result<int, core::EngineError> run_engine(const SubCmd::Run& command,
                                                  config::KeyboardLayoutService* keyboard_layouts) {
    startup::RunEnvironment environment = startup::process_run_environment();
    environment.keyboard_layouts = keyboard_layouts;
    return startup::run_engine(command.socket, command.config, environment);
}

}  // namespace korvix_engine::main
