#pragma once
// Programs started as child processes by the end-to-end tests: korvix-engine,
// korvix-sim and shells, with their output in files and nothing left running.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/patience.h"
#include "engine/formats/tests/scratch_folder.h"

extern char** environ;

namespace korvix::e2e {

using namespace std::chrono_literals;
using korvix::testing::kBoundToCome;
using korvix::testing::patient;
using korvix_engine::formats::testing::file_text;

// How long a test waits for the answer to an action it makes again when none
// comes (a click that may land beside a button still moving, a link sent before
// anyone listens): long enough for a slow answer, so that a repeat is rare.
constexpr std::chrono::milliseconds kTryAgainAfter = 30s;

// A child process with this process's environment less the variables that pick
// the desktop and the parent watch, plus `extra_environment`. Its standard
// output and error go to `output` + ".out" and ".err". Killed when still
// running at the end.
class Child {
public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra_environment,
          std::filesystem::path output)
        : output_(std::move(output)) {
        std::vector<std::string> environment;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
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
        posix_spawn_file_actions_addopen(&actions, 1, out_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status (128 + the signal for a killed process), waiting at most
    // `limit` (stretched by the patience) and looking every `step`; none while
    // it is still running. `wait(0ms)` only looks.
    std::optional<int> wait(std::chrono::milliseconds limit = kBoundToCome, std::chrono::microseconds step = 5ms) {
        const auto deadline = std::chrono::steady_clock::now() + patient(limit);
        while (pid_ > 0 && !status_) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(step);
        }
        return status_;
    }
    std::string out() const { return file_text(out_path()); }
    std::string err() const { return file_text(err_path()); }

private:
    std::string out_path() const { return output_.string() + ".out"; }
    std::string err_path() const { return output_.string() + ".err"; }

    std::filesystem::path output_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A program run to its end: its exit status (-1 if it had not ended by the
// deadline) and its output.
struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

inline Finished run_to_end(const std::vector<std::string>& argv, const std::filesystem::path& output,
                           const std::vector<std::string>& extra_environment = {}) {
    Child child(argv, extra_environment, output);
    Finished finished;
    finished.status = child.wait().value_or(-1);
    finished.out = child.out();
    finished.err = child.err();
    return finished;
}

// Whether a process that is not our child has ended: gone, or a zombie that its
// new parent has not reaped yet.
inline bool has_ended(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
    const auto name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'Z';
}

// Polls `condition` until it holds or `limit` (stretched by the patience) has
// passed; its last answer. The limit only bounds a failing run: a loaded
// machine (CI's two cores under the sanitizers) may take many times longer than
// a quiet one. The pauses between looks start at `step` and grow, so a long
// wait does not keep the machine busy starting the programs that look.
inline bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = kBoundToCome,
                       std::chrono::microseconds step = 5ms) {
    return korvix::testing::wait_until(condition, limit, step);
}

}  // namespace korvix::e2e
