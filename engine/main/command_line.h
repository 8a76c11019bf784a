#pragma once
// The command line of korvix-engine: sixteen subcommands, of which run,
// validate-config and request are served; the other thirteen are hidden from
// help but parse completely (with their own arguments and nested subcommands)
// so that the entry can refuse them. A seventeenth, restore-windows, is the
// application's own and hidden from help too.

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace korvix_engine::main {

inline constexpr const char* kEngineVersion = "0.1.0";

struct QueryCmd {
    struct State {
        bool json = false;
    };
    struct VirtualWorkspaces {
        bool json = false;
    };
    struct Active {
        bool json = false;
    };
    struct OnScreen {
        bool json = false;
    };
    std::variant<State, VirtualWorkspaces, Active, OnScreen> value;
};

struct ScriptStateCmd {
    struct Get {
        std::string key;
    };
    struct Set {
        std::string key;
        std::string value;
    };
    struct Remove {
        std::string key;
    };
    struct Cas {
        std::string key;
        std::string expected;
        std::string value;
    };
    std::variant<Get, Set, Remove, Cas> value;
};

struct SubCmd {
    struct Launch {};
    struct Run {
        std::filesystem::path socket;
        std::filesystem::path config;
    };
    struct ValidateConfig {
        std::filesystem::path config;
    };
    struct Request {
        std::filesystem::path socket;
        std::string action;
        std::string args = "{}";
    };
    struct Install {};
    struct Uninstall {};
    struct Reinstall {};
    struct InstallApp {};
    struct UninstallApp {};
    struct Start {};
    struct Stop {};
    struct Restart {};
    struct SendCmd {
        std::vector<std::string> cmd;
    };
    struct Query {
        QueryCmd command;
    };
    struct Subscribe {
        bool json = false;
    };
    struct State {
        ScriptStateCmd command;
    };
    struct RestoreWindows {
        std::filesystem::path config;
    };
    // In declaration order, which is also the order of the help listing.
    std::variant<Launch, Run, ValidateConfig, Request, Install, Uninstall, Reinstall, InstallApp, UninstallApp, Start,
                 Stop, Restart, SendCmd, Query, Subscribe, State, RestoreWindows>
        value;
};

// The parsed command line.
struct Ondrik {
    SubCmd command;
};

// Help, version and usage errors end the process: the outcome is then the exit
// status (0 after help or version on standard output, 2 after a usage error on
// standard error) instead of a parsed command line.
struct ParseExit {
    int status;
};
using ParseOutcome = std::variant<Ondrik, ParseExit>;

// `args` are the process arguments, the program's path first; usage lines name
// the program by that path's file name.
ParseOutcome parse_command_line(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// The subcommand's name as typed ("validate-config").
std::string subcommand_name(const SubCmd& command);

}  // namespace korvix_engine::main
