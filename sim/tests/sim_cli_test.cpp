// The korvix-sim program end to end: serve, launch an app, open a window, list
// the windows, draw a snapshot, stop.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "sim/wire/socket_io.h"

#ifdef KORVIX_SIM_PROGRAM

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the program with these arguments (no shell) and collects its standard output.
ProgramRun run(const std::vector<std::string>& args) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[1], 1);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        std::vector<char*> argv;
        std::string program = KORVIX_SIM_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    ProgramRun result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        result.out.append(buffer, std::size_t(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvix-sim-cli-XXXXXX";
        folder = ::mkdtemp(pattern);
        socket = folder + "/sim.sock";
        server = ::fork();
        if (server == 0) {
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            std::string program = KORVIX_SIM_PROGRAM;
            ::execl(program.c_str(), program.c_str(), "serve", "--socket", socket.c_str(),
                    "--world", "empty", nullptr);
            ::_exit(127);
        }
        auto give_up = std::chrono::steady_clock::now() + 30s;
        while (!korvix::sim::wire::connect_to(socket)) {
            ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the daemon did not start";
            std::this_thread::sleep_for(10ms);
        }
    }
    void TearDown() override {
        if (server > 0) {
            if (run({"--socket", socket, "stop"}).status != 0) ::kill(server, SIGTERM);
            int status = 0;
            ::waitpid(server, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_FALSE(std::filesystem::exists(socket));
        std::filesystem::remove_all(folder);
    }
    ProgramRun sim(std::vector<std::string> args) {
        args.insert(args.begin(), {"--socket", socket});
        return run(args);
    }

    std::string folder, socket;
    pid_t server = -1;
};

TEST_F(CommandLine, ServeLaunchOpenListAndDraw) {
    ProgramRun launched =
        sim({"launch-app", "--bundle-id", "com.example.notes", "--name", "Notes"});
    ASSERT_EQ(launched.status, 0);
    std::string pid = launched.out.substr(0, launched.out.find('\n'));
    ProgramRun opened =
        sim({"open-window", "--pid", pid, "--title", "Groceries", "--frame", "100,200,640,480"});
    ASSERT_EQ(opened.status, 0);
    int window = std::stoi(opened.out);

    ProgramRun listed = sim({"windows"});
    ASSERT_EQ(listed.status, 0);
    json windows = json::parse(listed.out);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]["id"], window);
    EXPECT_EQ(windows[0]["app"], "Notes");
    EXPECT_EQ(windows[0]["title"], "Groceries");
    EXPECT_EQ(windows[0]["frame"], (json{{"x", 100.0}, {"y", 200.0}, {"w", 640.0}, {"h", 480.0}}));
    EXPECT_EQ(windows[0]["onScreen"], true);

    json apps = json::parse(sim({"apps"}).out);
    auto notes =
        std::find_if(apps.begin(), apps.end(), [](const json& a) { return a["name"] == "Notes"; });
    ASSERT_NE(notes, apps.end());
    EXPECT_EQ((*notes)["frontmost"], true);
    EXPECT_EQ((*notes)["focusedWindow"], window);

    ASSERT_EQ(sim({"move-window", std::to_string(window), "0,300,800,600"}).status, 0);
    ASSERT_EQ(sim({"key", "ctrl+alt+h"}).status, 0);
    ASSERT_EQ(sim({"add-display", "1920x1080", "--right-of", "1"}).status, 0);
    EXPECT_EQ(json::parse(sim({"displays"}).out).size(), 2u);

    std::string png = folder + "/desk.png";
    ASSERT_EQ(sim({"snapshot", "--out", png}).status, 0);
    std::ifstream file(png, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(CommandLine, MistakesEndWithAStatusAndAMessage) {
    EXPECT_EQ(sim({"close-window", "999"}).status, 1);
    EXPECT_EQ(sim({"move-window", "1", "1,2,3"}).status, 1);
    EXPECT_EQ(sim({"set-trust", "maybe"}).status, 2);
    EXPECT_EQ(sim({"launch-app", "--name", "NoBundle"}).status, 2);
    EXPECT_EQ(run({"--socket", folder + "/nobody.sock", "windows"}).status, 1);
}

}  // namespace

#endif
