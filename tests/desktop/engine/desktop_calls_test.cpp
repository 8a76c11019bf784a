// How many calls the engine makes on the desktop for each window it takes in
// at start-up and puts back at stop, and while a strip scrolls. Counted in
// process, on the desktop's virtual time: whether the desktop's echoes of the
// engine's own writes come back in time does not hang on how busy the machine
// is, so a bound on the counts catches a window asked the same thing again,
// where a stopwatch would not. (The end-to-end benchmark gives the real
// program's count by call, `--calls on`.) Two desktops of different sizes:
// their difference, per window, leaves out what the engine does once whatever
// the number of windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/formats/tests/log_capture.h"
#include "sim/input_script.h"
#include "sim/world.h"
#include "sim/world_of_windows.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "tests/desktop/engine/counted_ports.h"
#include "tests/desktop/engine/run_fixture.h"

namespace korvix_engine::testing {
namespace {

using namespace std::chrono_literals;

std::uint64_t count_of(const CallCounts& counts, const std::string& name) {
    const auto found = counts.find(name);
    return found == counts.end() ? 0 : found->second;
}

std::uint64_t total(const CallCounts& counts) {
    std::uint64_t sum = 0;
    for (const auto& [name, count] : counts) sum += count;
    return sum;
}

// What the engine asks of the windows and applications: accessibility reads and
// registrations. Writes are left out, as they follow the pace of the frames, and
// so are window-id look-ups, which are bounded on their own.
std::uint64_t questions(const CallCounts& counts) {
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
std::uint64_t settling(const CallCounts& counts) {
    std::uint64_t sum = 0;
    for (const auto& [name, count] : counts)
        if (name.starts_with("accessibility.") && name != "accessibility.is_process_trusted") sum += count;
    return sum;
}

CallCounts difference(CallCounts after, const CallCounts& before) {
    for (auto& [name, count] : after) count -= count_of(before, name);
    return after;
}

korvix::sim::WorldSpec world_of(int windows) { return *korvix::sim::parse_world(korvix::sim::world_of_windows(windows)); }

const std::string kPermissionCheck = "accessibility.is_process_trusted";

struct CountedRun {
    CallCounts started;  // once the engine has taken every window in and gone quiet
    CallCounts stopped;  // what it did from then until it had put them back and exited
    std::string failure;
};

// `run` on a desktop of `windows` windows, stopped once its start-up is over:
// it has taken every window in, and since then the windows and applications
// have not been asked anything over three of the engine's once-a-second checks
// (which go on for ever, and are no sign of start-up still running). The
// engine reads the windows on its workers while its main loop goes on, so
// its own word that it found them all, not the desktop's clock, says when
// the reading is over.
CountedRun run_engine_on(int windows) {
    constexpr int kChecksAtRest = 3, kChecksAtMost = 120;
    CountedRun run;
    testing_support::LogCapture log;
    const std::string found = "info: Initialization: found " + std::to_string(windows) + " windows.";
    bool found_all = false;
    RunFixture f(world_of(windows));
    const auto tally = std::make_shared<CallTally>();
    std::future<service::PostEvent> exit_handle = f.exit_handle.get_future();
    std::mutex mutex;
    std::optional<service::PostEvent> exit;
    std::optional<CallCounts> still_since;
    int checks = 0, still_at = 0;
    bool stopping = false;
    const auto on_call = [&](const std::string& call) {
        if (call != kPermissionCheck) return;
        std::lock_guard lock(mutex);
        if (stopping) return;
        if (!exit) {
            // The permission is asked before the engine's loop starts too.
            if (exit_handle.wait_for(0s) != std::future_status::ready) return;
            exit = exit_handle.get();
        }
        ++checks;
        if (!found_all) {
            const auto lines = log.lines();
            found_all = std::find(lines.begin(), lines.end(), found) != lines.end();
        }
        const CallCounts now = tally->counts();
        if (!found_all || !still_since || settling(now) != settling(*still_since)) {
            still_since = now;
            still_at = checks;
        } else if (checks >= still_at + kChecksAtRest) {
            run.started = now;
            stopping = true;
        }
        if (!stopping && checks >= kChecksAtMost) {
            run.failure = found_all ? "the engine kept asking the windows after start-up"
                                    : "the engine did not take every window in";
            stopping = true;
        }
        if (stopping) (void)(*exit)();
    };
    f.between = [&](std::unique_ptr<platform::macos::Ports> desktop) -> std::unique_ptr<platform::macos::Ports> {
        return std::make_unique<CountedPorts>(std::move(desktop), tally);
    };
    tally->set_on_call(on_call);
    const auto status = f.run();
    if (!status) {
        run.failure = "the engine failed: " + status.error().display();
    } else if (*status != 0) {
        run.failure = "the engine ended with " + std::to_string(*status);
    } else if (!stopping) {
        run.failure = "the engine ended before it was stopped";
    }
    if (run.failure.empty()) run.stopped = difference(tally->counts(), run.started);
    return run;
}

TEST(DesktopCalls, EachWindowIsAskedEachThingOnceAtStartUpAndPutBackWithoutRepeats) {
    constexpr int few = 8, many = 40;
    const CountedRun small = run_engine_on(few);
    ASSERT_TRUE(small.failure.empty()) << small.failure;
    const CountedRun large = run_engine_on(many);
    ASSERT_TRUE(large.failure.empty()) << large.failure;
    const auto per_window = [&](std::uint64_t at_many, std::uint64_t at_few) {
        return (double(at_many) - double(at_few)) / (many - few);
    };
    const auto per_window_of = [&](const CountedRun& a, const CountedRun& b, const std::string& name) {
        return per_window(count_of(a.started, name), count_of(b.started, name));
    };

    // Per window at start-up: its four notifications, then one read of its title,
    // role, subrole, frame and whether it is minimized or in full screen, and
    // whether it can be resized; then what its first placement reads back, each
    // frame in one call: 10.5 with its application's share. The desktop's echo
    // of the first size write is the engine's own: asking the window its frame
    // and full-screen state again for it makes 12 and more, and so does a frame
    // read in two calls (position, then size); any question asked twice makes
    // 11.5 and more.
    const double asked = per_window(questions(large.started), questions(small.started));
    EXPECT_LE(asked, 11.0) << "questions per window at start-up";
    EXPECT_GE(asked, 9.5) << "the count no longer sees the start-up reads";
    const std::string full_screen = "accessibility.copy_attribute_value AXFullScreen";
    EXPECT_LE(per_window_of(large, small, full_screen), 0.25)
        << "full-screen questions per window at start-up, beyond the one read with its frame";
    // Per window at start-up: its window number asked once, when it is listed
    // (the echoes of the engine's own writes name their window without asking),
    // and its size written once, by its first placement. Either made twice
    // makes 2 and more. (Its moves glide frame by frame and so follow the pace
    // of the frames.)
    EXPECT_LE(per_window_of(large, small, "accessibility.window_id"), 1.25) << "window-id calls per window at start-up";
    EXPECT_LE(per_window_of(large, small, "accessibility.set_attribute_value AXSize"), 1.25)
        << "size writes per window at start-up";
    // Per running application at start-up (four windows each): its running
    // application (activation policy and bundle identifier) read once.
    EXPECT_LE(4 * per_window_of(large, small, "processes.running_application"), 1.0)
        << "running-application reads per application at start-up";
    // Per window at stop: moved and sized back and its frame read once (three
    // calls), its identifier read for the session file, and a quarter of its
    // application's letting go of its notifications (ten calls, four windows an
    // application): 6.5. Any of them made twice makes 7.5 and more.
    const auto at_stop = [](const CallCounts& counts) { return total(counts) - count_of(counts, kPermissionCheck); };
    EXPECT_LE(per_window(at_stop(large.stopped), at_stop(small.stopped)), 7.0) << "calls per window at stop";
}

// A swipe moves the windows on screen frame after frame, and the desktop echoes
// every move. Those echoes are the engine's own writes coming back: asking the
// windows where they are after each one would double the calls of a scroll,
// and a frame already past would take the window back to where it stood. Nor
// is an application asked which window an echo is about: it told that when
// the window was taken in.
TEST(DesktopCalls, AScrollingStripWritesItsWindowsWithoutAskingWhereTheyAre) {
    CountedPorts* counted = nullptr;
    AssembledEngine engine("[options]\nswipe_gesture_fingers = 3\n", world_of(40),
                           [&](platform::macos::Ports& desktop) {
                               auto ports = std::make_unique<CountedPorts>(desktop);
                               counted = ports.get();
                               return ports;
                           });
    engine.run_for(3s);
    const CallCounts started = counted->counts();
    for (double dx : {-0.6, 0.6}) {
        for (const auto& event : korvix::sim::swipe(3, dx, 40)) {
            engine.desktop.desktop->inject(event);
            engine.frames(1, 16ms);
        }
    }
    engine.run_for(3s);
    const CallCounts swiped = difference(counted->counts(), started);
    const std::uint64_t writes = count_of(swiped, "accessibility.set_attribute_value AXPosition");
    // A frame is read in one call; a position alone would be one of its own.
    const std::uint64_t reads = count_of(swiped, "accessibility.copy_multiple_attribute_values") +
                                count_of(swiped, "accessibility.copy_attribute_value AXPosition");
    EXPECT_GE(writes, 40u) << "the swipes scrolled the strip";
    EXPECT_LE(reads * 10, writes) << reads << " position reads for " << writes << " writes";
    const std::uint64_t namings = count_of(swiped, "accessibility.window_id");
    EXPECT_LE(namings * 10, writes) << namings << " window-id calls for " << writes << " writes";
}

}  // namespace
}  // namespace korvix_engine::testing
