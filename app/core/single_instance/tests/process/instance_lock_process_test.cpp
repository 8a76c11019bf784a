// The single-instance lock against a lock that another process holds.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "app/core/process/child_process.h"
#include "app/core/single_instance/instance_lock.h"
#include "app/core/testing/run_to_completion.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::single_instance {
namespace {

namespace fs = std::filesystem;
using korvix::testing::file_text;
using korvix::testing::put_file;
using korvix::testing::ScratchFolder;
using korvix_app::testing::eventually;
using Outcome = InstanceLock::Outcome;

TEST(InstanceLockProcesses, ALockHeldByAnotherProcessIsBusyAndTheFileIsLeftAlone) {
    ScratchFolder scratch;
    const fs::path path = scratch / "korvix-test.lock";
    // Stands in for a holder's id; acquire() would replace it if it wrote before winning the lock.
    put_file(path, "4242\n");
    const fs::path ready = scratch / "ready";
    // The shell writes its own process id and then becomes the sleep through exec, so the id in
    // the ready file is the one to kill later.
    auto holder = process::ChildProcess::launch(
        {"/usr/bin/flock", {"-n", path.string(), "-c", "echo $$ > '" + ready.string() + "'; exec sleep 30"}, {}, {}, {}});
    ASSERT_TRUE(holder.ok());
    // flock starts the command only once it has the lock, so text in the ready file means that the
    // lock is taken.
    ASSERT_TRUE(eventually([&] { return !file_text(ready).empty(); }));
    InstanceLock lock(path);
    EXPECT_EQ(lock.acquire(), Outcome::busy);
    EXPECT_EQ(file_text(path), "4242\n");
    EXPECT_EQ(lock.ownerPID(), 4242);
    // The command flock ran holds the lock too.
    ::kill(std::stoi(file_text(ready)), SIGKILL);
    (*holder)->wait();
    // The kill closed the sleep's copy of the descriptor, and flock's own goes as it exits. The
    // earlier busy answer left no descriptor in this object, so it can simply try again.
    EXPECT_EQ(lock.acquire(), Outcome::held);
}

}  // namespace
}  // namespace korvix_app::single_instance
