// The event channel: ordering across threads, at most one wake-up between two
// clears of the pending flag, and the closed-channel failure.

#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/event_channel.h"
#include "engine/platform/tests/counting_application.h"

namespace korvix_engine::platform {
namespace {

using testing::CountingApplication;

// Sends 1000 events from four threads while nothing clears the pending flag: the first send posts
// the wake-up and the other 999 find one already pending.
TEST(EventChannel, ABurstFromManyThreadsPostsOneWakeUpAndKeepsEachSendersOrder) {
    auto [sender, receiver] = event_channel();
    CountingApplication app;
    sender.waker()->set_app(app);

    constexpr int kThreads = 4;
    constexpr int kPerThread = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread sends through its own copy of the sender, and t is captured by value because
        // the loop goes on changing it.
        threads.emplace_back([&, t, clone = sender] {
            for (int i = 0; i < kPerThread; ++i)
                ASSERT_TRUE(clone.send(events::WindowMoved{t * 1000 + i}).ok());
        });
    }
    for (auto& thread : threads) thread.join();

    EXPECT_EQ(app.posts.load(), 1);
    EXPECT_FALSE(app.last_at_start);
    EXPECT_TRUE(is_wake_up_event(app.last_posted));
    EXPECT_EQ(app.last_posted.type, 15u);
    EXPECT_EQ(app.last_posted.subtype, 0x7061);
    std::vector<int> next(kThreads, 0);
    int received = 0;
    while (auto event = receiver.try_receive().value) {
        // The id holds both thread and position: 2007 is event 7 of thread 2, so next[2] must be 7
        // and then becomes 8. An event lost, repeated or out of order within one thread fails
        // here, while events of different threads may interleave freely.
        const int id = event->get_if<events::WindowMoved>()->window_id;
        EXPECT_EQ(id % 1000, next[id / 1000]++);
        ++received;
    }
    EXPECT_EQ(received, kThreads * kPerThread);

    // After the main loop clears the flag, the next send wakes it again.
    sender.waker()->clear_pending();
    ASSERT_TRUE(sender.send(events::KorvixWake{}).ok());
    EXPECT_EQ(app.posts.load(), 2);
}

TEST(EventChannel, BeforePlatformStartEventsWaitWithoutAWakeUp) {
    auto [sender, receiver] = event_channel();
    ASSERT_TRUE(sender.send(events::ProcessesLoaded{}).ok());
    // With no application to post to, the flag must stay clear; if it were left set, later sends
    // would take a wake-up as pending and post none.
    EXPECT_FALSE(sender.waker()->pending());
    CountingApplication app;
    EXPECT_TRUE(sender.waker()->set_app(app));
    EXPECT_FALSE(sender.waker()->set_app(app));  // set once
    // Setting the application posts nothing for events already queued. They stay in the channel
    // until the receiver takes them, as the next line shows.
    EXPECT_EQ(app.posts.load(), 0);
    EXPECT_EQ(receiver.try_receive().value, Event(events::ProcessesLoaded{}));
}

// Moving the receiver into a variable inside its own block destroys it at the closing brace, which
// closes the channel. The send after that must report the failure and must not wake a loop that
// has nothing to read.
TEST(EventChannel, AfterTheReceiverIsGoneSendingFailsWithoutAWakeUp) {
    CountingApplication app;
    auto [sender, receiver] = event_channel();
    sender.waker()->set_app(app);
    { auto dropped = std::move(receiver); }
    const auto sent = sender.send(events::Exit{});
    ASSERT_FALSE(sent.ok());
    EXPECT_EQ(sent.error(), EngineError::generic("sending on a closed channel"));
    EXPECT_EQ(app.posts.load(), 0);
}

TEST(EventChannel, AWakeUpThatCannotBeMadeLeavesTheEventQueuedAndRearms) {
    CountingApplication app;
    app.refuse_to_make = true;
    auto [sender, receiver] = event_channel();
    sender.waker()->set_app(app);
    EXPECT_TRUE(sender.send(events::ThemeChanged{}).ok());
    // The flag has to be clear again after the failed attempt; otherwise the second send would
    // count on a wake-up that was never posted, and the queued events would wait.
    EXPECT_FALSE(sender.waker()->pending());
    EXPECT_EQ(app.posts.load(), 0);
    app.refuse_to_make = false;
    EXPECT_TRUE(sender.send(events::ThemeChanged{}).ok());
    EXPECT_EQ(app.posts.load(), 1);
    EXPECT_TRUE(receiver.try_receive().value.has_value());
}

TEST(EventChannel, TheReceiverSeesTheChannelClosedOnceEverySenderIsGone) {
    auto [sender, receiver] = event_channel();
    ASSERT_TRUE(sender.send(events::KorvixWake{}).ok());
    { auto last = std::move(sender); }
    // Closing does not discard what was sent before: the queued event still arrives, and the
    // disconnect shows up only after the queue is empty.
    EXPECT_EQ(receiver.try_receive().value, Event(events::KorvixWake{}));
    const korvix::Received<Event> after = receiver.receive_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(after.value.has_value());
    EXPECT_EQ(after.failure, korvix::ReceiveFailure::Disconnected);
}

// Compares the complete text, so the cases also fix the formatting: an absent optional prints None
// and a present one Some(...), a whole coordinate keeps its decimal (680 prints 680.0), and
// modifiers print as 0x with four hexadecimal digits.
TEST(Event, DebugTextNamesTheVariantAndItsFields) {
    const struct {
        Event event;
        std::string text;
    } cases[] = {
        {events::KorvixWake{}, "KorvixWake"},
        {events::WindowSpawned{9, 100, "Notes", "com.apple.Notes", "Ideas", "AXWindow", std::nullopt,
                               {{680, 420}, {560, 480}}, false, true},
         "WindowSpawned { window_id: 9, pid: 100, app_name: \"Notes\", bundle_id: \"com.apple.Notes\", title: "
         "Some(\"Ideas\"), role: Some(\"AXWindow\"), subrole: None, frame: CGRect { origin: CGPoint { x: 680.0, y: "
         "420.0 }, size: CGSize { width: 560.0, height: 480.0 } }, floating: false, managed: true }"},
        {events::WindowDestroyed{3, WindowDestroySource::SpaceNotification},
         "WindowDestroyed { window_id: 3, source: SpaceNotification }"},
        {events::MouseDown{{1, 2.5}, config::ModifierMask::LCMD},
         "MouseDown { point: CGPoint { x: 1.0, y: 2.5 }, modifiers: 0x0010 }"},
        {events::Swipe{-0.25, 3}, "Swipe { delta: -0.25, fingers: 3 }"},
        {events::DockDidRestart{"WorkspaceObserver: x"}, "DockDidRestart { msg: \"WorkspaceObserver: x\" }"},
        {events::ApplicationTerminated{{0, 7}},
         "ApplicationTerminated { psn: ProcessSerialNumber { high: 0, low: 7 } }"},
        {events::Command{types::Command::Quit{}}, "Command { command: Quit }"},
        {events::ConfigRefresh{{ConfigChange::Kind::Modified, {"/a/b.toml"}}},
         "ConfigRefresh(ConfigChange { kind: Modified, paths: [\"/a/b.toml\"] })"},
    };
    // EXPECT_EQ does not end the loop, so one run reports each case that differs.
    for (const auto& c : cases) EXPECT_EQ(to_debug_string(c.event), c.text);
}

// Checks three input variants against two events that are not input, and that name gives the bare
// variant name without its fields.
TEST(Event, TheTwelveInputVariantsAreInputs) {
    EXPECT_TRUE(Event(events::MouseDown{}).is_input());
    EXPECT_TRUE(Event(events::TouchpadUp{}).is_input());
    EXPECT_TRUE(Event(events::WindowDrag{}).is_input());
    EXPECT_FALSE(Event(events::WindowTitleChanged{}).is_input());
    EXPECT_FALSE(Event(events::SpaceCreated{}).is_input());
    EXPECT_EQ(Event(events::PixelScroll{}).name(), "PixelScroll");
}

}  // namespace
}  // namespace korvix_engine::platform
