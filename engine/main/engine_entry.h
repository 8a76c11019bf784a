#pragma once
// The body of the korvix-engine process: from the process arguments to the exit
// status. Parses the command line, sets up logging, refuses the disabled
// subcommands and serves run, validate-config and request.
//
// Exit statuses: 0 success (also after help or version); 1 when the body
// returns an error (reported as "Error: <debug form>") or validate-config
// rejects the file; 2 usage error; 77 Accessibility permission missing.

#include <iosfwd>
#include <span>
#include <string>

#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/main/command_line.h"
#include "engine/main/request_client.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::main {

inline constexpr const char* kDisabledSubcommand =
    "Korvix supports only run, request and validate-config; upstream service commands are disabled";

// What the body takes from its surroundings; the defaults serve the real process.
struct EntryServices {
    // The keyboard layout bindings are checked against; none: the desktop's layout in use.
    config::KeyboardLayoutService* keyboard_layouts = nullptr;
    RequestOptions request;
};

// The served subcommand's exit status, or the error to report.
korvix::Result<int, core::EngineError> engine_body(const Ondrik& command, std::ostream& out, std::ostream& err,
                                                   const EntryServices& services);

// The whole process: `args` are the process arguments, the program first.
int engine_main(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const EntryServices& services = {});

}  // namespace korvix_engine::main
