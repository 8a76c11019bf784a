// How callbacks reach a client: only inside its run-loop wait, on the waiting
// thread, only through live sources; posts from other threads; virtual time.

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "sim/tests/sim_fixture.h"
#include "base/testing/patience.h"

namespace korvix::sim::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class Delivery : public SimTest {};

// The window is opened on a second thread while this one waits in join, so a desktop that called
// back directly would store that thread's id. The callback has to stay silent until pump() and
// then report the test's own thread.
TEST_F(Delivery, CallbacksRunOnTheThreadThatWaits) {
    macos::Pid editor = launch("Editor", 1);
    // Static because the callback captures nothing. It is reset on the next line, since a static
    // keeps its value when the test is repeated in one process.
    static std::thread::id seen;
    seen = {};
    auto& ax = ports->accessibility();
    macos::ObserverRef observer =
        ax.observer_create(editor, [](macos::ObserverRef, const macos::AxElement*, std::string_view,
                                      void*) {
              seen = std::this_thread::get_id();
          }).observer;
    ax.observer_add_notification(observer, *ax.create_application(editor), "AXCreated", nullptr);
    ports->run_loop().add_source(*ax.observer_run_loop_source(observer),
                                 macos::RunLoopMode::Common);
    std::thread driver([&] { desktop->open_window(editor, {}); });
    driver.join();
    // A default-constructed id belongs to no thread, so equality here means the callback has not
    // run. The join above makes this read free of a race with the driver.
    EXPECT_EQ(seen, std::thread::id());
    pump();
    EXPECT_EQ(seen, std::this_thread::get_id());
}

TEST_F(Delivery, OnlyLiveSourcesDeliver) {
    macos::Pid editor = launch("Editor", 1);
    auto& ax = ports->accessibility();
    auto& run_loop = ports->run_loop();
    macos::ObserverRef observer =
        ax.observer_create(editor, [](macos::ObserverRef, const macos::AxElement*,
                                      std::string_view name, void* refcon) {
              static_cast<Recorder*>(refcon)->lines.push_back(std::string(name));
          }).observer;
    ax.observer_add_notification(observer, *ax.create_application(editor), "AXCreated", &recorder);
    macos::RunLoopSourceRef source = *ax.observer_run_loop_source(observer);

    desktop->open_window(editor, {});  // source never added: nothing
    EXPECT_TRUE(take().empty());
    run_loop.add_source(source, macos::RunLoopMode::Common);
    desktop->open_window(editor, {});
    desktop->open_window(editor, {});
    run_loop.remove_source(source, macos::RunLoopMode::Common);  // queued ones are dropped too
    EXPECT_TRUE(take().empty());
    run_loop.add_source(source, macos::RunLoopMode::Common);
    desktop->open_window(editor, {});
    // Four windows have been opened by now, yet one line is expected: the one opened before the
    // source was added and the two dropped by its removal must not turn up late.
    EXPECT_THAT(take(), ElementsAre("AXCreated"));
    run_loop.invalidate_source(source);
    run_loop.add_source(source, macos::RunLoopMode::Common);  // an invalid source stays dead
    desktop->open_window(editor, {});
    EXPECT_TRUE(take().empty());
}

// Registering calls back before add_kvo_observer returns, which is why two entries exist without a
// pump. Later changes only queue: the count stays at 2 after both setters, and pump() brings it to
// 4 in the order the changes were made.
TEST_F(Delivery, KeyValueObservationTellsTheInitialValueAtOnceAndChangesInTheWait) {
    AppSpec spec;
    spec.name = "Slow";
    spec.finished_launching = false;
    spec.activation_policy = macos::activation_policy::accessory;
    macos::Pid slow = desktop->launch_app(spec);
    static std::vector<std::string> told;
    told.clear();
    auto callback = [](void*, std::string_view key, macos::Pid, const macos::KvoChange& change,
                       void*) {
        // A change without a new value is written as -1, so it fails the comparison below with a
        // readable entry.
        told.push_back(std::string(key) + "=" + std::to_string(change.new_value.value_or(-1)));
    };
    auto& processes = ports->processes();
    // Only the addresses matter: together with the key they identify the registration, and removal
    // must pass the same pair. The callback reads neither.
    int observer = 0, context = 0;
    ASSERT_TRUE(
        processes.add_kvo_observer(slow, "finishedLaunching", 5, callback, &observer, &context));
    ASSERT_TRUE(
        processes.add_kvo_observer(slow, "activationPolicy", 5, callback, &observer, &context));
    EXPECT_THAT(told, ElementsAre("finishedLaunching=0", "activationPolicy=1"));
    desktop->finish_launching(slow);
    desktop->set_activation_policy(slow, macos::activation_policy::regular);
    EXPECT_EQ(told.size(), 2u);
    pump();
    EXPECT_THAT(told, ElementsAre("finishedLaunching=0", "activationPolicy=1",
                                  "finishedLaunching=1", "activationPolicy=0"));
    EXPECT_TRUE(processes.remove_kvo_observer(slow, "activationPolicy", &observer, &context));
    // The first removal used up the registration, so repeating it reports false. Adding an
    // observer to an application that has left the running list is refused in the same way.
    EXPECT_FALSE(processes.remove_kvo_observer(slow, "activationPolicy", &observer, &context));
    desktop->remove_running_application(slow);
    EXPECT_FALSE(
        processes.add_kvo_observer(slow, "finishedLaunching", 5, callback, &observer, &context));
}

TEST_F(Delivery, VirtualTimeJumpsToTheDeadlineAndRunsDelayedSteps) {
    auto& clock = ports->clock();
    macos::Instant start = clock.now();
    // With nothing to deliver, the wait returns empty and the clock has moved by exactly the
    // timeout. sleep_for adds to the same clock, giving 501 + 20 = 521 ms.
    EXPECT_FALSE(ports->run_loop().next_event(501ms));
    EXPECT_EQ(clock.now() - start, 501ms);
    clock.sleep_for(20ms);
    EXPECT_EQ(clock.now() - start, 521ms);

    // An app that finishes launching half a second after it starts.
    AppSpec spec;
    spec.name = "Late";
    spec.finished_launching = false;
    spec.finish_launching_after = 0.5;
    spec.ax_ready = false;
    spec.ax_ready_after = 2;
    macos::Pid late = desktop->launch_app(spec);
    static int finished = 0;
    finished = 0;
    ports->processes().add_kvo_observer(
        late, "finishedLaunching", 1,
        [](void*, std::string_view, macos::Pid, const macos::KvoChange& c, void*) {
            // The comparison is false for an empty new_value, so only a change to 1 is counted.
            finished += c.new_value == 1;
        },
        nullptr, nullptr);
    // Launch completion is due 500 ms after launch. The first wait stops at 300 ms, short of it;
    // the second reaches 600 ms and must deliver it.
    EXPECT_FALSE(ports->run_loop().next_event(300ms));
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(ports->run_loop().next_event(300ms));
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(desktop->process(late)->ax_ready);
    // Readiness is due at 2 s and only 600 ms have passed. Sleeping to 2.6 s is enough by itself:
    // delayed steps run without a run-loop wait.
    ports->clock().sleep_for(2s);
    EXPECT_TRUE(desktop->process(late)->ax_ready);
}

TEST_F(Delivery, PostsFromManyThreadsAreAllTakenInTheWait) {
    auto& run_loop = ports->run_loop();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each sender puts its own number in data1 and a rising counter in data2, so the
            // receiver can check order per sender. Four senders with 250 posts each give the 1000
            // events the loop below waits for.
            for (int i = 0; i < 250; ++i)
                run_loop.post_event({15, {}, 0, 0, 0, 0x7061, t, i}, false);
        });
    // Meanwhile other threads ask the thread-safe questions and the desktop changes.
    macos::Pid editor = launch("Editor", 1);
    // Atomic because the test thread sets it while the asker reads it.
    std::atomic<bool> stop{false};
    std::thread asker([&] {
        auto& ax = ports->accessibility();
        while (!stop) {
            auto windows = ax.copy_attribute_value(*ax.create_application(editor), "AXWindows");
            // The window list is being changed by the test thread meanwhile, so the asker walks it
            // only if the answer really holds a list.
            if (auto* list = std::get_if<std::vector<macos::AxElement>>(&windows.value))
                for (const auto& element : *list) ax.window_id(element);
        }
    });
    // Starts at -1 so that a sender's first counter, 0, already passes the strictly-greater check.
    // A repeated or reordered event fails it.
    std::vector<int> last(4, -1);
    int taken = 0;
    for (int round = 0; taken < 1000; ++round) {
        // Opens a window at round 0 and every 50 rounds after, so the asker's queries overlap with
        // real changes to the desktop.
        if (round % 50 == 0) desktop->open_window(editor, {});
        if (auto event = run_loop.next_event(10ms)) {
            ASSERT_GT(event->data2, last[event->data1]);  // per sender, in order
            last[event->data1] = int(event->data2);
            ++taken;
        }
    }
    // Must come before the join, as the asker loops until it sees the flag.
    stop = true;
    asker.join();
    for (auto& t : threads) t.join();
    EXPECT_EQ(ports->posted_events(), 1000u);
}

TEST(DeliveryRealTime, APostFromAnotherThreadEndsALongWait) {
    // Passing false turns virtual time off, so the wait below really blocks and the post has to
    // wake it.
    auto desktop = std::make_shared<SimDesktop>(empty_world(), false);
    auto ports = connect_in_process(desktop);
    std::thread poster([&] {
        std::this_thread::sleep_for(20ms);
        ports->run_loop().post_event({15, {}, 0, 0, 0, 0x7061, 0, 0}, false);
    });
    auto event = ports->run_loop().next_event(korvix::testing::give_up_after());
    // Joined before the assertion: ASSERT_TRUE returns from the test on failure, and destroying a
    // thread that is still joinable ends the process.
    poster.join();
    ASSERT_TRUE(event);
    EXPECT_EQ(event->subtype, 0x7061);
}

TEST(DeliveryClients, EachClientGetsItsOwnCallbacksAndLeavingKeepsTheWorld) {
    auto desktop = std::make_shared<SimDesktop>(empty_world(), true);
    auto first = connect_in_process(desktop, "first");
    auto second = connect_in_process(desktop, "second");
    Recorder one(*first), two(*second);
    one.listen_to_system();
    two.listen_to_system();
    AppSpec app;
    app.name = "Editor";
    app.windows.resize(1);
    macos::Pid pid = desktop->launch_app(app);
    // Pumping one client delivers only what is queued for that client. The second keeps its own
    // queue until its own wait, then records the same lines in the same order.
    first->run_loop().next_event(macos::Duration(0));
    EXPECT_FALSE(one.lines.empty());
    EXPECT_TRUE(two.lines.empty());  // not pumped yet
    second->run_loop().next_event(macos::Duration(0));
    EXPECT_EQ(one.lines, two.lines);
    EXPECT_NE(first->window_server().main_connection_id(),
              second->window_server().main_connection_id());

    auto& ui = second->ui();
    ui.window_order_front(ui.window_create({{0, 0}, {10, 10}}, 0, 2, false));
    // Ends the second client. Both `ui` and the recorder `two` refer to its ports and must not be
    // used from here on; the launched process and its one window belong to the desktop and stay.
    second.reset();
    EXPECT_TRUE(desktop->process(pid));
    EXPECT_EQ(desktop->snapshot().windows.size(), 1u);
    EXPECT_TRUE(desktop->snapshot().overlays.empty());  // the client's own windows go with it
}

}  // namespace
}  // namespace korvix::sim::testing
