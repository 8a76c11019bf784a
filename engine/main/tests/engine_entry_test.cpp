/*
 * Runs the whole entry function in-process and compares exit status, standard output and standard
 * error, mostly as exact text. run_engine_main supplies the program name and the string streams;
 * the ConfigFolder fixture writes the configuration files that validation reads. Expected verdicts
 * are built with the engine's own configuration code, so they follow its defaults and its parse
 * messages.
 */
#include "engine/main/engine_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/core/config_json.h"
#include "engine/core/keyboard_layout.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::main {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// The services default to an empty set; a test passes its own to replace the keyboard layouts.
Ran run_engine_main(std::vector<std::string> args, const EntryServices& services = {}) {
    args.insert(args.begin(), "korvix-engine");
    std::ostringstream out;
    std::ostringstream err;
    int status = engine_main(args, out, err, services);
    return {status, out.str(), err.str()};
}

class ConfigFolder : public testing::Test {
protected:
    std::string file_with(const std::string& name, const std::string& text) {
        formats::testing::put_file(scratch_ / name, text);
        return (scratch_ / name).string();
    }

    formats::testing::ScratchFolder scratch_;
    // Must stay below scratch_: members are initialised in the order of declaration, and this one
    // calls scratch_.path().
    const fs::path& folder_ = scratch_.path();
};

const std::string kRefusal =
    "Error: InvalidInput(\"Korvix supports only run, request and validate-config; upstream service commands are "
    "disabled\")\n";

// Each row is a complete command line. `query` without `active`, or `state get` without a key,
// would stop in the parser with status 2 and never reach this refusal with status 1.
TEST(EngineEntry, RefusesTheDisabledSubcommands) {
    const std::vector<std::vector<std::string>> refused = {
        {"launch"},     {"install"},      {"uninstall"},   {"reinstall"},         {"install-app"},
        {"uninstall-app"}, {"start"},     {"stop"},        {"restart"},           {"send-cmd", "focus", "east"},
        {"query", "active"}, {"subscribe", "--json"}, {"state", "get", "k"},
    };
    for (const auto& args : refused) {
        Ran ran = run_engine_main(args);
        EXPECT_EQ(ran.status, 1) << args.front();
        EXPECT_EQ(ran.out, "") << args.front();
        EXPECT_EQ(ran.err, kRefusal) << args.front();
    }
}

TEST(EngineEntry, ParseExitsComeBeforeAnythingElse) {
    EXPECT_EQ(run_engine_main({}).status, 2);
    // Help wins over the refusal: the parser ends the run before the entry looks at which
    // subcommand it was.
    EXPECT_EQ(run_engine_main({"launch", "--help"}).status, 0);
    Ran version = run_engine_main({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "0.1.0\n");
}

// The one-line verdict for a valid file, with `config` before `ok`. It is compared as text, so key
// order and spacing count.
std::string verdict_ok(const core::Config& config) {
    return "{\"config\":" + korvix::json::to_compact(core::config_to_value(config)) + ",\"ok\":true}\n";
}

// A valid file is answered with the complete configuration: `{}` yields all defaults, and the row
// with only gap and axis yields the defaults with those two changed.
TEST_F(ConfigFolder, ValidateConfigPrintsTheVerdict) {
    core::Config wide = core::Config::default_config();
    wide.gap = 30;
    wide.axis = core::LayoutAxis::Vertical;
    struct Case {
        std::string path;
        int status;
        std::string out;
    };
    // Only the path is built; the file is never created.
    const std::string missing = (folder_ / "missing.json").string();
    // The system errors are written out, while parse errors are taken from Config::parse so the
    // rows follow its wording. Those messages are pasted in unescaped, so the rows hold only while
    // they need no JSON escaping. The raw strings with an x delimiter contain a parenthesis
    // followed by a quote, which would end a plain one.
    const Case cases[] = {
        {file_with("empty-object.json", "{}"), 0, verdict_ok(core::Config::default_config())},
        {file_with("wide.json", R"({"schemaVersion":2,"gap":30,"axis":"vertical"})"), 0, verdict_ok(wide)},
        {file_with("normalised.json", core::config_to_pretty_json(wide)), 0, verdict_ok(wide)},
        {missing, 1,
         R"({"error":"configuration: cannot read )" + missing +
             R"x( (No such file or directory (os error 2))","ok":false})x"
             "\n"},
        {folder_.string(), 1,
         R"({"error":"configuration: cannot read )" + folder_.string() + R"x( (Is a directory (os error 21))","ok":false})x"
                                                                          "\n"},
        {file_with("bytes.json", "{\"borderColor\":\"\xff\"}"), 1,
         R"({"error":"configuration: cannot read )" + (folder_ / "bytes.json").string() +
             R"x( (stream did not contain valid UTF-8)","ok":false})x"
             "\n"},
        {file_with("malformed.json", "{\"gap\": 12,"), 1,
         R"({"error":")" + core::Config::parse("{\"gap\": 12,").error().message + R"(","ok":false})"
                                                                                   "\n"},
        {file_with("float-gap.json", R"({"gap":12.0})"), 1,
         R"({"error":")" + core::Config::parse(R"({"gap":12.0})").error().message + R"(","ok":false})"
                                                                                   "\n"},
    };
    for (const auto& c : cases) {
        Ran ran = run_engine_main({"validate-config", "--config", c.path});
        EXPECT_EQ(ran.status, c.status) << c.path;
        EXPECT_EQ(ran.out, c.out) << c.path;
        if (c.status == 0) {
            EXPECT_EQ(ran.err, "") << c.path;
            continue;
        }
        // The message again on standard error, and no "Error:" line.
        auto verdict = korvix::json::parse_value(ran.out);
        // Stops the test here, because the next line dereferences the parsed verdict.
        ASSERT_TRUE(verdict) << ran.out;
        EXPECT_EQ(ran.err, "invalid configuration: " + verdict->find("error")->as_string() + "\n");
    }
}

TEST_F(ConfigFolder, ValidateConfigRendersAgainstTheKeyboardLayout) {
    // Reads and validates, but only a layout that types the key can bind it.
    std::string path = file_with("umlaut.json", "{\"shortcuts\":{\"focus-left\":\"ctrl + alt - \u00f6\"}}");
    // The file is well-formed JSON, so the failure comes from binding the key, and the message
    // names the entry at fault.
    Ran on_us = run_engine_main({"validate-config", "--config", path});
    EXPECT_EQ(on_us.status, 1);
    EXPECT_EQ(on_us.out, "{\"error\":\"shortcuts.focus-left: Unknown shortcut key: \u00f6\",\"ok\":false}\n");

    config::FixedKeyboardLayoutService german(
        std::make_shared<config::TableKeyboardLayout>(config::german_keyboard_layout()));
    // The service is passed by pointer and has to outlive the call.
    Ran on_german = run_engine_main({"validate-config", "--config", path}, {.keyboard_layouts = &german});
    EXPECT_EQ(on_german.status, 0) << on_german.out;
    // Shows that the verdict really came from the layout passed in, not from another source that
    // happened to accept the key.
    EXPECT_GT(german.layout_reads(), 0);
}

TEST(EngineEntry, TheSampleConfigurationIsValid) {
    Ran ran = run_engine_main({"validate-config", "--config", KORVIX_SAMPLE_CONFIG});
    EXPECT_EQ(ran.status, 0) << ran.out;
    // Checks the start and one list instead of the full text, so the sample's other values can
    // change freely. The `rules` list must not be empty, and its first entry must begin with
    // `bundleId`.
    EXPECT_EQ(ran.out.rfind("{\"config\":{", 0), 0u);
    EXPECT_NE(ran.out.find("\"rules\":[{\"bundleId\":"), std::string::npos);
}

}  // namespace
}  // namespace korvix_engine::main
