/*
 * Runs one command from process arguments to exit status. engine_main parses, and unless that
 * already settled the status, engine_body sets up logging and visits the command with Serve, which
 * calls the code for that subcommand. Errors come back as values and are reported in one place, in
 * engine_main.
 */
#include "engine/main/engine_entry.h"

#include <ostream>

#include "engine/main/error_report.h"
#include "engine/main/logging.h"
#include "engine/main/restore_windows.h"
#include "engine/main/run_command.h"
#include "engine/main/validate_config.h"

namespace korvix_engine::main {

namespace {

using EntryOutcome = korvix::Result<int, core::EngineError>;

// Visitor over SubCmd's variant. It only borrows the streams and services, so it must not outlive
// the call that made it.
struct Serve {
    std::ostream& out;
    std::ostream& err;
    const EntryServices& services;

    EntryOutcome operator()(const SubCmd::Run& run) const { return run_command(run, services.keyboard_layouts); }

    EntryOutcome operator()(const SubCmd::ValidateConfig& validate) const {
        if (services.keyboard_layouts != nullptr) {
            return validate_config(validate.config, *services.keyboard_layouts, out, err);
        }
        return validate_on_desktop(validate, out, err);
    }

    EntryOutcome operator()(const SubCmd::Request& request) const {
        auto sent = send_request(request, out, services.request);
        if (!sent) return korvix::fail(std::move(sent).error());
        return 0;
    }

    EntryOutcome operator()(const SubCmd::RestoreWindows& restore) const { return restore_windows(restore.config); }

    // Overload resolution prefers the exact functions above, so this takes the remaining
    // subcommands. A type newly added to the variant is refused at run time until it gets its own
    // overload; the compiler will not point it out.
    template <class Disabled>
    EntryOutcome operator()(const Disabled&) const {
        return korvix::fail(core::EngineError::invalid_input(kDisabledSubcommand));
    }
};

}  // namespace

EntryOutcome engine_body(const Ondrik& command, std::ostream& out, std::ostream& err, const EntryServices& services) {
    bool is_run = std::holds_alternative<SubCmd::Run>(command.command.value) ||
                  std::holds_alternative<SubCmd::RestoreWindows>(command.command.value);
    set_up_logging(is_run ? LogLevel::Info : LogLevel::Warn);
    return std::visit(Serve{out, err, services}, command.command.value);
}

int engine_main(std::span<const std::string> args, std::ostream& out, std::ostream& err,
                const EntryServices& services) {
    ParseOutcome parsed = parse_command_line(args, out, err);
    // The parser has already written its text, so nothing is added.
    if (const auto* exit = std::get_if<ParseExit>(&parsed)) return exit->status;
    auto outcome = engine_body(std::get<Ondrik>(parsed), out, err, services);
    if (outcome) return *outcome;
    report_error(outcome.error(), err);
    return 1;
}

}  // namespace korvix_engine::main
