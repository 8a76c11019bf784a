/*
 * Runs the engine's whole entry point inside the test process, against a simulated desktop, and
 * checks what it leaves behind: exit status or error, files, log and socket. A test builds a
 * RunFixture, arranges trust, files, paths or environment, then calls run(), which gives either an
 * int status or an EngineError. Runs refused for a missing permission or bad input end by
 * themselves. The last test keeps the engine running on a second thread, talks to it through ask()
 * and ends it with the event poster that the fixture was handed.
 */
#include "engine/ecs/schedule/engine_run.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "engine/ecs/tests/scoped_environment.h"
#include "engine/formats/tests/log_capture.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/desktop/engine/run_fixture.h"
#include "engine/service/socket_server.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"
#include "base/testing/patience.h"

namespace korvix_engine::schedule {
namespace {

namespace fs = std::filesystem;
using formats::testing::file_text;
using formats::testing::ScratchFolder;
using testing::RunFixture;
using namespace std::chrono_literals;

TEST(RunEngine, WithoutAccessibilityTheFilesAreWrittenAndTheStatusIs77) {
    RunFixture f;
    // Without trust the run returns by itself, so this test needs neither a second thread nor an
    // exit event.
    f.desktop->set_trust(false);
    auto status = f.run();
    ASSERT_TRUE(status) << status.error().display();
    EXPECT_EQ(*status, 77);
    // The fixture only names this folder, so the run had to make it. The mask leaves the nine
    // permission bits, and owner_all alone means 0700: nothing for group or others.
    EXPECT_EQ(fs::status(f.config.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(file_text(f.config).starts_with("{\n  \"schemaVersion\": 2,")) << file_text(f.config);
    EXPECT_TRUE(fs::exists(f.folder / "Korvix" / "engine-config.toml"));
    // Both variables are set in the test's own process. The fixture's saved_environment puts the
    // earlier values back, so later tests do not see paths into a deleted folder.
    EXPECT_EQ(std::string(std::getenv("ONDRIK_CONFIG")), (f.folder / "Korvix" / "engine-config.toml").string());
    EXPECT_EQ(std::string(std::getenv("KORVIX_STATE_PATH")), (f.folder / "Korvix" / "session.json").string());
    EXPECT_FALSE(fs::exists(f.socket)) << "nothing is started without the permission";
}

TEST(RunEngine, AnExistingFolderKeepsItsPermissions) {
    RunFixture f;
    fs::create_directories(f.config.parent_path());
    // Set explicitly because the mode create_directories gives depends on the umask. 0750 differs
    // from the 0700 of a folder the run makes itself, so a run that reset the mode would show.
    fs::permissions(f.config.parent_path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    f.desktop->set_trust(false);
    ASSERT_TRUE(f.run());
    EXPECT_EQ(fs::status(f.config.parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST(RunEngine, ASchemaOneFileIsKeptOnce) {
    // One capture spans both runs, so the count below is a running total: 1 after the first run
    // and still 1 after the second.
    testing_support::LogCapture log;
    RunFixture f;
    f.desktop->set_trust(false);
    fs::create_directories(f.config.parent_path());
    const std::string original = R"({"schemaVersion": 1, "gap": 20})";
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // run reads it.
    std::ofstream(f.config) << original;
    ASSERT_TRUE(f.run());
    // The suffix goes after the whole file name, giving engine-config.json.v1.bak beside the
    // original.
    const fs::path backup = f.config.string() + ".v1.bak";
    EXPECT_EQ(file_text(backup), original);
    EXPECT_NE(file_text(f.config).find("\"schemaVersion\": 2"), std::string::npos);
    auto kept_lines = [&] {
        int n = 0;
        // The comparison adds 0 or 1, so this counts lines and not occurrences within a line.
        for (const std::string& line : log.lines()) n += line.find("kept the schema 1 configuration") != std::string::npos;
        return n;
    };
    EXPECT_EQ(kept_lines(), 1);
    ASSERT_TRUE(f.run());
    EXPECT_EQ(kept_lines(), 1) << "the normalised file is schema 2 now";
    // A second copy would have replaced the user's own text with the normalised one.
    EXPECT_EQ(file_text(backup), original);
}

TEST(RunEngine, ASymbolicLinkIsWrittenThroughToItsTarget) {
    RunFixture f;
    f.desktop->set_trust(false);
    fs::create_directories(f.config.parent_path());
    // The target lies in another folder than the link. A write that replaced the path itself would
    // leave a regular file at the link and the target untouched, which the checks after the run
    // would catch.
    const fs::path target = f.folder / "dotfiles" / "korvix.json";
    fs::create_directories(target.parent_path());
    std::ofstream(target) << R"({"schemaVersion": 2, "gap": 20})";
    fs::create_symlink(target, f.config);
    ASSERT_TRUE(f.run());
    EXPECT_TRUE(fs::is_symlink(f.config));
    EXPECT_NE(file_text(target).find("\"gap\": 20"), std::string::npos);
    // This key is not in the text written above, so finding it shows that the target was
    // rewritten, while the gap of 20 shows that the user's value survived.
    EXPECT_NE(file_text(target).find("\"layoutMode\""), std::string::npos) << "normalised in place";
}

TEST(RunEngine, BadInputFailsBeforeAnythingStarts) {
    struct Case {
        const char* name;
        // Called after the fixture is built and before the run. It takes the fixture by reference
        // because some cases point config or socket elsewhere.
        std::function<void(RunFixture&)> arrange;
        core::EngineError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"configuration that does not parse",
         [](RunFixture& f) {
             // Well-formed JSON, but with a word where the other tests give gap a number.
             fs::create_directories(f.config.parent_path());
             std::ofstream(f.config) << "{\"gap\": \"wide\"}";
         },
         core::EngineError::Kind::InvalidInput},
        {"configuration folder below a file",
         [](RunFixture& f) {
             // A regular file stands where a folder is needed, so making the folder fails for
             // every user, root included, which a folder without write permission would not
             // ensure.
             std::ofstream(f.folder / "file") << "x";
             f.config = f.folder / "file" / "engine-config.json";
         },
         core::EngineError::Kind::IO},
        {"a file of the user's own at the socket path",
         [](RunFixture& f) { std::ofstream(f.socket) << "notes"; },
         core::EngineError::Kind::InvalidInput},
        {"socket folder that cannot be made",
         [](RunFixture& f) {
             std::ofstream(f.folder / "plain") << "x";
             f.socket = f.folder / "plain" / "engine.sock";
         },
         core::EngineError::Kind::IO},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the last line compared below belongs to this case's
        // run.
        testing_support::LogCapture log;
        RunFixture f;
        c.arrange(f);
        auto status = f.run();
        ASSERT_FALSE(status) << c.name;
        EXPECT_EQ(status.error().kind(), c.kind) << c.name << ": " << status.error().display();
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().back(), "error: engine failed to run: " + status.error().display()) << c.name;
        // Only the case that wrote notes has a regular file here: a socket is not one, and a
        // missing path gives false.
        if (fs::is_regular_file(f.socket)) {
            EXPECT_EQ(file_text(f.socket), "notes") << "never removed";
        }
    }
    // These two stand outside the table because they compare the whole error with a fixed one,
    // where the table checks the kind.
    RunFixture spaces;
    spaces.desktop->set_separate_spaces(false);
    auto refused = spaces.run();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), core::EngineError::invalid_config("Option 'display has separate spaces' disabled."));
    EXPECT_FALSE(fs::exists(spaces.socket));

    RunFixture root;
    // parent_path() of the root is the root itself and not an empty path, so looking for an empty
    // parent would not catch this.
    root.config = "/";
    auto status = root.run();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), core::EngineError::invalid_input("Configuration needs a parent directory"));
}

// A run killed while it replaced one of its files left the staging copy
// beside it: the next run removes those of its own files and nothing else.
TEST(RunEngine, StagingCopiesLeftByAKilledRunAreRemovedAtTheNextStart) {
    RunFixture f;
    f.desktop->set_trust(false);
    const fs::path folder = f.config.parent_path();
    fs::create_directories(folder);
    // Each is the name of one of the engine's files with .tmp added, the schema 1 backup included.
    const char* leftovers[] = {"session.json.tmp",       "engine-config.profiles.json.tmp",
                               "engine-config.json.tmp", "engine-config.toml.tmp",
                               "engine-config.json.v1.bak.tmp"};
    // Near misses: a foreign .tmp file, a finished file, a staging name with more after it and an
    // engine-config name without .tmp. Matching by prefix or by suffix alone would delete one of
    // them.
    const char* others[] = {"settings.json.tmp", "notes.tmp", "session.json", "session.json.tmp.keep",
                            "engine-config.profiles.unreadable-1.json"};
    for (const char* name : leftovers) std::ofstream(folder / name) << "{\"half\": ";
    for (const char* name : others) std::ofstream(folder / name) << "kept";
    // A link at a staging name is no copy of ours, nor is the file it names.
    std::ofstream(f.folder / "elsewhere.json") << "kept";
    fs::create_symlink(f.folder / "elsewhere.json", folder / "engine-config.parked.json.tmp");
    ASSERT_TRUE(f.run());
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const char* name : others) EXPECT_EQ(file_text(folder / name), "kept") << name;
    EXPECT_TRUE(fs::is_symlink(folder / "engine-config.parked.json.tmp"));
    EXPECT_EQ(file_text(f.folder / "elsewhere.json"), "kept");
}

TEST(RunEngine, AnEngineRunningAtTheSocketPathStopsTheNextBeforeItWritesAFile) {
    testing_support::LogCapture log;
    RunFixture f;
    // Another engine holds the path (its socket file may even be gone).
    auto running = service::lock_socket_path(f.socket);
    ASSERT_TRUE(running) << running.error().display();
    // What may be the running engine's write under way.
    fs::create_directories(f.config.parent_path());
    // The previous test has this very name removed at start. That it survives here shows that the
    // lock is tried before the clean-up.
    const fs::path staging = f.config.parent_path() / "session.json.tmp";
    std::ofstream(staging) << "{\"windows\": ";
    auto status = f.run();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().display(), "Invalid input: A Korvix engine is already running at this socket");
    EXPECT_EQ(log.lines().back(), "error: engine failed to run: " + status.error().display());
    EXPECT_FALSE(fs::exists(f.config)) << "the configuration is the running engine's to write";
    EXPECT_FALSE(fs::exists(f.socket));
    EXPECT_TRUE(fs::exists(staging));
}

// The file written for the engine gone before it is looked for, and no default
// file can be made in its place: start-up ends saying why.
TEST(RunEngine, NoConfigurationFileToBeHadEndsStartUpWithTheReason) {
    RunFixture f;
    fs::create_directories(f.folder / "home");
    std::ofstream(f.folder / "blocker") << "x";
    // Together these keep the search for a configuration inside the scratch folder: an empty home,
    // a config folder that cannot be made because its parent is a regular file, and a system
    // folder that does not exist. Otherwise a file of the real user could be found.
    testing_support::ScopedEnvironment home("HOME", (f.folder / "home").string());
    testing_support::ScopedEnvironment config_home("XDG_CONFIG_HOME", (f.folder / "blocker" / "config").string());
    testing_support::ScopedEnvironment config_dirs("XDG_CONFIG_DIRS", (f.folder / "none").string());
    // The hook runs inside the fixture's exit_on_signal, after the run has written the file and
    // before it looks for it.
    f.before_socket = [&] { fs::remove(f.folder / "Korvix" / "engine-config.toml"); };
    auto status = f.run();
    ASSERT_FALSE(status) << "ended with " << *status;
    EXPECT_TRUE(status.error().display().starts_with("Invalid configuration: Unable to create default configuration: "))
        << status.error().display();
    EXPECT_FALSE(fs::exists(f.socket));
}

TEST(RunEngine, LosingThePermissionBeforeAssemblyAlsoExits77) {
    RunFixture f;
    // Trust holds at the first check and goes in the hook, so a later step has to notice.
    f.before_socket = [&] { f.desktop->set_trust(false); };
    auto status = f.run();
    ASSERT_TRUE(status) << status.error().display();
    EXPECT_EQ(*status, 77);
    EXPECT_FALSE(fs::exists(f.socket)) << "the socket this run bound is gone";
}

// Only the missing permission ends with 77: an event source refused while the
// permission holds ends as any failure does, with its own text in the log.
TEST(RunEngine, AnEventSourceRefusedWithThePermissionHeldIsReportedAsItself) {
    struct Case {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"CGEventTapCreate", "Permission denied: korvix_engine::platform::InputHandler::install_tap: Can not create EventTap."},
        {"CGDisplayRegisterReconfigurationCallback", "Permission denied: registering display handler callback: 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        testing_support::LogCapture log;
        RunFixture f;
        // 1000 is the code the named call is made to fail with. It comes back in the second case's
        // text.
        f.desktop->fail(c.call, 1000);
        auto status = f.run();
        ASSERT_FALSE(status) << "ended with " << *status;
        EXPECT_EQ(status.error().display(), c.error);
        EXPECT_EQ(log.lines().back(), "error: engine failed to run: " + status.error().display());
    }
}

// One request line to the socket and the reply line. The socket's file shows
// between its bind and its listen: a refused connection is tried again.
std::string ask(const fs::path& socket, const std::string& line) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zero-filled and the copy leaves the last byte alone, so the path ends in a
    // null byte at any length.
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    int fd = -1;
    // Each try takes a new socket, since one whose connect failed is not to be reused. Success and
    // any error but a refusal both end the wait; fd tells them apart.
    korvix::testing::wait_until([&] {
        fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
        // Saved before the close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        fd = -1;
        return error != ECONNREFUSED;
    });
    // No connection gives an empty reply, so the caller's comparison fails instead of blocking in
    // recv.
    if (fd < 0) return "";
    // The newline ends the request. MSG_NOSIGNAL turns a closed connection into a failed send
    // instead of a SIGPIPE that would end the test program.
    const std::string request = line + "\n";
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    // Read byte by byte up to the newline; a closed connection or an error ends the loop too, with
    // what has come so far.
    char c;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply.push_back(c);
    ::close(fd);
    return reply;
}

TEST(RunEngine, RunsUntilTheExitAndTakesItsSocketAlong) {
    RunFixture f;
    // launch::async is needed: under the default policy the run could be put off until get(), and
    // the waits below would never see it start.
    auto running = std::async(std::launch::async, [&] { return f.run(); });
    // Blocks until the run hands over its event poster. The socket may not exist yet, hence the
    // separate wait.
    service::PostEvent post_exit = f.exit_handle.get_future().get();
    korvix::testing::wait_until([&] { return fs::exists(f.socket); });
    ASSERT_TRUE(fs::exists(f.socket));

    const std::string status_reply = ask(f.socket, R"({"version":1,"id":"7","action":"status","args":{}})");
    // rfind from position 0 is a prefix test; the rest of the state is left open.
    EXPECT_EQ(status_reply.rfind(R"({"version":1,"id":"7","ok":true,"state":{"activeProfile":null,)", 0), 0u)
        << status_reply;
    // Each ask() is a connection of its own, so these also show that the server goes on after a
    // client has left.
    EXPECT_EQ(ask(f.socket, R"({"version":1,"id":"9","action":"bogus","args":{}})"),
              R"({"version":1,"id":"9","ok":false,"error":"Unknown action: bogus"})");
    // The request's id comes back even though its version is refused, and the reply itself is in
    // version 1.
    EXPECT_EQ(ask(f.socket, R"({"version":2,"id":"8","action":"status","args":{}})"),
              R"({"version":1,"id":"8","ok":false,"error":"Unsupported protocol version; upgrade app and engine together"})");

    // Posted before get(), which blocks until the run returns.
    ASSERT_TRUE(post_exit());
    auto status = running.get();
    ASSERT_TRUE(status) << status.error().display();
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(fs::exists(f.socket));
}

}  // namespace
}  // namespace korvix_engine::schedule
