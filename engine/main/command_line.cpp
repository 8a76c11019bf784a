/*
 * Turns the process arguments into a typed command or an exit status, with CLI11 doing the
 * parsing. The values of send-cmd are split off first, then a tree of subcommands is built in a
 * Definition, whose members receive the argument texts while the parser runs. Help, version and
 * parse errors are written to the given streams and end in a ParseExit. What is left is checked
 * for help requests, invalid text and missing nested subcommands, in that order, before the
 * position of the parsed subcommand selects the variant to return. Those positions tie the tables,
 * the enum and the variants together, so their orders must agree.
 */
#include "engine/main/command_line.h"

#include <CLI/CLI.hpp>

#include <array>
#include <deque>
#include <memory>
#include <ostream>

#include "base/utf8/utf8.h"

namespace korvix_engine::main {

namespace {

constexpr const char* kAbout = "Korvix native scrolling window engine";
constexpr const char* kHelpAbout = "Print this message or the help of the given subcommand(s)";
constexpr const char* kListedGroup = "Subcommands";

struct SubcommandSpec {
    const char* name;
    const char* about;
    // False puts the subcommand in the empty group, which CLI11 leaves out of the help listing
    // while still parsing it.
    bool shown;
};

// Declaration order: the order of the help listing and of SubCmd's variants.
constexpr std::array<SubcommandSpec, 17> kSubcommands = {{
    {"launch", "Launches the `ondrik` daemon directly in the console (default behavior)", false},
    {"run", "Run the `Korvix` engine using the versioned JSON socket API", true},
    {"validate-config", "Validate JSON configuration without Accessibility permission or window access", true},
    {"request", "Send one versioned JSON request to the `Korvix` engine", true},
    {"install", "Installs the `ondrik` daemon as a background service", false},
    {"uninstall", "Uninstalls the `ondrik` background service", false},
    {"reinstall", "Reinstalls the `ondrik` background service", false},
    {"install-app", "Installs a Ondrik app launcher to `~/Applications`", false},
    {"uninstall-app", "Uninstalls the Ondrik app launcher from `~/Applications`", false},
    {"start", "Starts the `ondrik` background service", false},
    {"stop", "Stops the `ondrik` background service", false},
    {"restart", "Restarts the `ondrik` background service", false},
    {"send-cmd", "Sends a command via a Unix socket to the running `ondrik` daemon", false},
    {"query", "Queries structured state from the running daemon", false},
    {"subscribe", "Subscribes to structured state events from the running daemon", false},
    {"state", "Reads and writes the script state store, the same one `ondrik.state` gives a Lua script", false},
    {"restore-windows", "Puts back the windows a stopped engine left where it had moved them", false},
}};
// Positions in kSubcommands, used to index the table and the parser's subcommand pointers. A new
// entry must go in at the same place here, in the table and in SubCmd's variant: request is 3 in
// all three.
enum Index : std::size_t {
    kLaunch, kRun, kValidateConfig, kRequest, kInstall, kUninstall, kReinstall, kInstallApp,
    kUninstallApp, kStart, kStop, kRestart, kSendCmd, kQuery, kSubscribe, kState, kRestoreWindows,
};

// The positions are the case numbers of query_command_from_matches, so reordering the rows means
// reordering its cases.
constexpr std::array<SubcommandSpec, 4> kQuerySubcommands = {{
    {"state", "Prints the complete state document", true},
    {"virtual-workspaces", "Prints the virtual workspace list", true},
    {"active", "Prints the active focus/workspace state", true},
    {"on-screen", "Prints the windows currently visible on screen, slivers excluded", true},
}};

// Positions matter twice: script_state_command_from_matches switches on them, and add_subcommands
// gives the rows at 1 and 3 their extra arguments.
constexpr std::array<SubcommandSpec, 4> kStateSubcommands = {{
    {"get", "Prints the value stored under a key, or `null`", true},
    {"set", "Stores a value, given as JSON", true},
    {"remove", "Removes a key", true},
    {"cas",
     "Stores a value only if the key still holds what it was read as. Both values are JSON, or `-` for \"no "
     "value\": absent in `expected`, a removal in `value`",
     true},
}};

// A usage error found after the parser was done with the arguments.
struct UsageError {
    CLI::App* command;
    std::string message;
};

// The whole tree with the storage its arguments are read into. Only one
// subcommand is taken per command line, so subcommands share the storage.
struct Definition {
    explicit Definition(std::string program) : app(kAbout, std::move(program)) {}

    // The parser keeps references to the members below and writes into them, so a Definition has
    // to stay at one address and outlive the parse; command_definition therefore makes it on the
    // heap.
    CLI::App app;
    // Not owned here: the parent command owns each subcommand, so these pointers are good as long
    // as `app` is. Entry i belongs to row i of the matching table.
    std::array<CLI::App*, kSubcommands.size()> subcommands{};
    std::array<CLI::App*, kQuerySubcommands.size()> query_subcommands{};
    std::array<CLI::App*, kStateSubcommands.size()> state_subcommands{};
    // The `help` subcommand of each command that has subcommands, with its
    // path (a deque: the parser holds on to each path as it is added).
    std::deque<std::pair<CLI::App*, std::vector<std::string>>> help_subcommands;

    std::string socket;
    std::string config;
    std::string action;
    // Stays as it is when --args is not given, so a request without arguments carries an empty
    // JSON object.
    std::string args = "{}";
    bool json = false;
    std::vector<std::string> send_cmd_values;  // help only: see split_send_cmd_values
    std::string key;
    std::string expected;
    std::string value;
};

// A CLI11 validator answers with an empty string to accept the text and with the error message to
// reject it. This one catches `--socket ""`, where the option is present and so satisfies
// required().
std::string non_empty_path(std::string& text) {
    return text.empty() ? "a value is required but none was supplied" : std::string();
}

std::string utf8_text(std::string& text) {
    return korvix::utf8::is_valid(text) ? std::string() : "invalid UTF-8 was detected in one or more arguments";
}

void add_path_option(CLI::App* command, const char* name, std::string& into, const char* value_name) {
    command->add_option(name, into)->required()->type_name(value_name)->check(CLI::Validator(non_empty_path, ""));
}

// Hands the option back so that the caller can still mark it required or give it a default. The
// validator has an empty description, which keeps it from adding words to the help.
CLI::Option* add_text(CLI::App* command, const char* name, std::string& into, const char* value_name) {
    return command->add_option(name, into)->type_name(value_name)->check(CLI::Validator(utf8_text, ""));
}

// A flag may be given once.
void add_json_flag(CLI::App* command, bool& into) {
    command->add_flag("--json", into)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

CLI::App* add_spec(CLI::App& parent, const SubcommandSpec& spec) {
    CLI::App* command = parent.add_subcommand(spec.name, spec.about);
    // Set every time: a subcommand takes its parent's group when it is made.
    command->group(spec.shown ? kListedGroup : "");
    return command;
}

void add_help_subcommand(Definition& d, CLI::App& parent) {
    CLI::App* help = add_spec(parent, {"help", kHelpAbout, true});
    auto& entry = d.help_subcommands.emplace_back(help, std::vector<std::string>{});
    help->add_option("COMMAND", entry.second)->type_name("");
}

// Appends the subcommands with their arguments and nested subcommands.
void add_subcommands(Definition& d) {
    CLI::App& app = d.app;
    // Storing each pointer under its row number is what lets the lines below, and later
    // parsed_index_of, work with the Index values.
    for (std::size_t i = 0; i < kSubcommands.size(); ++i) d.subcommands[i] = add_spec(app, kSubcommands[i]);

    add_path_option(d.subcommands[kRun], "--socket", d.socket, "SOCKET");
    add_path_option(d.subcommands[kRun], "--config", d.config, "CONFIG");
    add_path_option(d.subcommands[kValidateConfig], "--config", d.config, "CONFIG");
    add_path_option(d.subcommands[kRestoreWindows], "--config", d.config, "CONFIG");
    add_path_option(d.subcommands[kRequest], "--socket", d.socket, "SOCKET");
    add_text(d.subcommands[kRequest], "--action", d.action, "ACTION")->required();
    add_text(d.subcommands[kRequest], "--args", d.args, "ARGS")->default_str("{}");

    // The values of send-cmd are taken apart from the parser (see
    // parse_command_line); this entry gives its help.
    d.subcommands[kSendCmd]->add_option("CMD", d.send_cmd_values)->type_name("");

    add_json_flag(d.subcommands[kSubscribe], d.json);

    CLI::App* query = d.subcommands[kQuery];
    // Zero nested subcommands is let through here on purpose: parse_command_line then prints the
    // full help of the command with status 2, which a parser error would not do.
    query->require_subcommand(0, 1);
    for (std::size_t i = 0; i < kQuerySubcommands.size(); ++i) {
        d.query_subcommands[i] = add_spec(*query, kQuerySubcommands[i]);
        add_json_flag(d.query_subcommands[i], d.json);
    }
    add_help_subcommand(d, *query);

    CLI::App* state = d.subcommands[kState];
    state->require_subcommand(0, 1);
    for (std::size_t i = 0; i < kStateSubcommands.size(); ++i) {
        d.state_subcommands[i] = add_spec(*state, kStateSubcommands[i]);
        // All four take the key, and it is added first because positional arguments are filled in
        // the order they were added.
        add_text(d.state_subcommands[i], "KEY", d.key, "")->required();
    }
    add_text(d.state_subcommands[1], "VALUE", d.value, "")->required();
    // EXPECTED has to be added before VALUE: `state cas k 1 2` reads key k, expected 1 and value
    // 2.
    add_text(d.state_subcommands[3], "EXPECTED", d.expected, "")->required();
    add_text(d.state_subcommands[3], "VALUE", d.value, "")->required();
    add_help_subcommand(d, *state);

    // This help command is recorded in help_subcommands but not in d.subcommands, so
    // parsed_index_of does not see it and it must be dealt with before that lookup.
    add_help_subcommand(d, app);
}

std::unique_ptr<Definition> command_definition(std::string program) {
    auto d = std::make_unique<Definition>(std::move(program));
    d->app.set_version_flag("-V,--version", kEngineVersion);
    // Exactly one subcommand is needed; a bare program name becomes a parse error and ends in
    // status 2.
    d->app.require_subcommand(1);
    add_subcommands(*d);
    return d;
}

// The command's words from the program on ("korvix-engine query").
std::string command_path(const CLI::App* command) {
    std::string path = command->get_name();
    for (const CLI::App* parent = command->get_parent(); parent != nullptr; parent = parent->get_parent()) {
        path = parent->get_name() + " " + path;
    }
    return path;
}

// The command's own help (App::help would show a parsed subcommand's instead).
std::string help_text(const CLI::App* command) {
    return command->get_formatter()->make_help(command, command_path(command), CLI::AppFormatMode::Normal);
}

// The deepest command the parser entered.
CLI::App* deepest_command(CLI::App& app) {
    CLI::App* command = &app;
    // Without a filter get_subcommands lists just the subcommands that were parsed, so for `query
    // active` this goes from the program to query to active and stops where the list is empty.
    for (auto parsed = command->get_subcommands(); !parsed.empty(); parsed = command->get_subcommands()) {
        command = parsed.front();
    }
    return command;
}

int usage_error(const CLI::App* command, std::string_view message, std::ostream& err) {
    // make_usage belongs to CLI::Formatter and not to its base class, hence the cast. With another
    // kind of formatter the usage line is left out and the rest is still printed.
    auto formatter = std::dynamic_pointer_cast<CLI::Formatter>(command->get_formatter());
    err << "error: " << message << "\n\n";
    if (formatter) err << formatter->make_usage(command, command_path(command));
    err << "\nFor more information, try '--help'.\n";
    return 2;
}

// Returns the position of the first parsed command, or the size of the list when none was. The
// callers' switches would send that size to their default case, so they rely on parse_command_line
// having ruled it out.
std::size_t parsed_index_of(std::span<CLI::App* const> commands) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i]->parsed()) return i;
    }
    return commands.size();
}

QueryCmd query_command_from_matches(const Definition& d, std::size_t index) {
    // Position 3 is handled by the default case, which is right only once a nested subcommand
    // other than help is known to have been parsed.
    switch (index) {
        case 0: return {QueryCmd::State{d.json}};
        case 1: return {QueryCmd::VirtualWorkspaces{d.json}};
        case 2: return {QueryCmd::Active{d.json}};
        default: return {QueryCmd::OnScreen{d.json}};
    }
}

ScriptStateCmd script_state_command_from_matches(const Definition& d, std::size_t index) {
    switch (index) {
        case 0: return {ScriptStateCmd::Get{d.key}};
        case 1: return {ScriptStateCmd::Set{d.key, d.value}};
        case 2: return {ScriptStateCmd::Remove{d.key}};
        default: return {ScriptStateCmd::Cas{d.key, d.expected, d.value}};
    }
}

// Builds the variant by copying texts out of the Definition; only the send-cmd values arrive
// separately and are moved in. The default case stands for kState, the one position without a case
// of its own.
SubCmd subcommand_from_matches(const Definition& d, std::size_t index, std::vector<std::string> send_cmd_values) {
    switch (index) {
        case kLaunch: return {SubCmd::Launch{}};
        case kRun: return {SubCmd::Run{d.socket, d.config}};
        case kValidateConfig: return {SubCmd::ValidateConfig{d.config}};
        case kRequest: return {SubCmd::Request{d.socket, d.action, d.args}};
        case kInstall: return {SubCmd::Install{}};
        case kUninstall: return {SubCmd::Uninstall{}};
        case kReinstall: return {SubCmd::Reinstall{}};
        case kInstallApp: return {SubCmd::InstallApp{}};
        case kUninstallApp: return {SubCmd::UninstallApp{}};
        case kStart: return {SubCmd::Start{}};
        case kStop: return {SubCmd::Stop{}};
        case kRestart: return {SubCmd::Restart{}};
        case kSendCmd: return {SubCmd::SendCmd{std::move(send_cmd_values)}};
        case kQuery:
            return {SubCmd::Query{query_command_from_matches(d, parsed_index_of(d.query_subcommands))}};
        case kSubscribe: return {SubCmd::Subscribe{d.json}};
        case kRestoreWindows: return {SubCmd::RestoreWindows{d.config}};
        default:
            return {SubCmd::State{script_state_command_from_matches(d, parsed_index_of(d.state_subcommands))}};
    }
}

// `help [COMMAND...]`: the help of the named command, found below `from`.
ParseOutcome print_help_of(CLI::App* from, const std::vector<std::string>& path, std::ostream& out,
                           std::ostream& err) {
    CLI::App* command = from;
    for (const std::string& name : path) {
        CLI::App* next = nullptr;
        // Passing a filter makes CLI11 list the declared subcommands instead of the parsed ones,
        // hidden ones included, so `help query` finds its command although query was not entered.
        for (CLI::App* sub : command->get_subcommands([](CLI::App*) { return true; })) {
            if (sub->get_name() == name) next = sub;
        }
        // The error is reported for the command reached so far: `help query foo` shows the usage
        // of query. An empty path skips the loop and prints the help of `from` itself.
        if (next == nullptr) return ParseExit{usage_error(command, "unrecognized subcommand '" + name + "'", err)};
        command = next;
    }
    out << help_text(command);
    return ParseExit{0};
}

// send-cmd takes every argument after its first value as a value, hyphens
// included, which the parser cannot express: the values are split off here and
// the parser sees only what comes before them.
std::vector<std::string> split_send_cmd_values(std::vector<std::string>& args) {
    // Applies only when send-cmd is the first word after the program and something follows it;
    // otherwise `args` is left whole for the parser.
    if (args.size() < 3 || args[1] != kSubcommands[kSendCmd].name) return {};
    const std::string& first = args[2];
    bool escape = first == "--";
    // A lone hyphen and an empty text count as values, but a word such as `--help` does not and
    // stays with the parser.
    bool value = escape || first == "-" || first.empty() || first.front() != '-';
    if (!value) return {};
    // A leading `--` is dropped, later ones are kept: `send-cmd -- -x` gives {-x}, and `send-cmd
    // focus --now` gives {focus, --now}. The copy has to be made before `args` is cut down to the
    // program and the subcommand.
    std::vector<std::string> values(args.begin() + (escape ? 3 : 2), args.end());
    args.resize(2);
    return values;
}

}  // namespace

// Relies on the variant and the table having the same order: a ValidateConfig has index 2, which
// is the row named validate-config.
std::string subcommand_name(const SubCmd& command) { return kSubcommands.at(command.value.index()).name; }

ParseOutcome parse_command_line(std::span<const std::string> process_args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args(process_args.begin(), process_args.end());
    // Guarantees a first element, which the program name and the reversed range below both need.
    if (args.empty()) args.emplace_back("korvix-engine");
    std::vector<std::string> send_cmd_values = split_send_cmd_values(args);

    auto d = command_definition(std::filesystem::path(args.front()).filename().string());
    CLI::App& app = d->app;
    try {
        // CLI11 takes a vector in reverse order, as it consumes arguments from the back, and
        // without the program: {korvix-engine, request, --action, ping} becomes {ping, --action,
        // request}.
        std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << help_text(deepest_command(app));
        return ParseExit{0};
    } catch (const CLI::CallForVersion&) {
        out << kEngineVersion << "\n";
        return ParseExit{0};
    } catch (const CLI::ParseError& error) {
        CLI::App* command = deepest_command(app);
        std::vector<std::string> left = app.remaining();
        // When no subcommand was entered and a word was left over, that word is named: `frob`
        // gives "unrecognized subcommand 'frob'" in place of the parser's own message.
        if (command == &app && !left.empty() && app.get_subcommands().empty()) {
            return ParseExit{usage_error(&app, "unrecognized subcommand '" + left.front() + "'", err)};
        }
        return ParseExit{usage_error(command, error.what(), err)};
    }

    // Must come before the variant is built: a parsed help command is in none of the tables, so
    // its position would fall into a default case and yield an unrelated command. The search
    // starts at the parent, so `query help active` looks for active below query.
    for (auto& [help, path] : d->help_subcommands) {
        if (help->parsed()) return print_help_of(help->get_parent(), path, out, err);
    }
    // These values bypassed the parser and its validators, so their encoding is checked here.
    for (const std::string& value : send_cmd_values) {
        if (!korvix::utf8::is_valid(value)) {
            return ParseExit{usage_error(d->subcommands[kSendCmd], "invalid UTF-8 was detected in one or more arguments", err)};
        }
    }
    for (CLI::App* parent : {d->subcommands[kQuery], d->subcommands[kState]}) {
        if (parent->parsed() && parent->get_subcommands().empty()) {
            // The help goes to the error stream with status 2, since leaving out the nested
            // subcommand is a usage error and not a request for help.
            err << help_text(parent);
            return ParseExit{2};
        }
    }
    std::size_t index = parsed_index_of(d->subcommands);
    // The result holds its own copies of the texts, as `d` and its storage are destroyed on
    // return.
    return Ondrik{subcommand_from_matches(*d, index, std::move(send_cmd_values))};
}

}  // namespace korvix_engine::main
