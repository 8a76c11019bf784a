// Engine ownership read from the system about real processes: the test
// program itself, a child that ended, and a child that runs the engine program.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "app/core/engine_link/engine_ownership.h"
#include "app/core/process/child_process.h"
#include "app/core/testing/run_to_completion.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link {
namespace {

namespace fs = std::filesystem;
using korvix::testing::ScratchFolder;
using korvix_app::testing::eventually;

// A process id that no process has: reaped children's ids are free until reused,
// so a just-ended child gives one with good probability; -1 stands in otherwise.
pid_t endedChildProcessId() {
    auto child = process::ChildProcess::launch({"/bin/true", {}, {}, {}, {}});
    if (!child) return -1;
    (*child)->wait();
    return (*child)->pid();
}

TEST(EngineOwnershipProcesses, ReadsParentExistenceProgramAndUserFromTheSystem) {
    EXPECT_EQ(EngineOwnership::parent(::getpid()), ::getppid());
    EXPECT_TRUE(EngineOwnership::exists(::getpid()));
    EXPECT_EQ(EngineOwnership::executable(::getpid()), fs::read_symlink("/proc/self/exe"));
    EXPECT_EQ(EngineOwnership::user(::getpid()), ::geteuid());

    const pid_t gone = endedChildProcessId();
    EXPECT_FALSE(EngineOwnership::exists(gone));
    EXPECT_FALSE(EngineOwnership::parent(gone).has_value());
    EXPECT_FALSE(EngineOwnership::executable(gone).has_value());
    // Ids that address process groups are never taken as one process.
    for (pid_t group : {0, -1}) {
        EXPECT_FALSE(EngineOwnership::exists(group));
        EXPECT_FALSE(EngineOwnership::parent(group).has_value());
    }
}

TEST(EngineOwnershipProcesses, AnEngineRunsTheEngineProgramAsTheGivenUser) {
    ScratchFolder scratch;
    const fs::path engine = scratch / "korvix-engine";
    fs::copy_file("/bin/sleep", engine);
    auto child = process::ChildProcess::launch({engine, {"30"}, {}, {}, {}});
    ASSERT_TRUE(child.ok());
    const pid_t pid = (*child)->pid();
    // The program name is read from the kernel once the exec has happened.
    ASSERT_TRUE(eventually([&] { return EngineOwnership::executable(pid) == engine; }));
    EXPECT_TRUE(EngineOwnership::isEngineProcess(pid, ::geteuid()));
    EXPECT_FALSE(EngineOwnership::isEngineProcess(pid, ::geteuid() + 1));
    EXPECT_EQ(EngineOwnership::parent(pid), ::getpid());
    // A program replaced on disk while it runs is still the engine.
    fs::remove(engine);
    EXPECT_TRUE(EngineOwnership::isEngineProcess(pid, ::geteuid()));
    EXPECT_FALSE(EngineOwnership::isEngineProcess(::getpid(), ::geteuid()));
    (*child)->signal(SIGKILL);
    (*child)->wait();
    EXPECT_FALSE(EngineOwnership::isEngineProcess(pid, ::geteuid()));
}

}  // namespace
}  // namespace korvix_app::engine_link
