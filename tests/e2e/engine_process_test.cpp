// The real engine process: `korvix-engine run` against the desktop it starts in
// itself (no KORVIX_SIM_SOCKET), started and stopped the ways the application
// and the system stop it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;
using korvix_engine::formats::testing::ScratchFolder;

// Runs the real engine program as child processes in a scratch folder and judges it by exit
// status, error output and the files it leaves. Each test builds one EngineProcess for its paths
// and command lines, starts the engine with run_args, and uses request as a separate client on the
// same socket. Start-up is asynchronous, so tests wait for a socket, an answer or an exit before
// they check anything. The folder member comes first because the other paths are built from it,
// and tests declare the EngineProcess before their children so that the folder outlives them.
struct EngineProcess {
    ScratchFolder folder;
    fs::path config = folder / "Korvix" / "engine-config.json";
    fs::path socket = folder / "engine.sock";
    // The order matters: the socket path is element 3, which the socket folder test replaces by
    // index.
    std::vector<std::string> run_args() const {
        return {KORVIX_ENGINE_PROGRAM, "run", "--socket", socket.string(), "--config", config.string()};
    }
    Finished request(const std::string& action) {
        return run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", socket.string(), "--action", action},
                          folder / "request");
    }
};

TEST(EngineProcess, StartsAnswersAndStopsOnSigterm) {
    EngineProcess e;
    // With the variable set, the engine does not watch the test process, so the exit below can be
    // put down to SIGTERM.
    Child engine(e.run_args(), {"KORVIX_IGNORE_PARENT=1"}, e.folder / "engine");
    ASSERT_GT(engine.pid(), 0);
    ASSERT_TRUE(eventually([&] { return fs::exists(e.socket); })) << engine.err();

    // Masking with perms::all drops the set-id and sticky bits, so this demands exactly 0700 on a
    // folder the test itself never created.
    EXPECT_EQ(fs::status(e.config.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(e.config));
    EXPECT_TRUE(fs::exists(e.folder / "Korvix" / "engine-config.toml"));
    EXPECT_EQ(fs::status(e.socket).type(), fs::file_type::socket);

    const Finished status = e.request("status");
    EXPECT_NE(status.out.find("\"version\":1"), std::string::npos) << status.out << status.err;

    ASSERT_EQ(::kill(engine.pid(), SIGTERM), 0);
    EXPECT_EQ(engine.wait(), 0);
    EXPECT_FALSE(fs::exists(e.socket)) << "the engine takes its socket along";
    EXPECT_NE(engine.err().find("engine stopped"), std::string::npos);
}

// The engine started by a shell that then dies, as when the application quits.
TEST(EngineProcess, StopsWhenItsParentExitsUnlessToldToIgnoreIt) {
    for (bool ignore_parent : {false, true}) {
        EngineProcess e;
        const fs::path pid_file = e.folder / "engine.pid";
        const fs::path engine_err = e.folder / "engine.err";
        // The shell becomes the sleep, so killing it leaves nothing behind but the engine.
        std::string script = "\"$0\" run --socket \"$1\" --config \"$2\" 2>\"$3\" & echo $! > \"$4\"; exec sleep 60";
        // After `sh -c script` the arguments become $0, $1 and so on: program, socket, config,
        // error file, pid file. Passing paths this way spares quoting them inside the script. The
        // variable is given an empty value, so its presence alone must count.
        Child shell({"/bin/sh", "-c", script, KORVIX_ENGINE_PROGRAM, e.socket.string(), e.config.string(),
                     engine_err.string(), pid_file.string()},
                    ignore_parent ? std::vector<std::string>{"KORVIX_IGNORE_PARENT="} : std::vector<std::string>{},
                    e.folder / "shell");
        // The redirection creates the pid file before echo fills it, so existence is not enough;
        // the text must be there before stoi reads it.
        ASSERT_TRUE(eventually([&] { return fs::exists(e.socket) && !file_text(pid_file).empty(); }));
        const pid_t engine = std::stoi(file_text(pid_file));
        EXPECT_EQ(file_text(engine_err).find("watching host process") != std::string::npos, !ignore_parent);
        ASSERT_EQ(::kill(shell.pid(), SIGKILL), 0);
        // Reaping the shell makes sure the parent has really ended before the engine is asked
        // anything.
        shell.wait();
        if (ignore_parent) {
            // A request answered after the parent is gone: the engine is still turning.
            EXPECT_NE(e.request("status").out.find("\"version\":1"), std::string::npos);
            EXPECT_TRUE(fs::exists(e.socket)) << "KORVIX_IGNORE_PARENT: the engine keeps running";
            EXPECT_EQ(::kill(engine, SIGTERM), 0);
        }
        // The engine is the shell's child, not the test's, so it cannot be waited for and its end
        // is polled by pid.
        EXPECT_TRUE(eventually([&] { return !fs::exists(e.socket) && has_ended(engine); }))
            << (ignore_parent ? "stopped by SIGTERM" : "stopped when its parent exited") << "\n"
            << file_text(engine_err);
    }
}

TEST(EngineProcess, ABadConfigurationEndsWithStatusOne) {
    EngineProcess e;
    fs::create_directories(e.config.parent_path());
    // An ofstream does not create folders, hence the call above. The text where gap is expected to
    // be something else must be refused by key name, in both error forms checked below.
    std::ofstream(e.config) << "{\"gap\": \"wide\"}";
    Child engine(e.run_args(), {}, e.folder / "engine");
    EXPECT_EQ(engine.wait(), 1);
    const std::string errors = engine.err();
    EXPECT_NE(errors.find("engine failed to run: Invalid input: gap"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error: InvalidInput(\"gap"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(e.socket));
}

// A socket file with nobody listening, as an engine killed with SIGKILL leaves it.
void leave_stale_socket(const fs::path& path) {
    // Binding creates the file and closing the descriptor does not remove it; without listen,
    // connections are refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying one byte less than the array holds keeps the final zero from the initialisation as
    // terminator.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
    ::close(fd);
}

TEST(EngineProcess, OfEnginesStartedTogetherExactlyOneRunsAndTheOthersLeaveItsSocketAlone) {
    const std::string refusal = "Invalid input: A Korvix engine is already running at this socket";
    // Which engine wins depends on timing, so the race is run several times, each in a fresh
    // folder.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        EngineProcess e;
        fs::create_directories(e.config.parent_path());
        leave_stale_socket(e.socket);
        std::vector<std::unique_ptr<Child>> engines;
        for (int i = 0; i < 3; ++i) {
            engines.push_back(std::make_unique<Child>(e.run_args(), std::vector<std::string>{"KORVIX_IGNORE_PARENT=1"},
                                                      e.folder / ("engine" + std::to_string(i))));
        }
        // A zero timeout only polls: an engine still running gives no value and counts as 0.
        auto ended = [&] {
            int count = 0;
            for (auto& engine : engines) count += engine->wait(0ms).has_value();
            return count;
        };
        // Exactly two is required; should the third end as well, either this wait fails or no
        // winner is found below.
        ASSERT_TRUE(eventually([&] { return ended() == 2; })) << ended() << " engines ended";
        Child* winner = nullptr;
        for (auto& engine : engines) {
            if (auto status = engine->wait(0ms)) {
                EXPECT_EQ(*status, 1);
                EXPECT_NE(engine->err().find("engine failed to run: " + refusal), std::string::npos) << engine->err();
            } else {
                winner = engine.get();
            }
        }
        ASSERT_NE(winner, nullptr);
        // The winner answers on the socket (the stale file is there until it replaces it).
        ASSERT_TRUE(eventually([&] { return e.request("status").out.find("\"version\":1") != std::string::npos; }))
            << winner->err();
        // The losers have already exited by the time the winner answers, so their exits did not
        // take its socket away.
        ASSERT_EQ(::kill(winner->pid(), SIGTERM), 0);
        EXPECT_EQ(winner->wait(), 0);
        EXPECT_FALSE(fs::exists(e.socket));
    }
}

TEST(EngineProcess, ASocketFolderOthersCanWriteToStopsStartUp) {
    EngineProcess e;
    const fs::path open_folder = e.folder / "open";
    // The mode is set by a separate chmod because the umask would trim the permissions of a newly
    // created folder.
    fs::create_directories(open_folder);
    ::chmod(open_folder.c_str(), 0777);
    std::vector<std::string> args = e.run_args();
    args[3] = (open_folder / "engine.sock").string();
    Child engine(args, {"KORVIX_IGNORE_PARENT=1"}, e.folder / "engine");
    EXPECT_EQ(engine.wait(), 1);
    EXPECT_NE(engine.err().find("engine failed to run: Invalid input: Refusing a socket folder that another user owns "
                                "or can write to"),
              std::string::npos)
        << engine.err();
    // The refusal has to come before anything is written there, so not even a socket file may
    // remain.
    EXPECT_TRUE(fs::is_empty(open_folder));
}

}  // namespace
}  // namespace korvix::e2e
