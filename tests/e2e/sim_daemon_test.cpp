// The real korvix-engine against the korvix-sim daemon (KORVIX_SIM_SOCKET): its
// files, its socket, the Accessibility and separate-Spaces refusals, and a
// clean stop that leaves the desktop's windows where they were.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "engine/core/config.h"
#include "engine/core/config_json.h"
#include "engine/core/keyboard_layout.h"
#include "engine/formats/tests/scratch_folder.h"
#include "engine/formats/toml_renderer.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"
#include "tests/e2e/desktop_listing.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;
using korvix_engine::formats::testing::mode_of;
using korvix_engine::formats::testing::put_file;
using korvix_engine::formats::testing::ScratchFolder;
namespace json = korvix::json;

// The JSON a program printed; null when it does not read.
json::Value parsed(const std::string& text) {
    auto value = json::parse_value(text);
    // A default Value is null, so the caller's is_object() check fails and shows the printed text,
    // where dereferencing an empty result would be undefined.
    return value ? *value : json::Value();
}

// One line with two keys: the test compares the file on disk with the rendering of the parsed
// configuration, not with this text.
constexpr const char* kConfig = R"({"schemaVersion": 2, "gap": 20})";

using Desktop = DesktopDaemon;

// The configuration as `run` must leave it: normalised JSON and its TOML form.
std::pair<std::string, std::string> normalised(const korvix_engine::core::Config& config) {
    // The TOML renderer needs a keyboard layout. The US table is fixed here so that the expected
    // text does not follow the layout of the machine running the test.
    korvix_engine::config::FixedKeyboardLayoutService us(
        std::make_shared<korvix_engine::config::TableKeyboardLayout>(korvix_engine::config::us_keyboard_layout()));
    auto toml = korvix_engine::formats::render_upstream_config(config, us);
    // A configuration that cannot be rendered gives a placeholder that no TOML file would equal,
    // so the comparison fails with readable text.
    return {korvix_engine::core::config_to_pretty_json(config), toml ? *toml : "(does not render)"};
}

TEST(SimDaemon, TheEngineServesAndStopsCleanlyOnSigterm) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // Taken before the engine starts, because the engine moves windows as soon as it manages them;
    // the last check compares against these frames.
    const std::map<std::uint64_t, json::Value> before = desktop.frames();
    ASSERT_FALSE(before.empty());
    // The folder and file must exist before the launch below, so that the engine starts from this
    // configuration and not from its defaults.
    fs::create_directories(desktop.config.parent_path());
    put_file(desktop.config, kConfig);

    auto engine = desktop.engine();
    // The files are read right after the socket answers, with no further wait, so the engine is
    // also held to writing them before it listens.
    ASSERT_TRUE(desktop.engine_listening()) << engine->err();
    const auto [json_text, toml_text] = normalised(*korvix_engine::core::Config::parse(kConfig));
    EXPECT_EQ(file_text(desktop.config), json_text);
    EXPECT_EQ(file_text(desktop.folder / "Korvix" / "engine-config.toml"), toml_text);
    // The mask drops the file type and leaves the permission bits: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(mode_of(desktop.engine_socket) & 0777, 0600u);

    // One request and its reply: an envelope with this client's id, and an exit
    // status that follows its "ok".
    const Finished status = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket",
                                        desktop.engine_socket.string(), "--action", "status"},
                                       desktop.folder / "request");
    const json::Value reply = parsed(status.out);
    ASSERT_TRUE(reply.is_object()) << status.out << status.err;
    // ASSERT and not EXPECT, since the next line dereferences the pointer that find() returns.
    ASSERT_TRUE(reply.find("version"));
    EXPECT_EQ(*reply.find("version"), json::Value(1));
    // Only the type is checked, because the request program picks the id itself.
    EXPECT_TRUE(reply.find("id") && reply.find("id")->is_string());
    ASSERT_TRUE(reply.find("ok") && reply.find("ok")->is_bool());
    EXPECT_TRUE(reply.find("ok")->as_bool());
    EXPECT_EQ(status.status, 0);
    EXPECT_TRUE(reply.find("state"));
    // The refusal path: an action the engine does not know must give exit status 1 and name the
    // action on the error stream.
    const Finished refused = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", desktop.engine_socket.string(),
                                         "--action", "bogus"},
                                        desktop.folder / "request");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("Error: InvalidInput(\"Unknown action: bogus\")"), std::string::npos) << refused.err;

    ASSERT_EQ(::kill(engine->pid(), SIGTERM), 0);
    // wait() gives an optional, so an engine that never ends compares unequal to 0 and fails here
    // too.
    EXPECT_EQ(engine->wait(), 0) << engine->err();
    EXPECT_FALSE(fs::exists(desktop.engine_socket));
    EXPECT_NE(engine->err().find("engine stopped"), std::string::npos);
    // Read only after the process has ended, so no late window move can slip in behind the
    // comparison.
    EXPECT_EQ(desktop.frames(), before) << "every window is where it was";
}

TEST(SimDaemon, WithoutAccessibilityAFreshStartWritesItsFilesAndExits77) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // Trust is withdrawn before the launch, so the engine's very first check already meets the
    // refusal.
    ASSERT_EQ(desktop.drive({"set-trust", "off"}).status, 0);

    auto engine = desktop.engine();
    // Waiting first makes the files and the error text final before they are read below.
    EXPECT_EQ(engine->wait(), 77) << engine->err();
    // This test creates no folder of its own, so the mode is the one the engine gave it.
    EXPECT_EQ(mode_of(desktop.config.parent_path()), 0700u);
    const auto [json_text, toml_text] = normalised(korvix_engine::core::Config::default_config());
    EXPECT_EQ(file_text(desktop.config), json_text) << "the defaults, written before the check";
    EXPECT_EQ(file_text(desktop.folder / "Korvix" / "engine-config.toml"), toml_text);
    EXPECT_NE(engine->err().find("Accessibility permission is required."), std::string::npos);
    // The missing permission has its own message and exit status, and must not also be reported in
    // the "Error:" form that other failures use.
    EXPECT_EQ(engine->err().find("Error:"), std::string::npos);
    EXPECT_FALSE(fs::exists(desktop.engine_socket));
}

TEST(SimDaemon, DisplaysWithoutSeparateSpacesAreRefused) {
    ScratchFolder worlds;
    // The description turns off separate Spaces and is handed to the daemon by path; the folder is
    // declared first so that it outlives the desktop.
    const fs::path world = worlds / "shared-spaces.json";
    put_file(world, R"({"separateSpaces": false})");
    Desktop desktop(world.string());
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();

    auto engine = desktop.engine();
    EXPECT_EQ(engine->wait(), 1);
    const std::string errors = engine->err();
    EXPECT_NE(errors.find("engine failed to run: Invalid configuration: Option 'display has separate spaces' disabled."), std::string::npos)
        << errors;
    // The same failure must appear twice: as a log line above, and here as the closing error with
    // its kind and quoted text.
    EXPECT_NE(errors.find("Error: InvalidConfig(\"Option 'display has separate spaces' disabled.\")"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(fs::exists(desktop.engine_socket));
}

TEST(SimDaemon, TheEngineStopsWhenTheDesktopGoesAway) {
    Desktop desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    auto engine = desktop.engine();
    ASSERT_TRUE(desktop.engine_listening()) << engine->err();
    // The daemon ends while the engine is connected and serving, so the engine loses its desktop
    // without being signalled.
    ASSERT_EQ(desktop.drive({"stop"}).status, 0);
    // Any exit status will do; only an engine that is still running when the wait gives up fails.
    EXPECT_TRUE(engine->wait().has_value()) << "no hang: " << engine->err();
    EXPECT_FALSE(fs::exists(desktop.engine_socket));
}

}  // namespace
}  // namespace korvix::e2e
