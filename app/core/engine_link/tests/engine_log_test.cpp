#include "app/core/engine_link/engine_log.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/core/engine_link/log_rotation.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link {
namespace {

namespace fs = std::filesystem;
using korvix::testing::mode_of;
using korvix::testing::file_text;
using korvix::testing::ScratchFolder;
using korvix::testing::put_file;

struct EngineLogTest : ::testing::Test {
    ScratchFolder scratch;
    fs::path folder = scratch / "state" / "Korvix";
    fs::path file = folder / "engine.log";
};

TEST_F(EngineLogTest, OpensInAFreshFolderAppendsLinesAndKeepsEarlierContent) {
    EngineLog log(file);
    ASSERT_GE(log.open(), 0);
    EXPECT_EQ(mode_of(file), 0600u);
    log.append("--- starting engine 2026-03-01 14:05:09 +0000 ---");
    log.close();
    log.append("dropped: no log is open");
    ASSERT_GE(log.open(), 0);
    log.append(EngineLog::exitedLine(77));
    EXPECT_EQ(file_text(file), "--- starting engine 2026-03-01 14:05:09 +0000 ---\n--- engine exited with status 77 ---\n");
}

TEST_F(EngineLogTest, WritesOfAChildAndOfTheApplicationBothLandAtTheEnd) {
    EngineLog log(file);
    const int fd = log.open();
    ASSERT_GE(fd, 0);
    // The child writes through a duplicate of the same descriptor.
    const int child = ::dup(fd);
    ASSERT_EQ(::write(child, "engine line\n", 12), 12);
    log.append("marker");
    // An earlier engine still holding the file writes at its end too, never over it.
    const int lingering = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(lingering, "old engine\n", 11), 11);
    ASSERT_EQ(::write(child, "engine again\n", 13), 13);
    ::close(lingering);
    ::close(child);
    log.close();
    EXPECT_EQ(file_text(file), "engine line\nmarker\nold engine\nengine again\n");
}

TEST_F(EngineLogTest, RotatesAtOpenOnlyAboveTheLimit) {
    fs::create_directories(folder);
    put_file(file, std::string(LogRotation::maxBytes, 'a'));
    EngineLog log(file);
    ASSERT_GE(log.open(), 0);
    EXPECT_FALSE(fs::exists(LogRotation::olderGeneration(file))) << "exactly the limit stays";
    log.append("b");
    log.close();
    put_file(LogRotation::olderGeneration(file), "older generation");
    ASSERT_GE(log.open(), 0);
    EXPECT_EQ(fs::file_size(LogRotation::olderGeneration(file)), LogRotation::maxBytes + 2);
    EXPECT_EQ(fs::file_size(file), 0u);
    EXPECT_EQ(mode_of(file), 0600u);
    EXPECT_FALSE(LogRotation::rotateIfNeeded(scratch / "missing.log"));
}

// The engine writes numbered lines without pause while the application adds
// marker lines and the log passes the limit: across the two files every line
// is there once, whole, in order.
TEST_F(EngineLogTest, RotatingWhileTheEngineWritesLosesAndDoublesNoLine) {
    EngineLog log(file);
    const int engine = ::dup(log.open());
    ASSERT_GE(engine, 0);
    constexpr int lineCount = 16'000;  // about 1.5 MB: the limit is passed once
    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    std::thread writer([engine, &done, &written] {
        for (int i = 0; i < lineCount; ++i) {
            const std::string line = "engine " + std::to_string(i) + " " + std::string(80, '.') + "\n";
            if (::write(engine, line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
            written = i + 1;
        }
        ::close(engine);
        done = true;
    });
    // A marker for every ten engine lines, so the markers run through the
    // rotation however the two threads are scheduled (a marker loop that
    // outruns the writer would pass the limit a second time by itself).
    int markers = 0;
    while (!done) {
        log.capIfNeeded();
        if (written / 10 > markers) log.append("marker " + std::to_string(markers++));
        else std::this_thread::yield();
    }
    writer.join();
    log.close();
    ASSERT_TRUE(fs::exists(LogRotation::olderGeneration(file)));

    std::istringstream both(file_text(LogRotation::olderGeneration(file)) + file_text(file));
    int nextEngine = 0, nextMarker = 0;
    for (std::string line; std::getline(both, line);) {
        if (line.starts_with("marker ")) {
            EXPECT_EQ(line, "marker " + std::to_string(nextMarker++));
        } else {
            ASSERT_EQ(line, "engine " + std::to_string(nextEngine) + " " + std::string(80, '.')) << "after line " << nextEngine;
            ++nextEngine;
        }
    }
    EXPECT_EQ(nextEngine, lineCount);
    EXPECT_EQ(nextMarker, markers);
}

TEST_F(EngineLogTest, AnUnopenableLogIsNoLog) {
    // A link planted at the name is not followed.
    fs::create_directories(folder);
    put_file(scratch / "elsewhere", "keep");
    fs::create_symlink(scratch / "elsewhere", file);
    EngineLog linked(file);
    EXPECT_EQ(linked.open(), -1);
    linked.append("dropped");
    EXPECT_EQ(file_text(scratch / "elsewhere"), "keep");

    // A folder that cannot be made (a file stands in its way).
    put_file(scratch / "blocked", "");
    EngineLog blocked(scratch / "blocked" / "engine.log");
    EXPECT_EQ(blocked.open(), -1);
    EXPECT_FALSE(blocked.isOpen());
}

TEST(EngineLogLines, MarkersReadAsTheUserSeesThem) {
    using namespace std::chrono;
    const auto when = sys_days(year(2026) / 3 / 1) + hours(14) + minutes(5) + seconds(9);
    EXPECT_EQ(EngineLog::startingLine(time_point_cast<system_clock::duration>(when)),
              "--- starting engine 2026-03-01 14:05:09 +0000 ---");
    EXPECT_EQ(EngineLog::exitedLine(-1), "--- engine exited with status -1 ---");
    EXPECT_EQ(EngineLog::takingOverLine(4242), "Taking over stale engine 4242");
    EXPECT_EQ(EngineLog::leavingAloneLine(4242, 99), "Engine 4242 belongs to a running host 99; leaving it alone");
}

}  // namespace
}  // namespace korvix_app::engine_link
