// The menu-bar application as a program on the korvix-sim desktop: Korvix
// starts its own korvix-engine, and when that engine dies by SIGKILL (no
// chance to put anything back), Korvix notices, starts another one, and the
// windows are tiled again.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;

// Korvix (offscreen) on the desktop, with its data, logs and runtime folder
// beside the desktop's and no session bus; the settings say the user went
// through onboarding, so it starts managing windows at once.
class AppOnDesktop {
public:
    explicit AppOnDesktop(DesktopDaemon& desktop) : desktop_(desktop) {
        for (const fs::path& folder : {data() / "Korvix", state(), runtime()}) fs::create_directories(folder);
        ::chmod((data() / "Korvix").c_str(), 0700);
        ::chmod(runtime().c_str(), 0700);
        std::ofstream(data() / "Korvix" / "settings.json") << R"({"onboarded": true})";
        app_ = std::make_unique<Child>(
            std::vector<std::string>{KORVIX_APP_PROGRAM},
            std::vector<std::string>{"KORVIX_SIM_SOCKET=" + desktop.socket.string(), "XDG_DATA_HOME=" + data().string(),
                                     "XDG_STATE_HOME=" + state().string(), "XDG_RUNTIME_DIR=" + runtime().string(),
                                     "QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=disabled:"},
            desktop.folder / "korvix");
    }
    // SIGTERM is the orderly quit: the windows go back and the engine stops.
    ~AppOnDesktop() {
        ::kill(app_->pid(), SIGTERM);
        app_->wait();
    }

    // The engine Korvix runs now: its child named korvix-engine that has not ended.
    std::optional<pid_t> engine() const {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            pid_t pid = 0;
            if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc()) continue;
            const std::string stat = file_text(entry.path() / "stat");
            const auto open = stat.find('(');
            const auto close = stat.rfind(')');
            if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
            if (stat.substr(open + 1, close - open - 1) != "korvix-engine" || stat[close + 2] == 'Z') continue;
            if (std::stol(stat.substr(close + 4)) == app_->pid()) return pid;
        }
        return std::nullopt;
    }
    // Ends Korvix without an orderly quit.
    std::optional<int> killWith(int signal) {
        ::kill(app_->pid(), signal);
        return app_->wait();
    }
    std::string log() const {
        return "Korvix:\n" + app_->err() + "\nengine:\n" + file_text(state() / "Korvix" / "engine.log");
    }

private:
    fs::path data() const { return desktop_.folder / "data"; }
    fs::path state() const { return desktop_.folder / "state"; }
    fs::path runtime() const { return desktop_.folder / "run"; }

    DesktopDaemon& desktop_;
    std::unique_ptr<Child> app_;
};

TEST(AppOnTheDesktop, AnEngineKilledBySignal9IsStartedAgainAndTilesAgain) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    const auto before = desktop.frames();
    ASSERT_GE(before.size(), 2u);

    AppOnDesktop app(desktop);
    pid_t first = 0;
    const auto tiled = window_frames(desktop.windows_at_rest([&](const korvix::json::Value& windows) {
        if (auto engine = app.engine()) first = *engine;
        return first != 0 && window_frames(windows) != before;
    }));
    ASSERT_NE(first, 0) << app.log();
    ASSERT_FALSE(tiled.empty()) << app.log();

    // The leftmost window is in full view, where the layout alone decides its
    // frame (windows beyond the edges keep what they had).
    const auto leftmost = std::ranges::min_element(tiled, {}, [](const auto& window) {
        const korvix::json::Value* x = window.second.find("x");
        return x ? x->as_double() : 0.0;
    });
    const std::uint64_t moved = leftmost->first;
    ASSERT_NE(leftmost->second, before.at(moved));

    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // Moved by hand while no engine holds it in place; its size stays, since a
    // new engine takes a window's width as it finds it.
    const auto size = [&](const char* key) { return std::to_string(int(leftmost->second.find(key)->as_double())); };
    ASSERT_EQ(desktop.drive({"move-window", std::to_string(moved), "200,300," + size("w") + "," + size("h")}).status, 0);

    EXPECT_TRUE(eventually([&] {
        const auto engine = app.engine();
        return engine && *engine != first && desktop.frames()[moved] == leftmost->second;
    })) << "tiled:\n" << frames_text(tiled) << "now:\n" << frames_text(desktop.frames()) << app.log();
}

// Killed, Korvix can put nothing back itself: its engine sees its parent go,
// puts every window back where it found it and ends, although no one reads its
// output any more.
TEST(AppOnTheDesktop, KorvixKilledBySignal9LeavesItsEngineToPutEveryWindowBack) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    const auto before = desktop.frames();
    ASSERT_GE(before.size(), 2u);

    AppOnDesktop app(desktop);
    pid_t engine = 0;
    ASSERT_TRUE(desktop.windows_at_rest([&](const korvix::json::Value& windows) {
        if (auto running = app.engine()) engine = *running;
        return engine != 0 && window_frames(windows) != before;
    }).is_array()) << app.log();

    ASSERT_TRUE(app.killWith(SIGKILL));
    // Ended: gone, or a zombie no one has reaped yet.
    const auto ended = [engine] {
        const std::string stat = file_text("/proc/" + std::to_string(engine) + "/stat");
        const auto close = stat.rfind(')');
        return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
    };
    // Ended, it moves nothing any more.
    EXPECT_TRUE(eventually([&] { return ended() && desktop.frames() == before; }))
        << "before:\n" << frames_text(before) << "now:\n" << frames_text(desktop.frames()) << app.log();
}

}  // namespace
}  // namespace korvix::e2e
