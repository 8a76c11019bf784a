// The real Korvix application idle on the korvix-sim desktop, its own engine
// managing 10 and 1,000 windows: the CPU time Korvix and its engine take over a
// stretch of nothing happening, as a share of one core. Korvix runs offscreen
// with only its status item; the engine is the one Korvix starts and supervises.
//
//   app_idle_bench [--seconds S] [--sizes 10,1000] [--settle S]

#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_cpu.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using korvix::bench::cpu_seconds;
using korvix::e2e::DesktopDaemon;
using korvix::e2e::KorvixOnDesktop;

// The child of `parent` running `program` (its command name), or 0.
pid_t child_named(pid_t parent, const std::string& program) {
    // Walks the numeric entries of /proc and compares each process's parent and command name,
    // stopping at the first match.
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    pid_t found = 0;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A process may exit between the listing and this read; its text then comes back empty and
        // the parenthesis check skips it.
        std::ifstream stat("/proc/" + name + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The command name stands in parentheses and may itself hold spaces or parentheses, hence
        // the first "(" and the last ")". In "412 (korvix-engine) S 400" they are at 4 and 18, so
        // the state and parent are read from 20 on.
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 2 > text.size()) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        // Linux keeps only 15 bytes of a command name, so a longer program name is cut to match.
        if (ppid == parent && text.substr(open + 1, close - open - 1) == program.substr(0, 15)) {
            found = static_cast<pid_t>(std::stol(name));
            break;
        }
    }
    ::closedir(proc);
    return found;
}

// A file that can't be opened reads as empty, so the log can be polled before it exists.
bool file_holds(const std::filesystem::path& file, const std::string& text) {
    std::ifstream in(file);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.find(text) != std::string::npos;
}

// The shares count only while failure is empty; -1 marks one never measured.
struct Idle {
    double app_percent = -1;
    double engine_percent = -1;
    std::string failure;
};

// Locals are destroyed in reverse: Korvix goes first, then the desktop it runs on, then the
// scratch folder.
Idle measure(int windows, double seconds, double settle_seconds) {
    Idle idle;
    korvix_engine::formats::testing::ScratchFolder scratch;
    const auto world = scratch / "world.json";
    // The temporary stream closes at the end of this statement, so the world is fully written
    // before the daemon is given its path.
    std::ofstream(world) << korvix::e2e::world_of_windows(windows);
    DesktopDaemon desktop(world.string());
    if (!desktop.ready()) {
        idle.failure = "korvix-sim did not start: " + desktop.daemon_errors();
        return idle;
    }
    KorvixOnDesktop korvix(desktop);
    if (!korvix.started()) {
        idle.failure = "Korvix did not start: " + korvix.log().substr(0, 2000);
        return idle;
    }
    // Korvix's engine has taken in every window once its log says so.
    const auto engine_log = desktop.folder / "state" / "Korvix" / "engine.log";
    // The words on both sides pin the number: a wait for 10 is not met by "found 100 windows".
    const std::string found = "Initialization: found " + std::to_string(windows) + " windows";
    pid_t engine = 0;
    const bool managing = korvix::e2e::eventually([&] {
        // Looked up afresh at each poll, so the pid kept is that of the last one.
        engine = child_named(korvix.pid(), "korvix-engine");
        return engine != 0 && file_holds(engine_log, found);
    }, 120s, 50ms);
    if (!managing) {
        idle.failure = "Korvix's engine did not take in every window: " + korvix.log().substr(0, 2000);
        return idle;
    }
    // Leaves work trailing the start-up outside the measured stretch.
    std::this_thread::sleep_for(std::chrono::duration<double>(settle_seconds));
    const double app_before = cpu_seconds(korvix.pid()), engine_before = cpu_seconds(engine);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    // A sleep may overrun, so the time really passed is the divisor: 0.15 s of CPU over 30 s gives
    // 0.5%.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    idle.app_percent = (cpu_seconds(korvix.pid()) - app_before) / elapsed * 100;
    idle.engine_percent = (cpu_seconds(engine) - engine_before) / elapsed * 100;
    // Another pid means the two engine readings don't belong to one process, so their difference
    // says nothing.
    if (child_named(korvix.pid(), "korvix-engine") != engine) idle.failure = "the engine was started again meanwhile";
    return idle;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 30, settle = 5;
    std::vector<int> sizes = {10, 1000};
    // Options are read in pairs, name then value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--seconds") seconds = std::stod(argv[i + 1]);
        if (option == "--settle") settle = std::stod(argv[i + 1]);
        if (option == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoi(size));
        }
    }
    // With 100 ticks a second a tick is 10 ms, about 0.03% of a 30 s stretch; smaller differences
    // can't be told apart.
    std::printf("%8s %12s %12s   (CPU over %.0f s idle, share of one core; clock ticks of %ld ms)\n", "windows",
                "Korvix", "its engine", seconds, 1000 / ::sysconf(_SC_CLK_TCK));
    for (int windows : sizes) {
        const Idle idle = measure(windows, seconds, settle);
        if (!idle.failure.empty())
            std::printf("%8d failed: %s\n", windows, idle.failure.c_str());
        else
            std::printf("%8d %11.2f%% %11.2f%%\n", windows, idle.app_percent, idle.engine_percent);
        // Shows each row as soon as it is measured, even when output goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}
