/*
 * Exercises the lock inside one process, on files in a scratch folder. Separate InstanceLock
 * objects stand for separate copies of the application, which works because each opens the file
 * for itself. The cases cover taking and releasing the lock, names that cannot be opened as a
 * plain file, and how the owner's number is read.
 */
#include "app/core/single_instance/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "base/testing/scratch_folder.h"

namespace korvix_app::single_instance {
namespace {

namespace fs = std::filesystem;
using korvix::testing::file_text;
using korvix::testing::ScratchFolder;
using korvix::testing::put_file;
using Outcome = InstanceLock::Outcome;

TEST(InstanceLock, FirstHolderKeepsItUntilDestroyedAndWritesItsProcessId) {
    ScratchFolder scratch;
    auto first = std::make_unique<InstanceLock>("korvix", scratch.path());
    EXPECT_EQ(first->path(), scratch / ("korvix-" + std::to_string(::getuid()) + ".lock"));
    EXPECT_EQ(first->acquire(), Outcome::held);
    EXPECT_EQ(first->acquire(), Outcome::held) << "asking again keeps the one descriptor";
    EXPECT_EQ(file_text(first->path()), std::to_string(::getpid()) + "\n");
    EXPECT_EQ(korvix::testing::mode_of(first->path()), 0600u);

    // flock ties the lock to the open file and not to the process, so this second object is
    // refused just as another process would be.
    InstanceLock second(first->path());
    EXPECT_EQ(second.acquire(), Outcome::busy);
    EXPECT_FALSE(second.isHeld());
    EXPECT_EQ(second.ownerPID(), ::getpid());

    first.reset();
    EXPECT_TRUE(fs::exists(second.path())) << "the file stays behind, unlocked";
    EXPECT_EQ(second.acquire(), Outcome::held);
}

TEST(InstanceLock, AFileThatCannotBeOpenedIsUnavailableNotHeld) {
    ScratchFolder scratch;
    // O_CREAT makes the file but not its folder, so the open itself fails and errno is kept.
    InstanceLock missing(scratch / "missing-folder" / "a.lock");
    EXPECT_EQ(missing.acquire(), Outcome::unavailable);
    EXPECT_EQ(missing.unavailableBecause(), ENOENT) << "the reason, for the log";

    // A link planted at the name is not followed, and its target is untouched.
    const fs::path target = scratch / "precious";
    put_file(target, "keep me");
    fs::create_symlink(target, scratch / "linked.lock");
    // O_NOFOLLOW makes the open fail on the link, so the truncation and the write of the process
    // id are never reached.
    EXPECT_EQ(InstanceLock(scratch / "linked.lock").acquire(), Outcome::unavailable);
    EXPECT_EQ(file_text(target), "keep me");
    EXPECT_FALSE(InstanceLock(scratch / "linked.lock").ownerPID().has_value());

    // A FIFO would block an ordinary open.
    ASSERT_EQ(::mkfifo((scratch / "fifo.lock").c_str(), 0600), 0);
    // O_NONBLOCK keeps the open from waiting for a peer, and a FIFO that does open then fails the
    // regular-file check.
    EXPECT_EQ(InstanceLock(scratch / "fifo.lock").acquire(), Outcome::unavailable);
}

TEST(InstanceLock, OwnerIsTheDecimalNumberInTheFile) {
    ScratchFolder scratch;
    const fs::path path = scratch / "owner.lock";
    struct Case {
        std::string text;
        std::optional<pid_t> owner;
    };
    // Blanks around the number and one leading plus are accepted; an empty text, trailing letters,
    // two signs or a value beyond 32 bits give no owner.
    const Case cases[] = {
        {"1234\n", 1234}, {"  1234 \t\n", 1234}, {"+77", 77}, {"-5", -5}, {"", std::nullopt},
        {"\n", std::nullopt}, {"12a", std::nullopt}, {"abc", std::nullopt}, {"+-5", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        put_file(path, c.text);
        EXPECT_EQ(InstanceLock(path).ownerPID(), c.owner) << '"' << c.text << '"';
    }
    // ownerPID() opens without O_CREAT, so asking about a missing file finds no owner and does not
    // create one.
    EXPECT_FALSE(InstanceLock(scratch / "none.lock").ownerPID().has_value());
}

}  // namespace
}  // namespace korvix_app::single_instance
