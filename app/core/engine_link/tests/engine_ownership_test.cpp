#include "app/core/engine_link/engine_ownership.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "app/core/process/child_process.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link {
namespace {

namespace fs = std::filesystem;
using korvix::testing::ScratchFolder;

// A process id that no process has: reaped children's ids are free until reused,
// so a just-ended child gives one with good probability; -1 stands in otherwise.
pid_t unusedProcessId() {
    auto child = process::ChildProcess::launch({"/bin/true", {}, {}, {}, {}});
    if (!child) return -1;
    (*child)->wait();
    return (*child)->pid();
}

TEST(EngineOwnership, ReadsParentExistenceProgramAndUserFromTheSystem) {
    EXPECT_EQ(EngineOwnership::parent(::getpid()), ::getppid());
    EXPECT_TRUE(EngineOwnership::exists(::getpid()));
    EXPECT_EQ(EngineOwnership::executable(::getpid()), fs::read_symlink("/proc/self/exe"));
    EXPECT_EQ(EngineOwnership::user(::getpid()), ::geteuid());

    const pid_t gone = unusedProcessId();
    EXPECT_FALSE(EngineOwnership::exists(gone));
    EXPECT_FALSE(EngineOwnership::parent(gone).has_value());
    EXPECT_FALSE(EngineOwnership::executable(gone).has_value());
    // Ids that address process groups are never taken as one process.
    for (pid_t group : {0, -1}) {
        EXPECT_FALSE(EngineOwnership::exists(group));
        EXPECT_FALSE(EngineOwnership::parent(group).has_value());
    }
}

TEST(EngineOwnership, AnEngineRunsTheEngineProgramAsTheGivenUser) {
    ScratchFolder scratch;
    const fs::path engine = scratch / "korvix-engine";
    fs::copy_file("/bin/sleep", engine);
    auto child = process::ChildProcess::launch({engine, {"30"}, {}, {}, {}});
    ASSERT_TRUE(child.ok());
    const pid_t pid = (*child)->pid();
    // The program name is read from the kernel once the exec has happened.
    for (int i = 0; i < 500 && EngineOwnership::executable(pid) != engine; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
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

TEST(EngineOwnership, EngineIsAbandonedUnlessItsParentIsAnotherLiveHost) {
    const auto live = [](pid_t) { return true; };
    const auto dead = [](pid_t) { return false; };
    const pid_t own = 500;
    struct Case {
        std::optional<pid_t> parent;
        bool parentIsLiveHost;
        bool abandoned;
    };
    const Case cases[] = {
        {std::nullopt, true, true}, {0, true, true}, {1, true, true}, {own, true, true},
        {2, true, false},           {777, true, false}, {777, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineOwnership::isAbandoned(c.parent, own, c.parentIsLiveHost ? live : dead), c.abandoned)
            << c.parent.value_or(-99);
    }
}

}  // namespace
}  // namespace korvix_app::engine_link
