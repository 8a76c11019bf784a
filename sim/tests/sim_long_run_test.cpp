// Ten busy minutes on the desktop in virtual time, as a long end-to-end run or
// walk gives it: 300 windows, twenty actions a second by a person (keys,
// clicks, windows moved, opened and closed, applications launched and quit)
// while a client arranges the windows as the engine does (frames written and
// echoed to its observers, windows raised and focused, the pointer warped).
// What the desktop keeps for tests to read stays bounded: after the first
// minute it holds no more.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <random>
#include <span>

#include "sim/input_script.h"
#include "sim/tests/sim_fixture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer's runtime answers this; GCC ships no header declaring it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace korvix::sim::testing {
namespace {

// The bytes the process has allocated and not yet freed.
std::size_t heap_in_use() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void count_echo(macos::ObserverRef, const macos::AxElement*, std::string_view, void* echoes) {
    ++*static_cast<std::uint64_t*>(echoes);
}

class BusyDesktop : public SimTest {
protected:
    static constexpr int kWindows = 300;
    static constexpr std::size_t kLogEntries = 500;
    static constexpr int kActionsPerSecond = 20;

    BusyDesktop() {
        desktop->keep_log_entries(kLogEntries);
        for (int app = 0; app * 4 < kWindows; ++app) {
            const macos::Pid pid = launch("App" + std::to_string(app), 4);
            pids.push_back(pid);
            // The client follows the moves and resizes of every window, as the engine does.
            auto& ax = ports->accessibility();
            const macos::ObserverRef observer = ax.observer_create(pid, &count_echo).observer;
            for (const char* note : {"AXWindowMoved", "AXWindowResized"})
                (void)ax.observer_add_notification(observer, *ax.create_application(pid), note, &echoes);
            ports->run_loop().add_source(*ax.observer_run_loop_source(observer), macos::RunLoopMode::Common);
        }
        for (const SimWindow& window : desktop->snapshot().windows) windows.push_back(window.id);
    }

    std::size_t pick(std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random); }
    macos::Rect any_frame() {
        return {{double(pick(1200)), double(40 + pick(500))}, {double(300 + pick(900)), double(200 + pick(500))}};
    }

    // What a person does in one twentieth of a second.
    void person_acts() {
        const std::size_t roll = pick(100);
        if (roll < 30) {
            const char* const chords[] = {"ctrl+alt+h", "ctrl+alt+l", "ctrl+alt+shift+l", "ctrl+alt+equal", "cmd+tab"};
            for (const macos::CgEvent& event : key_press(*parse_chord(chords[pick(std::size(chords))])))
                desktop->inject(event);
        } else if (roll < 55) {
            const macos::Point at{double(pick(1700)), double(60 + pick(900))};
            desktop->press(at);
            desktop->release(at);
        } else if (roll < 75) {
            desktop->user_set_frame(windows[pick(windows.size())], any_frame());
        } else if (roll < 90) {
            if (opened.size() < 20) {
                OpenWindowRequest request;
                request.spec.title = "Opened " + std::to_string(++made);
                opened.push_back(desktop->open_window(pids[pick(pids.size())], request));
            } else {
                desktop->close_window(take(opened));
            }
        } else {
            if (launched.size() < 3)
                launched.push_back(launch("Launched" + std::to_string(++made), 2));
            else
                desktop->quit_app(take(launched));
        }
    }

    // What the engine does after it: a few windows laid out, one raised and
    // focused, the pointer sent to it.
    void client_arranges() {
        auto& ax = ports->accessibility();
        for (int i = 0; i < 4; ++i) {
            const SimWindow window = *desktop->window(windows[pick(windows.size())]);
            const macos::AxElement element{macos::AxElement::Kind::Window, window.pid, window.element_id};
            const macos::Rect frame = any_frame();
            (void)ax.set_attribute_value(element, "AXPosition", frame.origin);
            (void)ax.set_attribute_value(element, "AXSize", frame.size);
            if (i > 0) continue;
            (void)ax.perform_action(element, "AXRaise");
            const macos::Psn psn = desktop->process(window.pid)->psn;
            auto& server = ports->window_server();
            (void)server.set_front_process_with_options(psn, window.id, 0x200);
            const std::vector<std::uint8_t> record(macos::event_record_size, 0);
            (void)server.post_event_record_to(psn, record);
            (void)server.post_event_record_to(psn, record);
            (void)ports->displays().warp_mouse_cursor_position(frame.origin);
        }
    }

    void run_for(int seconds) {
        for (int step = 0; step < seconds * kActionsPerSecond; ++step) {
            person_acts();
            client_arranges();
            pump();
            desktop->advance_time(std::chrono::milliseconds(1000 / kActionsPerSecond));
        }
    }

    template <class Id>
    Id take(std::vector<Id>& ids) {
        const std::size_t i = pick(ids.size());
        const Id id = ids[i];
        ids.erase(ids.begin() + std::ptrdiff_t(i));
        return id;
    }

    std::mt19937 random{64};
    std::vector<macos::Pid> pids, launched;
    std::vector<macos::WindowId> windows, opened;
    int made = 0;
    std::uint64_t echoes = 0;
};

TEST_F(BusyDesktop, TenBusyMinutesHoldNoMoreThanTheFirst) {
    run_for(60);
    const std::size_t after_a_minute = heap_in_use();
    run_for(9 * 60);
    const std::size_t after_ten = heap_in_use();
    // A few pages of slack for the allocator's own bookkeeping; a log of every
    // call would have added megabytes.
    EXPECT_LE(after_ten, after_a_minute + 64 * 1024)
        << "after a minute " << after_a_minute << " bytes, after ten " << after_ten;
    EXPECT_GT(echoes, 0u) << "the client saw the echoes of its writes";

    // The logs still hold the latest of what happened, as tests read them.
    const std::vector<AxWriteRecord> writes = desktop->ax_writes();
    ASSERT_EQ(writes.size(), kLogEntries);
    EXPECT_EQ(writes.back().attribute, "AXSize");
    EXPECT_EQ(writes.back().at, desktop->clock().now() - std::chrono::milliseconds(1000 / kActionsPerSecond));
}

}  // namespace
}  // namespace korvix::sim::testing
