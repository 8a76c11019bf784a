#include "app/core/process/subprocess.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <string>

#include "app/core/process/child_process.h"
#include "base/testing/patience.h"

namespace korvix_app::process {
namespace {

using namespace std::chrono_literals;
using korvix::testing::give_up_after;

TEST(ChildProcess, ReportsItsEndOnceAndIsNeverSignalledAfterIt) {
    std::atomic<int> reported{0};
    std::atomic<int> status{-1};
    auto child = ChildProcess::launch({"/bin/sh", {"-c", "exit 77"}, {}, {}, [&](Termination t) {
                                           status = t.status;
                                           ++reported;
                                       }});
    ASSERT_TRUE(child.ok()) << child.error().reason;
    const Termination end = (*child)->wait();
    EXPECT_EQ(end, (Termination{77, false}));
    EXPECT_FALSE((*child)->isRunning());
    EXPECT_FALSE((*child)->signal(SIGTERM)) << "a reaped child's id may belong to another process";
    // The handler runs on the watcher thread right after the end is published.
    EXPECT_TRUE(korvix::testing::wait_until([&] { return reported != 0; }));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(status, 77);
}

TEST(ChildProcess, SignalledChildReportsTheSignal) {
    auto child = ChildProcess::launch({"/bin/sleep", {"30"}, {}, {}, {}});
    ASSERT_TRUE(child.ok());
    EXPECT_TRUE((*child)->isRunning());
    EXPECT_FALSE((*child)->waitFor(10ms).has_value());
    EXPECT_TRUE((*child)->signal(SIGTERM));
    EXPECT_EQ((*child)->wait(), (Termination{SIGTERM, true}));
}

TEST(Subprocess, ReportsExitStatusOrWhyItCouldNotStart) {
    auto exited = Subprocess::run("/bin/sh", {"-c", "exit 3"}, give_up_after());
    ASSERT_TRUE(exited.ok());
    EXPECT_EQ(*exited, 3);

    auto missing = Subprocess::run("/nonexistent/tool", {}, give_up_after());
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().reason.find("/nonexistent/tool"), std::string::npos);
    EXPECT_NE(missing.error().reason.find("No such file"), std::string::npos);
}

TEST(Subprocess, ToolPastItsTimeOutIsTerminatedAndKilledIfItIgnoresThat) {
    auto terminated = Subprocess::run("/bin/sleep", {"30"}, 100ms);
    ASSERT_TRUE(terminated.ok());
    EXPECT_EQ(*terminated, SIGTERM);

    // Ignoring the polite request only earns the grace period. The time-out
    // leaves the shell time to start and ignore it, even on a busy machine.
    auto killed = Subprocess::run("/bin/sh", {"-c", "trap '' TERM; exec sleep 30"}, korvix::testing::patient(2s));
    ASSERT_TRUE(killed.ok());
    EXPECT_EQ(*killed, SIGKILL);
}

TEST(RunCollecting, GathersBothOutputsWhileTheToolRuns) {
    const CollectedRun small = runCollecting("/bin/sh", {"-c", "echo out; echo err >&2; exit 4"}, give_up_after());
    EXPECT_EQ(small.exitStatus, 4);
    EXPECT_EQ(small.standardOutput, "out\n");
    EXPECT_EQ(small.standardError, "err\n");
    EXPECT_FALSE(small.stoppedAtTimeout);

    // Far more than a pipe holds, on both outputs: neither blocks the tool.
    const CollectedRun large =
        runCollecting("/bin/sh", {"-c", "head -c 300000 /dev/zero; head -c 200000 /dev/zero >&2"}, give_up_after());
    EXPECT_EQ(large.exitStatus, 0);
    EXPECT_EQ(large.standardOutput.size(), 300000u);
    EXPECT_EQ(large.standardError.size(), 200000u);
}

TEST(RunCollecting, NeitherAHungToolNorAGrandchildHoldingItsPipesHoldsTheCaller) {
    // The time-out leaves the shell time to start, speak and ignore the
    // request to terminate, even on a busy machine.
    const CollectedRun hung = runCollecting("/bin/sh", {"-c", "echo started; trap '' TERM; exec sleep 30"},
                                            korvix::testing::patient(2s));
    EXPECT_TRUE(hung.stoppedAtTimeout);
    EXPECT_EQ(hung.exitStatus, SIGKILL);
    EXPECT_EQ(hung.standardOutput, "started\n");

    // The tool ends at once; the sleep it left behind keeps the pipes open,
    // for longer than the time-out. The grandchild is told its parent's pid so
    // the test can end it.
    const auto outlives = std::chrono::duration_cast<std::chrono::seconds>(2 * give_up_after()).count();
    const CollectedRun left =
        runCollecting("/bin/sh", {"-c", "sleep " + std::to_string(outlives) + " & echo $!; exit 0"}, give_up_after());
    EXPECT_FALSE(left.stoppedAtTimeout);
    EXPECT_EQ(left.exitStatus, 0);
    ASSERT_FALSE(left.standardOutput.empty());
    ::kill(std::stoi(left.standardOutput), SIGKILL);

    const CollectedRun missing = runCollecting("/nonexistent/validator", {}, give_up_after());
    EXPECT_EQ(missing.exitStatus, -1);
    EXPECT_NE(missing.standardError.find("/nonexistent/validator"), std::string::npos);
}

}  // namespace
}  // namespace korvix_app::process
