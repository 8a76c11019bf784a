// One copy of Korvix at a time: a copy started while the first is still
// starting hands its link over all the same, and a lock file that cannot be
// opened does not keep Korvix from starting.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <optional>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

TEST(SingleInstance, ALinkHandedOverWhileTheFirstCopyStartsActs) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    std::optional<Finished> second;
    // The first copy holds the lock and then waits for a desktop that does not
    // answer yet, as one slow to start would; the second comes meanwhile.
    KorvixOnDesktop korvix(desktop, R"({"onboarded": true})", false,
                           {.meanwhile = [&](KorvixOnDesktop& first) {
                               const auto lock = first.runtime() / ("korvix-" + std::to_string(::getuid()) + ".lock");
                               eventually([&] { return file_text(lock) == std::to_string(first.pid()) + "\n"; });
                               ::kill(desktop.pid(), SIGSTOP);
                               std::this_thread::sleep_for(100ms);
                               second = first.run_again({"korvix://settings"});
                               ::kill(desktop.pid(), SIGCONT);
                           }});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 0) << second->err;
    ASSERT_TRUE(korvix.started()) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_window("settings")) << korvix.log();
}

TEST(SingleInstance, AnUnopenableLockFileLeavesKorvixRunningWithoutTheGuard) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // A folder where the lock file should be cannot be opened as one.
    KorvixOnDesktop korvix(desktop, R"({"onboarded": true})", false,
                           {.before = [](const std::filesystem::path& runtime) {
                               std::filesystem::create_directories(runtime /
                                                                   ("korvix-" + std::to_string(::getuid()) + ".lock"));
                           }});
    ASSERT_TRUE(korvix.started()) << korvix.log();
    EXPECT_NE(korvix.log().find("running without it"), std::string::npos) << korvix.log();
    EXPECT_TRUE(eventually([&] { return korvix.engine_status().find("\"ok\":true") != std::string::npos; }))
        << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
