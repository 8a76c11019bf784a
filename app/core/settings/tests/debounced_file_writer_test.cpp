/*
 * Drives the debounced writer with a scheduler that is advanced by hand, so no test waits in real
 * time. submit() replaces the pending bytes and starts the delay again; the scheduled write or
 * flush() then puts them on disk. A failed write reports to the error callback and keeps its bytes
 * for a retry. The tests read the outcome from the file's text, the queue's pending count and the
 * collected messages.
 */
#include "app/core/settings/debounced_file_writer.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/core/runtime/manual_scheduler.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::settings {
namespace {

using namespace std::chrono_literals;
using korvix::testing::file_text;
using korvix::testing::mode_of;
using korvix::testing::put_file;
namespace fs = std::filesystem;

struct WriterFixture : ::testing::Test {
    korvix::testing::ScratchFolder scratch;
    runtime::ManualScheduler queue;
    std::vector<std::string> errors;
    fs::path file = scratch.path() / "data" / "Korvix" / "settings.json";
    // Declared last because it needs the path and the queue, and its callback fills errors.
    // Members are destroyed in reverse order, so the writer goes before all of these.
    DebouncedFileWriter writer{file, 300ms, queue,
                               [this](const korvix::Error& e) { errors.push_back(e.message); }};
};

TEST_F(WriterFixture, TenSubmissionsATenthApartGiveOneWriteAfterTheLast) {
    // The last submission is made at 900 ms and the loop ends at 1000 ms, so the write is due at
    // 1200 ms: still absent at 1190 ms, present 10 ms later.
    for (int i = 0; i < 10; ++i) {
        writer.submit("edit " + std::to_string(i));
        queue.advanceBy(100ms);
    }
    queue.advanceBy(190ms);
    EXPECT_FALSE(fs::exists(file));  // nothing written during the burst
    queue.advanceBy(10ms);
    EXPECT_EQ(file_text(file), "edit 9");
    EXPECT_EQ(queue.pendingCount(), 0u);
    EXPECT_FALSE(writer.hasPending());
    EXPECT_TRUE(errors.empty());
}

TEST_F(WriterFixture, CreatesMissingFoldersPrivateAndLeavesExistingOnes) {
    // Neither "data" nor "Korvix" exists yet, so both have to be created, and both must be closed
    // to other users.
    writer.submit("{}");
    queue.advanceBy(1s);
    EXPECT_EQ(mode_of(file.parent_path()), 0700u);
    EXPECT_EQ(mode_of(file.parent_path().parent_path()), 0700u);
    EXPECT_EQ(mode_of(scratch.path()), 0700u);  // mkdtemp's own, unchanged

    const fs::path shared = scratch.path() / "shared";
    fs::create_directory(shared);
    // The mode create_directory gives depends on the umask, so 0755 is set outright to have a
    // known value to compare with.
    fs::permissions(shared, fs::perms(0755));
    DebouncedFileWriter other(shared / "last-desk.json", 2s, queue, nullptr);
    other.submit("x");
    queue.advanceBy(2s);
    EXPECT_EQ(mode_of(shared), 0755u);
    EXPECT_EQ(file_text(shared / "last-desk.json"), "x");
}

TEST_F(WriterFixture, BytesEqualToTheLastWriteAreNotWrittenAgain) {
    writer.submit("A");
    queue.advanceBy(300ms);
    put_file(file, "changed by hand");  // shows whether the writer writes again
    // "B" is replaced by "A" before its delay ends. "A" is what the writer wrote last, so nothing
    // is written, although the file on disk now holds something else.
    writer.submit("B");
    queue.advanceBy(100ms);
    writer.submit("A");
    queue.advanceBy(1s);
    EXPECT_EQ(file_text(file), "changed by hand");

    // A file that is gone is written again even with the same bytes.
    fs::remove(file);
    writer.submit("A");
    queue.advanceBy(1s);
    EXPECT_EQ(file_text(file), "A");
}

TEST_F(WriterFixture, FlushWritesAtOnceAndThenHasNothingToDo) {
    writer.submit("A");
    EXPECT_TRUE(writer.flush());
    EXPECT_EQ(file_text(file), "A");
    EXPECT_EQ(queue.pendingCount(), 0u);  // the scheduled write is gone
    put_file(file, "changed by hand");
    // Having nothing pending counts as success, and the hand-made change is left alone.
    EXPECT_TRUE(writer.flush());
    queue.advanceBy(1s);
    EXPECT_EQ(file_text(file), "changed by hand");
}

TEST_F(WriterFixture, AFailedWriteKeepsItsBytesRetriesAndFlushWritesThem) {
    // A file where the folder should be: creating the folder fails.
    fs::create_directories(file.parent_path().parent_path());
    put_file(file.parent_path(), "in the way");

    writer.submit("last edit");
    queue.advanceBy(300ms);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(writer.hasPending());
    queue.advanceBy(299ms);
    EXPECT_EQ(errors.size(), 1u);
    queue.advanceBy(1ms);  // retried after the delay
    EXPECT_EQ(errors.size(), 2u);
    queue.advanceBy(600ms);  // then after twice the delay
    EXPECT_EQ(errors.size(), 3u);
    // A flush tries at once instead of waiting out the pause, and reports a failure through the
    // callback as well as in its result.
    EXPECT_FALSE(writer.flush());
    EXPECT_EQ(errors.size(), 4u);

    fs::remove(file.parent_path());
    EXPECT_TRUE(writer.flush());  // what quit does: the kept bytes reach the disk
    EXPECT_EQ(file_text(file), "last edit");
    EXPECT_FALSE(writer.hasPending());
    queue.advanceBy(10min);
    EXPECT_EQ(errors.size(), 4u);  // no retries left over
}

TEST_F(WriterFixture, RetriesBackOffToAMinuteAndANewSubmissionStartsAfresh) {
    fs::create_directories(file.parent_path().parent_path());
    put_file(file.parent_path(), "in the way");
    writer.submit("x");
    queue.advanceBy(30min);
    // With pauses doubling from 0.3 s, failures come at 0.3, 0.6, 1.2 s and so on to 76.8 s, which
    // makes 9; one a minute after that adds 28 by the half hour, 37 in all.
    const std::size_t failures = errors.size();
    EXPECT_LT(failures, 40u);  // pauses grew to a minute, not a retry every 0.3 s
    queue.advanceBy(1min);
    // Once the pause has reached its cap, exactly one attempt falls within a minute.
    EXPECT_EQ(errors.size(), failures + 1);

    fs::remove(file.parent_path());
    // The new bytes are written after the plain 300 ms, not after what is left of the minute's
    // pause.
    writer.submit("y");
    queue.advanceBy(300ms);
    EXPECT_EQ(file_text(file), "y");
}

TEST(DebouncedFileWriter, DestroyingItDropsTheScheduledWrite) {
    korvix::testing::ScratchFolder scratch;
    runtime::ManualScheduler queue;
    {
        DebouncedFileWriter writer(scratch.path() / "f.json", 300ms, queue, nullptr);
        writer.submit("x");
    }
    // The writer is gone by now. A task it had left in the queue would run against a destroyed
    // object, and the missing file shows that destruction does not flush either.
    queue.advanceBy(1s);
    EXPECT_FALSE(fs::exists(scratch.path() / "f.json"));
}

}  // namespace
}  // namespace korvix_app::settings
