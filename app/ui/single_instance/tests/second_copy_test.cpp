// The real program started while another copy holds the lock: it hands its
// link to the running copy and exits with status 0, without starting anything;
// when the running copy does not take the link, it says so and exits with 1.

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <optional>

#include "app/core/places/user_places.h"
#include "app/core/single_instance/instance_lock.h"
#include "app/ui/single_instance/hand_off.h"
#include "base/testing/patience.h"

namespace korvix_ui::single_instance {
namespace {

struct SecondCopy : ::testing::Test {
    std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("korvix-second-copy-" + std::to_string(::getpid()));
    std::optional<korvix_app::single_instance::InstanceLock> lock;
    QProcess copy;

    void SetUp() override {
        std::filesystem::create_directories(runtime);
        ::chmod(runtime.c_str(), 0700);
        lock.emplace(korvix_app::places::instanceLockPath(runtime, ::getuid()));
        ASSERT_EQ(lock->acquire(), korvix_app::single_instance::InstanceLock::Outcome::held);
    }
    void TearDown() override { std::filesystem::remove_all(runtime); }

    // Starts the program with a link and lets events run until it has ended.
    void runCopy() {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        // Were it to take the first copy's path, it would find no desktop here.
        environment.insert("KORVIX_SIM_SOCKET", QString::fromStdString((runtime / "no-desktop.sock").string()));
        copy.setProcessEnvironment(environment);
        copy.start(KORVIX_PROGRAM, {"korvix://pause"});
        ASSERT_TRUE(copy.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (copy.state() != QProcess::NotRunning && waited.elapsed() < korvix::testing::give_up_after().count()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            copy.waitForFinished(5);
        }
        ASSERT_EQ(copy.state(), QProcess::NotRunning);
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
    }
};

TEST_F(SecondCopy, HandsItsLinkToTheRunningCopyAndExits) {
    std::vector<std::string> received;
    HandOffServer server([&](std::string url) { received.push_back(std::move(url)); });
    ASSERT_TRUE(server.listen(handOffPath(runtime, ::getuid())));
    runCopy();
    QElapsedTimer waited;
    waited.start();
    while (received.empty() && waited.elapsed() < korvix::testing::give_up_after().count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
    EXPECT_THAT(received, ::testing::ElementsAre("korvix://pause"));
}

TEST_F(SecondCopy, SaysSoAndFailsWhenTheRunningCopyDoesNotTakeTheLink) {
    // The lock is held, but nothing answers on the hand-off socket.
    runCopy();
    EXPECT_EQ(copy.exitCode(), 1);
    EXPECT_THAT(copy.readAllStandardError().toStdString(), ::testing::HasSubstr("the link was not handed over"));
}

}  // namespace
}  // namespace korvix_ui::single_instance
