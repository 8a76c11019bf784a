// The real engine process: `korvix-engine run` against the in-process default
// desktop, started and stopped the ways the application and the system stop it.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/formats/tests/scratch_folder.h"

extern char** environ;

namespace korvix_engine::startup {
namespace {

namespace fs = std::filesystem;
using formats::testing::file_text;
using formats::testing::ScratchFolder;
using namespace std::chrono_literals;

// A child process started with extra environment; killed when still running at the end.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_environment,
          const fs::path& output) {
        // The strings are all in place before pointers to them are taken below, since a growing
        // vector could move them and leave the pointers dangling.
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            // Settings inherited from the shell running the tests are dropped, so only what a test
            // passes in decides how the child treats its parent.
            if (!entry.starts_with("KORVIX_SIM_SOCKET=") && !entry.starts_with("KORVIX_IGNORE_PARENT="))
                environment.push_back(entry);
        }
        environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
        std::vector<char*> args, env;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : environment) env.push_back(const_cast<char*>(e.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (output.string() + ".out").c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (output.string() + ".err").c_str(), O_WRONLY | O_CREAT, 0600);
        // posix_spawn does not search PATH, so the first argument has to be a path to the program.
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        // Only a child not yet reaped is signalled; after reaping, its pid may belong to another
        // process.
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The exit status, waiting at most `limit`; none when it is still running.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        // A status already collected is returned at once, because a child can be reaped only once.
        while (!status_ && std::chrono::steady_clock::now() < deadline) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                // Death by signal is reported the way shells do, as 128 plus the signal number:
                // SIGKILL, 9, gives 137.
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(20ms);
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return condition();
}

// The folder is declared first because both paths are built from it. Tests declare their Child
// after this struct, so the process is ended before the folder object is destroyed.
struct EngineProcess {
    ScratchFolder folder;
    fs::path config = folder / "Korvix" / "engine-config.json";
    fs::path socket = folder / "engine.sock";
    std::vector<std::string> run_args() const {
        return {KORVIX_RUN_PROGRAM, "run", "--socket", socket.string(), "--config", config.string()};
    }
    // `korvix-engine request`: its exit status and its standard output.
    std::pair<int, std::string> request(const std::string& action) {
        Child client({KORVIX_ENGINE_PROGRAM, "request", "--socket", socket.string(), "--action", action}, {},
                     folder / "request");
        // -1 stands for a client still running after 20 seconds; its destructor then kills it.
        const int status = client.wait(20s).value_or(-1);
        return {status, file_text(folder / "request.out")};
    }
};

TEST(EngineProcess, StartsAnswersAndStopsOnSigterm) {
    EngineProcess e;
    Child engine(e.run_args(), {"KORVIX_IGNORE_PARENT=1"}, e.folder / "engine");
    ASSERT_GT(engine.pid(), 0);
    // The socket's appearance is the sign that the engine is up, so requests wait for it.
    ASSERT_TRUE(eventually([&] { return fs::exists(e.socket); })) << file_text(e.folder / "engine.err");

    // The test never creates this folder, so both its existence and its owner-only mode (0700) are
    // the engine's doing.
    EXPECT_EQ(fs::status(e.config.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(e.config));
    EXPECT_TRUE(fs::exists(e.folder / "Korvix" / "engine-config.toml"));
    EXPECT_EQ(fs::status(e.socket).type(), fs::file_type::socket);

    const auto [status, reply] = e.request("status");
    // A refused request shows twice: in the client's exit status and in the reply it still prints.
    EXPECT_EQ(status, 1);
    EXPECT_NE(reply.find("\"ok\":false"), std::string::npos) << reply;

    ASSERT_EQ(::kill(engine.pid(), SIGTERM), 0);
    // Status 0 shows the signal was handled; a process killed by SIGTERM would give 128 + 15 =
    // 143.
    EXPECT_EQ(engine.wait(10s), 0);
    EXPECT_FALSE(fs::exists(e.socket)) << "the engine takes its socket along";
    EXPECT_NE(file_text(e.folder / "engine.err").find("engine stopped"), std::string::npos);
}

// The engine started by a shell that then dies, as when the application quits.
TEST(EngineProcess, StopsWhenItsParentExits) {
    // The first pass expects the engine to end with its parent, the second to outlive it until
    // SIGTERM.
    for (bool ignore_parent : {false, true}) {
        EngineProcess e;
        const fs::path pid_file = e.folder / "engine.pid";
        // With sh -c the arguments after the script become $0, $1 and so on: program, socket,
        // configuration, error file, pid file. The engine runs in the background, and the sleep
        // keeps its parent shell alive until the test kills it.
        std::string script = "\"$0\" run --socket \"$1\" --config \"$2\" 2>\"$3\" & echo $! > \"$4\"; sleep 60";
        Child shell({"/bin/sh", "-c", script, KORVIX_RUN_PROGRAM, e.socket.string(), e.config.string(),
                     (e.folder / "engine.err").string(), pid_file.string()},
                    ignore_parent ? std::vector<std::string>{"KORVIX_IGNORE_PARENT="} : std::vector<std::string>{},
                    e.folder / "shell");
        // The redirection creates the pid file before echo fills it, so the file must have text,
        // not merely exist.
        ASSERT_TRUE(eventually([&] { return fs::exists(e.socket) && !file_text(pid_file).empty(); }));
        const pid_t engine = std::stoi(file_text(pid_file));
        ASSERT_EQ(::kill(shell.pid(), SIGKILL), 0);
        shell.wait(5s);
        if (ignore_parent) {
            // The pause gives an engine that does watch its parent time to stop; checking at once
            // would pass either way.
            std::this_thread::sleep_for(1500ms);
            EXPECT_TRUE(fs::exists(e.socket)) << "KORVIX_IGNORE_PARENT: the engine keeps running";
            EXPECT_EQ(::kill(engine, SIGTERM), 0);
        }
        // The engine is the shell's child, not the test's, so waitpid cannot report on it. Signal
        // 0 delivers nothing and fails once the process is gone.
        EXPECT_TRUE(eventually([&] { return !fs::exists(e.socket) && ::kill(engine, 0) != 0; }))
            << (ignore_parent ? "stopped by SIGTERM" : "stopped when its parent exited") << "\n"
            << file_text(e.folder / "engine.err");
    }
}

TEST(EngineProcess, ABadConfigurationEndsWithStatusOne) {
    EngineProcess e;
    fs::create_directories(e.config.parent_path());
    // The file has to be there before the engine starts, hence the folder made by hand; gap is
    // given as text to make the configuration invalid.
    std::ofstream(e.config) << "{\"gap\": \"wide\"}";
    Child engine(e.run_args(), {}, e.folder / "engine");
    // No signal is sent here: the engine has to give up by itself, with 1 rather than a signal's
    // 128 or more.
    EXPECT_EQ(engine.wait(10s), 1);
    const std::string errors = file_text(e.folder / "engine.err");
    EXPECT_NE(errors.find("engine failed to run: Invalid input: gap"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Error: InvalidInput(\"gap"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(e.socket));
}

}  // namespace
}  // namespace korvix_engine::startup
