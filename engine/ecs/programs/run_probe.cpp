// korvix-engine with `run` served by the engine's start-up: the program the
// end-to-end tests start. Every other subcommand goes to the ordinary entry.
// The entry point's own `run` is meant to do exactly what main() does here.

#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/ecs/engine_run.h"
#include "engine/main/command_line.h"
#include "engine/main/engine_entry.h"
#include "engine/main/error_report.h"
#include "engine/main/logging.h"

int main(int argc, char** argv) {
    using namespace korvix_engine;
    const std::vector<std::string> args(argv, argv + argc);
    main::ParseOutcome parsed = main::parse_command_line(args, std::cout, std::cerr);
    if (const auto* exit = std::get_if<main::ParseExit>(&parsed)) return exit->status;
    const auto* run = std::get_if<main::SubCmd::Run>(&std::get<main::Ondrik>(parsed).command.value);
    if (run == nullptr) return main::engine_main(args, std::cout, std::cerr);
    main::set_up_logging(main::LogLevel::Info);
    auto status = startup::run_engine(run->socket, run->config);
    if (status) return *status;
    main::report_error(status.error(), std::cerr);
    return 1;
}
