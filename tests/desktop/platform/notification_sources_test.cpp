// The system notification sources against the simulated desktop: displays,
// Spaces, destroyed windows, processes, Mission Control, the window-id resolver
// and the workspace observer each turn what the desktop does into events.

#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "engine/platform/platform_handlers.h"
#include "engine/platform/process_observation.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"
#include "engine/platform/window_id_resolver.h"

namespace korvix_engine::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using korvix::sim::DisplaySpec;
using korvix::sim::MissionControl;

class Sources : public testing::SimDesktopTest {
protected:
    // The platform is initialised for each test, which connects the channel to the run loop and
    // creates the handlers. Single sources, such as displays or processes, are started by the
    // tests that need them.
    Sources() : handlers(init_platform(sender, *ports)) {}

    // Declared in the derived class, so the handlers are destroyed before the base's sender, ports
    // and desktop.
    std::unique_ptr<PlatformHandlers> handlers;
};

TEST_F(Sources, PlatformStartMakesAnAccessoryAppThatTheChannelWakes) {
    // The waker has to point at this very run loop; otherwise sending would not wake the loop that
    // takes the events.
    EXPECT_EQ(sender.waker()->app(), &ports->run_loop());
    ASSERT_TRUE(sender.send(events::KorvixWake{}).ok());
    EXPECT_EQ(ports->posted_events(), 1u);
    // A timeout of zero does not wait: the wake-up must already be in the queue.
    const auto wake_up = ports->run_loop().next_event(macos::Duration(0));
    ASSERT_TRUE(wake_up);
    EXPECT_TRUE(is_wake_up_event(*wake_up));
}

TEST_F(Sources, DisplaysArrivingAndLeavingBecomeDisplayEvents) {
    auto started = DisplayHandler::start(sender, ports->displays());
    ASSERT_TRUE(started.ok());
    // Placed to the right of the first display. The id is whatever the desktop assigns, while the
    // first display has id 1.
    const macos::DisplayId added = desktop->add_display(DisplaySpec{{{1728, 0}, {1920, 1080}}});
    // Every display hears that a change begins, then the new one that it was added.
    EXPECT_THAT(take_events(), ElementsAre(Event(events::DisplayConfigured{1}), Event(events::DisplayConfigured{added}),
                                           Event(events::DisplayAdded{added})));
    desktop->resize_display(added, {2560, 1440});
    // Other events may come along with a resize, so this asks only that the right one is among
    // them.
    EXPECT_THAT(take_events(), ::testing::Contains(Event(events::DisplayResized{added})));
    desktop->remove_display(added);
    EXPECT_THAT(take_events(), ::testing::Contains(Event(events::DisplayRemoved{added})));

    // Destroying the handler ends the registration; the display added next would otherwise show up
    // in the queue.
    started->reset();  // unregistered: the desktop no longer calls it
    desktop->add_display(DisplaySpec{{{-1920, 0}, {1920, 1080}}});
    EXPECT_TRUE(take_events().empty());
}

TEST_F(Sources, SpacesAndDestroyedWindowsComeFromConnectionNotifications) {
    const auto connection = ports->window_server().main_connection_id();
    auto notify = notify::NotifyHandler::start(sender, connection, ports->window_server());
    ASSERT_TRUE(notify.ok());
    const macos::DisplayId display = desktop->snapshot().displays.front().id;
    const auto space = desktop->create_space(display);
    // A full-screen Space is created as well but must not be reported: the list below holds just
    // the ordinary one.
    desktop->create_space(display, macos::space_type::full_screen);
    EXPECT_THAT(take<events::SpaceCreated>(), ElementsAre(events::SpaceCreated{space}));
    desktop->destroy_space(space);
    EXPECT_THAT(take<events::SpaceDestroyed>(), ElementsAre(events::SpaceDestroyed{space}));

    const macos::Pid pid = launch("Notes");
    const auto window = desktop->snapshot().windows.front().id;
    // Confirms that the first window in the snapshot is the one just launched before the test
    // relies on its id.
    ASSERT_EQ(desktop->window(window)->pid, pid);
    // Clears what the launch caused, so that the next events come from closing the window.
    take_events();
    desktop->close_window(window);
    // The source is part of the event and tells this notification apart from other ways of
    // learning that a window is gone.
    EXPECT_THAT(take<events::WindowDestroyed>(),
                ElementsAre(events::WindowDestroyed{WindowId(window), WindowDestroySource::SpaceNotification}));

    // Dropped: the registrations stay with the window server, the callbacks do nothing.
    { auto gone = std::move(*notify); }
    // With the handler gone the desktop may still call back, and that call must neither send an
    // event nor touch the handler.
    desktop->create_space(display);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(Sources, ARefusedNotificationRegistrationFailsTheStart) {
    // The registration is refused with this code, which has to come back in the error instead of a
    // handler that hears nothing.
    desktop->fail("SLSRegisterConnectionNotifyProc", 1002);
    const auto notify = notify::NotifyHandler::start(sender, 1, ports->window_server());
    ASSERT_FALSE(notify.ok());
    EXPECT_EQ(notify.error(), EngineError::generic(
                                  "korvix_engine::platform::notify::NotifyHandler::start: MacOS Error Code: 1002"));
}

TEST_F(Sources, EveryRunningProcessIsLaunchedAtStartThenLaunchesQuitsAndSwitchesFollow) {
    // Launched before the handler exists, so it can only be reported by the sweep over the
    // processes already running.
    const macos::Pid notes = launch("Notes");
    const auto notes_psn = desktop->process(notes)->psn;
    const std::size_t running = desktop->snapshot().processes.size();
    auto process = process::ProcessHandler::start(sender, handlers->workspace_observer(), ports->processes());
    ASSERT_TRUE(process.ok());
    const auto launched = take<events::ApplicationLaunched>();
    // One event for each process of the earlier count, so none is skipped and none is told twice.
    ASSERT_EQ(launched.size(), running);
    EXPECT_THAT(launched, ::testing::Contains(events::ApplicationLaunched{notes_psn, handlers->workspace_observer()}));

    const macos::Pid mail = launch("Mail");
    const auto mail_psn = desktop->process(mail)->psn;
    EXPECT_THAT(take<events::ApplicationLaunched>(),
                ElementsAre(events::ApplicationLaunched{mail_psn, handlers->workspace_observer()}));
    // Mail was launched last, so this brings another application to the front and names the one
    // arriving, not the one leaving.
    desktop->activate_app(notes);
    EXPECT_THAT(take<events::ApplicationFrontSwitched>(), ElementsAre(events::ApplicationFrontSwitched{notes_psn}));
    desktop->quit_app(mail);
    EXPECT_THAT(take<events::ApplicationTerminated>(), ElementsAre(events::ApplicationTerminated{mail_psn}));

    // Once the handler is destroyed, launches are no longer reported.
    process->reset();
    launch("Maps");
    EXPECT_TRUE(take<events::ApplicationLaunched>().empty());
}

TEST_F(Sources, MissionControlIsObservedOnTheDock) {
    auto& mission_control = handlers->mission_control();
    // Without this call nothing is attached to the Dock and the changes below would go unheard.
    ASSERT_TRUE(mission_control.observe().ok());
    EXPECT_TRUE(mission_control.observing());
    desktop->mission_control(MissionControl::AllWindows);
    desktop->mission_control(MissionControl::Desktop);
    // Leaving is a state of its own and must be reported, or the engine would go on believing that
    // Mission Control is open.
    desktop->mission_control(MissionControl::Hidden);
    EXPECT_THAT(take_events(), ElementsAre(Event(events::MissionControlShowAllWindows{}),
                                           Event(events::MissionControlShowDesktop{}),
                                           Event(events::MissionControlExit{})));
}

TEST_F(Sources, WithoutADockTheEngineStartsAndObservesTheDockOnceItRestarts) {
    desktop->quit_app(desktop->dock_pid());
    auto& mission_control = handlers->mission_control();
    const auto dock = mission_control.dock_pid();
    ASSERT_FALSE(dock.ok());
    EXPECT_EQ(dock.error().display(),
              "Not found: korvix_engine::platform::mission_control::MissionControlHandler::dock_pid: can not find dock.");
    // Success although there is no Dock: a missing Dock must not stop the engine from starting, so
    // observing() is what tells whether it is attached.
    ASSERT_TRUE(mission_control.observe().ok());
    EXPECT_FALSE(mission_control.observing());

    // Has to run before the Dock returns, because the workspace observer is what hears of the
    // restart.
    handlers->workspace_observer()->start();
    desktop->restart_dock();
    const auto events = take_events();
    EXPECT_THAT(events, ::testing::Contains(::testing::Property(&Event::name, "DockDidRestart")));
    // The test did not call observe() a second time: the restart alone attached the handler to the
    // new Dock.
    EXPECT_TRUE(mission_control.observing());
    desktop->mission_control(MissionControl::FrontWindows);
    EXPECT_THAT(take_events(), ElementsAre(Event(events::MissionControlShowFrontWindows{})));
}

TEST_F(Sources, WorkspaceNotificationsBecomeEvents) {
    handlers->workspace_observer()->start();
    const macos::Pid notes = launch("Notes");
    // Drops the events of the launch, so that the checks below concern what follows.
    take_events();
    desktop->hide_app(notes);
    desktop->unhide_app(notes);
    desktop->set_theme(true);
    desktop->wake();
    const auto events = take_events();
    EXPECT_THAT(events, ::testing::Contains(Event(events::ApplicationHidden{notes})));
    EXPECT_THAT(events, ::testing::Contains(Event(events::ApplicationVisible{notes})));
    EXPECT_THAT(events, ::testing::Contains(Event(events::ThemeChanged{})));
    // Found by type because only the beginning of its message is fixed; the other events can be
    // compared whole.
    const auto woke = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.is<events::SystemWoke>(); });
    ASSERT_NE(woke, events.end());
    EXPECT_THAT(woke->get_if<events::SystemWoke>()->msg, ::testing::StartsWith("WorkspaceObserver: "));

    // A changed Dock is reported once, although its edge and its size are set together.
    desktop->set_dock(korvix::sim::DockEdge::Left, 64);
    EXPECT_EQ(take_events().size(), 1u);
    // `handlers` is empty after this, so the rest of the test works through the desktop alone.
    handlers.reset();  // the observer leaves every centre
    desktop->set_theme(false);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(Sources, AProcessThatFinishesLaunchingOrBecomesRegularIsTriedAgain) {
    korvix::sim::AppSpec agent;
    agent.name = "Agent";
    agent.bundle_id = "com.example.agent";
    // The process has both reasons to be tried again later: it is no regular application and it
    // has not finished launching.
    agent.activation_policy = macos::activation_policy::accessory;
    agent.finished_launching = false;
    const macos::Pid pid = desktop->launch_app(agent);
    const auto psn = desktop->process(pid)->psn;
    ProcessObservation observation(psn, pid, "Agent", handlers->workspace_observer(), ports->processes());
    // Stores the policy known so far, against which later reports are compared; with another value
    // the first report would look like a change.
    observation.policy = macos::activation_policy::accessory;

    observation.observe_launch();
    observation.observe_policy();  // the current value is told at once: no change, nothing sent
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(observation.observing_launch());

    desktop->finish_launching(pid);
    EXPECT_THAT(take<events::ApplicationLaunched>(),
                ElementsAre(events::ApplicationLaunched{psn, handlers->workspace_observer()}));
    // The observation ends by itself once it has done its work, so a process is not announced
    // again for the same reason.
    EXPECT_FALSE(observation.observing_launch());

    desktop->set_activation_policy(pid, macos::activation_policy::regular);
    // Going from accessory to regular is a change, so the launch is announced a second time.
    EXPECT_EQ(take<events::ApplicationLaunched>().size(), 1u);
    EXPECT_FALSE(observation.observing_policy());
    // The new policy is kept as well, so later code sees the process as regular.
    EXPECT_EQ(observation.policy.load(), macos::activation_policy::regular);
}

TEST_F(Sources, TheResolverNamesWindowsInOrderAndEndsWithItsSenders) {
    const macos::Pid pid = launch("Notes", 2);
    const auto windows = desktop->snapshot().windows;
    // Built from the element alone, with no window id in the message, so the resolver has to ask
    // the accessibility port for it.
    const macos::AxElement first{macos::AxElement::Kind::Window, pid, desktop->window(windows[0].id)->element_id};
    const macos::AxElement second{macos::AxElement::Kind::Window, pid, desktop->window(windows[1].id)->element_id};
    take_events();

    auto [resolver, inbox] = korvix::make_channel<ResolverMessage>();
    std::thread thread = spawn_window_id_resolver(std::move(inbox), sender, ports->accessibility());
    resolver.try_send({first, ResolverKind::Moved});
    // An application element stands for no window. It must be dropped without an event and without
    // stopping the messages behind it.
    resolver.try_send({macos::AxElement{macos::AxElement::Kind::Application, pid, 0}, ResolverKind::Focused});
    resolver.try_send({second, ResolverKind::MenuClosed});
    { auto last = std::move(resolver); }
    // The thread ends when its last sender is gone and the inbox is empty. Joining first makes
    // sure that everything has been sent before the events are taken.
    thread.join();
    EXPECT_THAT(take_events(), ElementsAre(Event(events::WindowMoved{WindowId(windows[0].id)}),
                                           Event(events::MenuClosed{WindowId(windows[1].id)})));
}

// The desktop owes one resize notification for each size the engine wrote,
// saw change and read back; the resolver marks those as the engine's own as
// they come, so an idle main loop that takes them late still knows them.
TEST_F(Sources, TheResolverMarksTheResizeNotificationsOwedForTheEnginesOwnSizeWrites) {
    // A case is one history of writes, a pause, and the messages that then arrive. `owed` repeats
    // an id for each write, so {7, 7} owes window 7 two notifications.
    struct Case {
        const char* what;
        std::vector<macos::WindowId> owed;  // one entry a write
        macos::Duration after_write;
        std::vector<ResolverMessage> messages;
        std::vector<Event> sent;
    };
    // These messages carry their window id already, so the element need not exist on the desktop.
    const macos::AxElement element{macos::AxElement::Kind::Window, 1, 1};
    const ResolverMessage resized7{element, ResolverKind::Resized, 7}, resized8{element, ResolverKind::Resized, 8},
        moved7{element, ResolverKind::Moved, 7};
    // The flag marks a resize as the engine's own; left out, it is a resize by the user.
    const Event own = events::WindowResized{7, true}, user = events::WindowResized{7};
    const std::vector<Case> cases = {
        {"the echo of a write", {7}, 10ms, {resized7}, {own}},
        {"two writes, two echoes", {7, 7}, 10ms, {resized7, resized7}, {own, own}},
        {"a resize after the echo: the user's", {7}, 10ms, {resized7, resized7}, {own, user}},
        {"a resize of a window not written", {7}, 10ms, {resized8}, {events::WindowResized{8}}},
        {"a move is no resize echo", {7}, 10ms, {moved7, resized7}, {events::WindowMoved{7}, own}},
        {"a resize long after the write", {7}, 300ms, {resized7}, {user}},
        {"a size written but owed no echo", {}, 10ms, {resized7}, {user}},
    };
    for (const Case& c : cases) {
        take_events();
        // A fresh record for each case, so an echo not used up in one cannot mark a resize in the
        // next.
        auto writes = std::make_shared<OwnFrameWrites>(ports->clock());
        // The write itself is noted in every case, but the last case shows that this alone does
        // not make a resize the engine's own: an echo must also be owed.
        writes->note_resizes(std::vector<macos::WindowId>{7});
        for (macos::WindowId window : c.owed) writes->note_resize_echoes(std::vector<macos::WindowId>{window});
        // 10 ms leaves an owed echo valid, while after 300 ms it has expired and the resize counts
        // as the user's.
        desktop->advance_time(c.after_write);
        auto [resolver, inbox] = korvix::make_channel<ResolverMessage>();
        for (const ResolverMessage& message : c.messages) resolver.try_send(message);
        { auto last = std::move(resolver); }
        // Run on the test's own thread: the messages are queued and the sender is gone, so the
        // call works through them and returns.
        run_window_id_resolver(std::move(inbox), sender, ports->accessibility(), writes);
        // Order and number count too: with one echo owed and two resizes, the first is the
        // engine's and the second the user's.
        EXPECT_EQ(take_events(), c.sent) << c.what;
    }
}

}  // namespace
}  // namespace korvix_engine::platform
