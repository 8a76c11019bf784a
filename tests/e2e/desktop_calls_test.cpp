// How many calls the real engine makes on the desktop for each window it takes in
// at start-up and puts back at stop, counted by the daemon (`korvix-sim calls`).
// The counts do not depend on how loaded the machine is, so a bound on them
// catches a window asked the same thing again, where a stopwatch would not.
// Two desktops of different sizes: their difference, per window, leaves out
// what the engine does once whatever the number of windows.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

using Counts = CallCounts;

std::uint64_t total(const Counts& counts) {
    std::uint64_t sum = 0;
    for (const auto& [name, count] : counts) sum += count;
    return sum;
}

// What the engine asks of the windows and applications: accessibility reads and
// registrations. Writes are left out, as they follow the pace of the frames, and
// so are window-id look-ups, which are bounded on their own.
std::uint64_t questions(const Counts& counts) {
    std::uint64_t sum = 0;
    for (const auto& [name, count] : counts) {
        const bool asked = name.starts_with("accessibility.") &&
                           !name.starts_with("accessibility.set_attribute_value") &&
                           name != "accessibility.window_id";
        if (asked) sum += count;
    }
    return sum;
}

// The calls made to windows and applications; what the once-a-second checks ask
// (the permission among the accessibility calls) is left out.
std::uint64_t settling(const Counts& counts) {
    std::uint64_t sum = 0;
    for (const auto& [name, count] : counts)
        if (name.starts_with("accessibility.") && name != "accessibility.is_process_trusted") sum += count;
    return sum;
}

// The counts once `measure` of them stayed the same over the engine's
// checks that tell it rested (DesktopDaemon::windows_at_rest); none when it
// never did.
std::optional<Counts> counts_once_still(DesktopDaemon& desktop, std::uint64_t (*measure)(const Counts&)) {
    std::optional<Counts> still_since, still;
    eventually([&] {
        Counts now = desktop.calls();
        if (!still_since || measure(now) != measure(*still_since)) {
            still_since = std::move(now);
            return false;
        }
        if (engine_checks(now) < engine_checks(*still_since) + kChecksAtRest) return false;
        still = std::move(now);
        return true;
    }, kBoundToCome, 100ms);
    return still;
}

Counts difference(Counts after, const Counts& before) {
    for (auto& [name, count] : after)
        if (auto found = before.find(name); found != before.end()) count -= found->second;
    return after;
}

struct CountedRun {
    Counts started;  // once the engine has taken every window in and gone quiet
    Counts stopped;  // once it has put them back and exited
    std::string failure;
};

CountedRun run_engine_on(int windows) {
    CountedRun run;
    korvix_engine::formats::testing::ScratchFolder scratch;
    const std::string world = (scratch / "world.json").string();
    std::ofstream(world) << world_of_windows(windows);
    DesktopDaemon desktop(world);
    if (!desktop.ready()) {
        run.failure = "no desktop: " + desktop.daemon_errors();
        return run;
    }
    auto engine = desktop.engine();
    const std::string found = "Initialization: found " + std::to_string(windows) + " windows";
    if (!eventually([&] { return engine->err().find(found) != std::string::npos; })) {
        run.failure = "the engine did not take every window in: " + engine->err();
        return run;
    }
    // Settled: the windows and applications have not been asked anything for a
    // while, so they stand in their places. The once-a-second checks (the
    // on-screen list, the permission, the displays' Spaces) go on for ever and
    // are no sign of start-up still running.
    const std::optional<Counts> settled = counts_once_still(desktop, settling);
    if (!settled) {
        run.failure = "the engine kept asking the windows after start-up";
        return run;
    }
    run.started = *settled;
    ::kill(engine->pid(), SIGTERM);
    if (engine->wait() != 0) run.failure = "the engine did not stop cleanly: " + engine->err();
    run.stopped = difference(desktop.calls(), run.started);
    return run;
}

TEST(DesktopCalls, EachWindowIsAskedEachThingOnceAtStartUpAndPutBackWithoutRepeats) {
    constexpr int few = 8, many = 40;
    const CountedRun small = run_engine_on(few);
    ASSERT_TRUE(small.failure.empty()) << small.failure;
    const CountedRun large = run_engine_on(many);
    ASSERT_TRUE(large.failure.empty()) << large.failure;
    auto per_window = [&](std::uint64_t at_many, std::uint64_t at_few) {
        return (double(at_many) - double(at_few)) / (many - few);
    };

    // Per window at start-up: its four notifications, then one read of its title,
    // role, subrole, frame and whether it is minimized or in full screen, and
    // whether it can be resized; then what its first placement reads back, each
    // frame in one call. 10.2 in all with its application's share. The
    // desktop's echo of the first size write is the engine's own: asking the
    // window its frame and full-screen state again for it makes 12 and more,
    // and so does a frame read in two calls (position, then size); the frame
    // read again because the window was moved after its size was read back
    // made up to 10.8; any question asked twice makes 11.2 and more.
    const double asked = per_window(questions(large.started), questions(small.started));
    EXPECT_LE(asked, 11.0) << "questions per window at start-up";
    auto count_of = [](const Counts& counts, const std::string& name) -> std::uint64_t {
        const auto found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    };
    const std::string full_screen = "accessibility.copy_attribute_value AXFullScreen";
    EXPECT_LE(per_window(count_of(large.started, full_screen), count_of(small.started, full_screen)), 0.25)
        << "full-screen questions per window at start-up, beyond the one read with its frame";
    EXPECT_GE(asked, 9.5) << "the count no longer sees the start-up reads";
    // Per window at start-up: its window number asked once, when it is listed
    // (the echoes of the engine's own writes name their window without asking),
    // and its size written once, by its first placement. Either made twice
    // makes 2 and more. (Its moves glide frame by frame and so follow the pace
    // of the frames.)
    const std::string window_ids = "accessibility.window_id";
    EXPECT_LE(per_window(count_of(large.started, window_ids), count_of(small.started, window_ids)), 1.25)
        << "window-id calls per window at start-up";
    const std::string size_writes = "accessibility.set_attribute_value AXSize";
    EXPECT_LE(per_window(count_of(large.started, size_writes), count_of(small.started, size_writes)), 1.25)
        << "size writes per window at start-up";
    // Per running application at start-up (four windows each): its running
    // application (activation policy and bundle identifier) read once.
    const std::string details = "processes.running_application";
    EXPECT_LE(4 * per_window(count_of(large.started, details), count_of(small.started, details)), 1.0)
        << "running-application reads per application at start-up";
    // Per window at stop: moved and sized back and its frame read once (three
    // calls), its identifier read for the session file, and a quarter of its
    // application's letting go of its notifications (ten calls, four windows an
    // application): 6.5. Any of them made twice makes 7.5 and more.
    const double put_back = per_window(total(large.stopped), total(small.stopped));
    EXPECT_LE(put_back, 7.0) << "calls per window at stop";
}

// A swipe moves the windows on screen frame after frame, and the desktop echoes
// every move. Those echoes are the engine's own writes coming back: asking the
// windows where they are after each one would double the calls of a scroll,
// and a frame already past would take the window back to where it stood. Nor
// is an application asked which window an echo is about: it told that when
// the window was taken in.
TEST(DesktopCalls, AScrollingStripWritesItsWindowsWithoutAskingWhereTheyAre) {
    korvix_engine::formats::testing::ScratchFolder scratch;
    const std::string world = (scratch / "world.json").string();
    std::ofstream(world) << world_of_windows(40);
    DesktopDaemon desktop(world);
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    std::filesystem::create_directories(desktop.config.parent_path());
    std::filesystem::permissions(desktop.config.parent_path(), std::filesystem::perms::owner_all);
    std::ofstream(desktop.config) << R"({"trackpadGestures":true,"gestureFingers":3})";
    auto engine = desktop.engine();
    ASSERT_TRUE(eventually([&] { return engine->err().find("Initialization: found 40 windows") != std::string::npos; }))
        << engine->err();
    // Still: no window moves.
    const auto moves = [](const Counts& counts) {
        const auto found = counts.find("accessibility.set_attribute_value AXPosition");
        return found == counts.end() ? std::uint64_t{0} : found->second;
    };
    const std::optional<Counts> started = counts_once_still(desktop, moves);
    ASSERT_TRUE(started) << "the windows kept moving after start-up";

    for (const char* dx : {"-0.6", "0.6"}) desktop.drive({"swipe", "--fingers", "3", "--dx", dx, "--steps", "40"});
    const std::optional<Counts> after = counts_once_still(desktop, moves);
    ASSERT_TRUE(after) << "the windows kept moving after the swipes";
    const Counts swiped = difference(*after, *started);
    auto count = [&](const std::string& name) {
        const auto found = swiped.find(name);
        return found == swiped.end() ? std::uint64_t{0} : found->second;
    };
    const std::uint64_t writes = count("accessibility.set_attribute_value AXPosition");
    // A frame is read in one call; a position alone would be one of its own.
    const std::uint64_t reads = count("accessibility.copy_multiple_attribute_values") +
                                count("accessibility.copy_attribute_value AXPosition");
    EXPECT_GE(writes, 40u) << "the swipes scrolled the strip";
    EXPECT_LE(reads * 10, writes) << reads << " position reads for " << writes << " writes";
    const std::uint64_t namings = count("accessibility.window_id");
    EXPECT_LE(namings * 10, writes) << namings << " window-id calls for " << writes << " writes";
    ::kill(engine->pid(), SIGTERM);
    EXPECT_EQ(engine->wait(), 0);
}

}  // namespace
}  // namespace korvix::e2e
