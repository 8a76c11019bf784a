// Reading calls share the desktop while changing calls hold it alone: clients
// on many threads reading and writing at once, as the daemon serves them side
// by side.

#include <gmock/gmock.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

namespace ax_error = macos::ax_error;

// Runs eight reader threads and eight writer threads against one simulated desktop, then checks
// that the counts come out exact. The main thread launches the windows, arms two countdowns and
// empties the recorder before any thread starts. Readers tally what they see in shared atomics,
// while writers step their windows along the diagonal. After the joins, the tallies, the write
// log, the echoed notifications and the final frames are compared with fixed totals.
class SharedReads : public SimTest {};

// What a read takes from the desktop's countdowns (failure switches, counted
// answers) goes to exactly one read; every write is logged and echoed once; a
// read never sees half of a write.
TEST_F(SharedReads, ManyThreadsReadAndWriteAtOnce) {
    constexpr int kApps = 8;
    constexpr int kReadsEach = 2000;
    constexpr int kWritesEach = 200;
    // Both countdowns must run out before the readers finish: 8 readers with 2000 rounds each make
    // 16000 title reads and 16000 role reads, well above 6000.
    constexpr int kTitleFailures = 6000;
    constexpr int kUnknownRoles = 6000;
    std::vector<macos::Pid> pids;
    for (int i = 0; i < kApps; ++i) {
        pids.push_back(launch("App " + std::to_string(i), 1));
        recorder.observe_app(pids.back());
    }
    std::vector<macos::WindowId> windows;
    std::vector<macos::Point> placed;  // where each window starts, off the diagonal
    for (const SimWindow& w : desktop->snapshot().windows) {
        windows.push_back(w.id);
        placed.push_back(w.frame.origin);
    }
    // The threads index windows and placed by app number, so a wrong count has to stop the test
    // before they start.
    ASSERT_EQ(windows.size(), std::size_t(kApps));
    const macos::WindowId shared_window = windows.front();
    desktop->fail("AXUIElementCopyAttributeValue:AXTitle", ax_error::cannot_complete, kTitleFailures);
    desktop->edit_window(shared_window, [](SimWindow& w) { w.unknown_role_reads = kUnknownRoles; });
    // Drops what was recorded during setup, so that the last take() counts moves made by the
    // writers.
    take();

    // Searches every app because the snapshot's window order need not match the launch order in
    // pids.
    auto element_of = [&](macos::Ports& client, macos::WindowId id) {
        auto& ax = client.accessibility();
        for (macos::Pid pid : pids) {
            auto listed = ax.copy_attribute_value(*ax.create_application(pid), "AXWindows");
            for (const auto& element : std::get<std::vector<macos::AxElement>>(listed.value))
                if (ax.window_id(element).window_id == id) return element;
        }
        ADD_FAILURE() << "no element for window " << id;
        return macos::AxElement{};
    };
    std::atomic<int> title_failures{0}, unknown_roles{0}, torn_positions{0}, wrong_answers{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kApps; ++i) {
        // The index is copied because the loop changes it while the thread runs; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            auto client = connect_in_process(desktop);
            const macos::AxElement own = element_of(*client, windows[std::size_t(i)]);
            const macos::AxElement shared = element_of(*client, shared_window);
            const std::string attributes[] = {"AXTitle", "AXPosition"};
            auto& ax = client->accessibility();
            for (int n = 0; n < kReadsEach; ++n) {
                auto answers = ax.copy_multiple_attribute_values(own, attributes);
                if (answers.values.size() != 2) {
                    ++wrong_answers;
                    continue;
                }
                if (answers.values[0].error == ax_error::cannot_complete) ++title_failures;
                // The writers put every window on the diagonal.
                auto* at = std::get_if<macos::Point>(&answers.values[1].value);
                // A window still at its starting place is off the diagonal yet whole. A mix of two
                // writes, such as {301.5, 300.5}, counts as torn, and so does an answer that holds
                // no point.
                if (!at || (at->x != at->y && *at != placed[std::size_t(i)])) ++torn_positions;
                auto role = ax.copy_attribute_value(shared, "AXRole");
                if (std::get<std::string>(role.value) == "AXUnknown") ++unknown_roles;
                if (ax.window_id(own).window_id != windows[std::size_t(i)]) ++wrong_answers;
            }
        });
        threads.emplace_back([&, i] {
            auto client = connect_in_process(desktop);
            const macos::AxElement own = element_of(*client, windows[std::size_t(i)]);
            for (int n = 0; n < kWritesEach; ++n) {
                const double at = 300.5 + n;
                if (client->accessibility().set_attribute_value(own, "AXPosition", macos::Point{at, at}) != 0)
                    ++wrong_answers;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(wrong_answers, 0);
    // Equality catches both faults: a failure handed to two reads would exceed 6000, a lost one
    // would fall short.
    EXPECT_EQ(title_failures, kTitleFailures);
    EXPECT_EQ(unknown_roles, kUnknownRoles);
    EXPECT_EQ(torn_positions, 0);
    EXPECT_EQ(desktop->ax_writes().size(), std::size_t(kApps * kWritesEach));
    std::map<std::string, int> moved;
    for (const std::string& line : take())
        if (line.starts_with("AXWindowMoved")) ++moved[line];
    std::map<std::string, int> expected;
    for (macos::WindowId id : windows) expected["AXWindowMoved w" + std::to_string(id)] = kWritesEach;
    // Comparing whole maps also rejects a move reported for an unexpected window.
    EXPECT_EQ(moved, expected);
    // The last write is 300.5 + 199 = 499.5, which a double holds exactly, so the frames can be
    // compared for equality.
    const double last = 300.5 + kWritesEach - 1;
    for (macos::WindowId id : windows) EXPECT_EQ(desktop->window(id)->frame.origin, (macos::Point{last, last}));
}

}  // namespace
}  // namespace korvix::sim::testing
