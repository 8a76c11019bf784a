/*
 * Checks the command-line parser from argument list to parsed subcommand, or to exit status and
 * text. Each test goes through parse, which captures both output streams in strings, so nothing
 * reaches the real ones; parsed_as adds the step to one expected subcommand type. The cases cover
 * usage errors, the values each subcommand carries, and the help and version texts.
 */
#include "engine/main/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace korvix_engine::main {
namespace {

// Either command is set and status stays -1, or command is empty and status holds the exit status.
// A check for status 2 therefore also fails when the parser wrongly accepts a line.
struct Parsed {
    std::optional<Ondrik> command;
    int status = -1;  // the exit status when parsing ended the process
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> args) {
    // A full path on purpose: the usage checks expect the bare file name, which shows that the
    // folder is cut off.
    args.insert(args.begin(), "/opt/korvix/korvix-engine");
    std::ostringstream out;
    std::ostringstream err;
    ParseOutcome outcome = parse_command_line(args, out, err);
    Parsed parsed{.out = out.str(), .err = err.str()};
    if (auto* command = std::get_if<Ondrik>(&outcome)) {
        parsed.command = std::move(*command);
    } else {
        parsed.status = std::get<ParseExit>(outcome).status;
    }
    return parsed;
}

// The parsed subcommand; throws (failing the test) when the command line gave
// another one or none.
template <class Variant>
Variant parsed_as(std::vector<std::string> args) {
    Parsed parsed = parse(args);
    // Records the parser's own message first, since value() below would throw without saying why
    // the line was refused.
    if (!parsed.command) ADD_FAILURE() << "exit " << parsed.status << ": " << parsed.err;
    return std::get<Variant>(parsed.command.value().command.value);
}

// The rows cover missing, empty, repeated and unknown options, stray positionals, wrong letter
// case and bytes that are not UTF-8: 0xff never occurs in it, 0xc3 lacks its second byte, and 0xe2
// 0x82 lacks its third. `query` and `state` alone also end with 2 but print help, so they have a
// test of their own.
TEST(CommandLine, UsageErrorsEndWithStatusTwoOnStandardError) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"Run"},
        {"frobnicate"},
        {"run", "--socket", "s"},
        {"run", "--config", "c"},
        {"run", "--socket", "", "--config", "c"},
        {"run", "--socket", "s", "--config", ""},
        {"run", "--socket", "s", "--config"},
        {"run", "--socket", "a", "--socket", "b", "--config", "c"},
        {"run", "--socket", "s", "--config", "c", "--verbose"},
        {"run", "--version"},
        {"validate-config"},
        {"validate-config", "--config=c", "extra"},
        {"request", "--socket", "s"},
        {"request", "--socket", "s", "--action", "a\xff"},
        {"request", "--socket", "s", "--action", "a", "--args", "\xc3"},
        {"launch", "--now"},
        {"install", "x"},
        {"send-cmd", "--bad"},
        {"send-cmd", "-x", "focus"},
        {"send-cmd", "ok", "\xff"},
        {"subscribe", "--json", "--json"},
        {"query", "bogus"},
        {"query", "--json"},
        {"state", "get"},
        {"state", "cas", "k", "-"},
        {"state", "set", "k", "\xe2\x82"},
        {"help", "bogus"},
        {"help", "query", "bogus"},
    };
    for (const auto& args : cases) {
        Parsed parsed = parse(args);
        std::string line = testing::PrintToString(args);
        EXPECT_EQ(parsed.status, 2) << line;
        EXPECT_EQ(parsed.out, "") << line;
        // rfind with position 0 can match only at the very start, so this is a prefix check.
        EXPECT_EQ(parsed.err.rfind("error: ", 0), 0u) << line << "\n" << parsed.err;
        // Usage lines name the program by its file name.
        EXPECT_NE(parsed.err.find("Usage: korvix-engine"), std::string::npos) << line << "\n" << parsed.err;
    }
    // The message must also name what was wrong: the unknown word here, the missing option below.
    EXPECT_NE(parse({"Run"}).err.find("unrecognized subcommand 'Run'"), std::string::npos);
    EXPECT_NE(parse({"run", "--socket", "s"}).err.find("--config"), std::string::npos);
}

// Options may come in either order and with a space or an equals sign before the value; `--args`
// falls back to an empty object.
TEST(CommandLine, ServedSubcommandsCarryTheirValues) {
    auto run = parsed_as<SubCmd::Run>({"run", "--config", "/k/engine-config.json", "--socket", "/tmp/k.sock"});
    EXPECT_EQ(run.socket, "/tmp/k.sock");
    EXPECT_EQ(run.config, "/k/engine-config.json");

    EXPECT_EQ(parsed_as<SubCmd::ValidateConfig>({"validate-config", "--config=rel/c.json"}).config, "rel/c.json");

    auto request = parsed_as<SubCmd::Request>({"request", "--socket", "s", "--action", "status"});
    EXPECT_EQ(request.socket, "s");
    EXPECT_EQ(request.action, "status");
    EXPECT_EQ(request.args, "{}");

    auto empty_action = parsed_as<SubCmd::Request>({"request", "--action", "", "--args", "[1, 2]", "--socket", "s"});
    // An empty action is accepted here, unlike an empty socket or configuration for `run`.
    EXPECT_EQ(empty_action.action, "");
    EXPECT_EQ(empty_action.args, "[1, 2]");  // a text: nothing here reads it as JSON
}

// Subcommands that the engine later refuses must still parse in full, so a mistake in their
// arguments is reported as a usage error.
TEST(CommandLine, DisabledSubcommandsParseCompletely) {
    // The numbers are positions in the subcommand variant, so inserting or reordering its
    // alternatives breaks this table.
    const std::vector<std::pair<std::string, std::size_t>> plain = {
        {"launch", 0},      {"install", 4}, {"uninstall", 5}, {"reinstall", 6},
        {"install-app", 7}, {"uninstall-app", 8}, {"start", 9}, {"stop", 10}, {"restart", 11},
    };
    for (const auto& [name, index] : plain) {
        Parsed parsed = parse({name});
        ASSERT_TRUE(parsed.command) << name << ": " << parsed.err;
        EXPECT_EQ(parsed.command->command.value.index(), index) << name;
        // The name must survive the round trip from text to variant and back.
        EXPECT_EQ(subcommand_name(parsed.command->command), name);
    }

    EXPECT_TRUE(parsed_as<SubCmd::SendCmd>({"send-cmd"}).cmd.empty());
    // Once the first word has been taken, words with dashes are plain data; before it, as in the
    // `-x focus` usage error, they are read as options.
    EXPECT_EQ(parsed_as<SubCmd::SendCmd>({"send-cmd", "focus", "--next", "5"}).cmd,
              (std::vector<std::string>{"focus", "--next", "5"}));
    // Here `--help` belongs to the command being sent and must not print this program's help.
    EXPECT_EQ(parsed_as<SubCmd::SendCmd>({"send-cmd", "run", "--help"}).cmd,
              (std::vector<std::string>{"run", "--help"}));
    // The `--` separator ends option parsing and is itself dropped, which is how a first word with
    // dashes gets through.
    EXPECT_EQ(parsed_as<SubCmd::SendCmd>({"send-cmd", "--", "--x"}).cmd, (std::vector<std::string>{"--x"}));
    // A lone dash counts as a word, not as an option.
    EXPECT_EQ(parsed_as<SubCmd::SendCmd>({"send-cmd", "-", "x"}).cmd, (std::vector<std::string>{"-", "x"}));

    EXPECT_FALSE(parsed_as<SubCmd::Subscribe>({"subscribe"}).json);
    EXPECT_TRUE(parsed_as<SubCmd::Subscribe>({"subscribe", "--json"}).json);

    auto active = parsed_as<SubCmd::Query>({"query", "active", "--json"}).command.value;
    ASSERT_TRUE(std::holds_alternative<QueryCmd::Active>(active));
    EXPECT_TRUE(std::get<QueryCmd::Active>(active).json);
    auto state = parsed_as<SubCmd::Query>({"query", "state"}).command.value;
    ASSERT_TRUE(std::holds_alternative<QueryCmd::State>(state));
    EXPECT_FALSE(std::get<QueryCmd::State>(state).json);
    EXPECT_TRUE(std::holds_alternative<QueryCmd::OnScreen>(parsed_as<SubCmd::Query>({"query", "on-screen"}).command.value));

    auto cas = parsed_as<SubCmd::State>({"state", "cas", "k", "-", "{\"a\":1}"}).command.value;
    ASSERT_TRUE(std::holds_alternative<ScriptStateCmd::Cas>(cas));
    const auto& c = std::get<ScriptStateCmd::Cas>(cas);
    // Compares all three positionals at once, so a swap of expected and value would show.
    EXPECT_EQ(std::tie(c.key, c.expected, c.value), std::make_tuple("k", "-", "{\"a\":1}"));
    // A positional that spells another subcommand is still a value.
    auto set = parsed_as<SubCmd::State>({"state", "set", "run", ""}).command.value;
    ASSERT_TRUE(std::holds_alternative<ScriptStateCmd::Set>(set));
    EXPECT_EQ(std::get<ScriptStateCmd::Set>(set).key, "run");
    // An empty value is kept as a value and not treated as a missing argument.
    EXPECT_EQ(std::get<ScriptStateCmd::Set>(set).value, "");
}

// Help that was asked for is a success: status 0, with the text on standard output and nothing on
// standard error.
TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
    Parsed top = parse({"--help"});
    EXPECT_EQ(top.status, 0);
    EXPECT_EQ(top.err, "");
    EXPECT_NE(top.out.find("Korvix native scrolling window engine"), std::string::npos);
    for (const char* shown : {"run ", "validate-config ", "request ", "help "}) {
        // The line feed and two spaces tie the match to the start of a list entry, so the same
        // word inside a description does not count.
        EXPECT_NE(top.out.find(std::string("\n  ") + shown), std::string::npos) << shown;
    }
    for (const char* hidden : {"launch", "install", "uninstall", "reinstall", "start", "stop", "restart", "send-cmd",
                               "query", "subscribe", "state"}) {
        // The trailing space demands the whole name, and the leading part keeps `start` from
        // matching inside `restart`.
        EXPECT_EQ(top.out.find(std::string("\n  ") + hidden + " "), std::string::npos) << hidden;
    }
    EXPECT_EQ(parse({"-h"}).out, top.out);
    EXPECT_EQ(parse({"help"}).out, top.out);

    for (const auto& version : {parse({"--version"}), parse({"-V"})}) {
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "0.1.0\n");
    }

    // A subcommand left out of the list still has help of its own.
    Parsed launch = parse({"launch", "--help"});
    EXPECT_EQ(launch.status, 0);
    EXPECT_NE(launch.out.find("Launches the `ondrik` daemon directly in the console (default behavior)"),
              std::string::npos);

    Parsed request = parse({"help", "request"});
    EXPECT_EQ(request.status, 0);
    // Both ways of asking must give identical text; the loop below then checks that text once for
    // both.
    EXPECT_EQ(request.out, parse({"request", "--help"}).out);
    for (const char* shown : {"--socket SOCKET", "--action ACTION", "--args ARGS={}"}) {
        EXPECT_NE(request.out.find(shown), std::string::npos) << shown;
    }

    // `help` follows nested subcommands too, and the order shown is the one the parsing test
    // relies on.
    Parsed nested = parse({"help", "state", "cas"});
    EXPECT_EQ(nested.status, 0);
    EXPECT_NE(nested.out.find("state cas [OPTIONS] KEY EXPECTED VALUE"), std::string::npos) << nested.out;
    EXPECT_EQ(parse({"query", "help", "active"}).out, parse({"query", "active", "--help"}).out);
}

// A parent without its subcommand prints the same text as its `--help`, but on standard error and
// with status 2.
TEST(CommandLine, QueryAndStateAloneShowTheirHelpAsAUsageError) {
    for (const char* parent : {"query", "state"}) {
        Parsed parsed = parse({parent});
        EXPECT_EQ(parsed.status, 2);
        EXPECT_EQ(parsed.out, "");
        EXPECT_EQ(parsed.err, parse({parent, "--help"}).out) << parent;
    }
    EXPECT_NE(parse({"query"}).err.find("Prints the windows currently visible on screen, slivers excluded"),
              std::string::npos);
}

}  // namespace
}  // namespace korvix_engine::main
