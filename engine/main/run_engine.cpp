#include "engine/main/run_engine.h"

namespace korvix_engine::main {

korvix::Result<int, core::EngineError> run_engine(const SubCmd::Run& /*command*/) {
    return korvix::fail(core::EngineError::invalid_input("run is not available in this build of korvix-engine yet"));
}

}  // namespace korvix_engine::main
