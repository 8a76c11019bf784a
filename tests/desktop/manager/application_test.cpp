// Applications and their windows against the simulated desktop: observing an
// application turns every window opened, focused, moved, resized, minimised,
// retitled and closed into its event; observation flags follow the
// application's readiness; the process object waits for launch and policy.

#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "engine/core/enhanced_ui_registry.h"
#include "engine/manager/process_os.h"
#include "engine/manager/window_frame.h"
#include "engine/manager/window_manager_os.h"
#include "engine/manager/window_os.h"
#include "engine/platform/platform_handlers.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"
#include "base/testing/patience.h"

namespace korvix_engine::manager {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;
namespace events = platform::events;
using platform::Event;

// Runs applications and processes on a simulated desktop and checks the events and readiness that
// follow from changes made there. A test calls start(), which launches the app, fills pid and
// process and returns the application; it then changes the desktop and reads what arrived with
// collect(). The platform handlers, the manager and a resolver thread all send into one channel,
// so events left from start-up have to be drained, with collect(0), before a change whose events
// are compared exactly. The fixture owns every object and takes them down in the order the thread
// needs.
class Applications : public platform::testing::SimDesktopTest {
protected:
    Applications() {
        // The inbox goes to the thread and the sending end is moved into the manager. A sender
        // kept in the fixture would outlive the destructor's body, and the join there would wait
        // for ever.
        auto [resolver, resolver_inbox] = korvix::make_channel<platform::ResolverMessage>();
        resolver_thread = platform::spawn_window_id_resolver(std::move(resolver_inbox), sender, ports->accessibility());
        manager = std::make_unique<WindowManagerOS>(*ports, sender, std::move(resolver));
    }
    ~Applications() override {
        // The members would be destroyed only after this body, too late for the join, so the
        // application and the manager that made it are dropped by hand first.
        application.reset();
        manager.reset();  // the last sender of the resolver channel: the thread ends
        resolver_thread.join();
    }

    // Sets pid and process as a side effect, so a second call in one test replaces both. When the
    // application cannot be made the failure is recorded but the test runs on, with a null pointer
    // in hand.
    std::unique_ptr<ApplicationApi> start(korvix::sim::AppSpec app) {
        pid = desktop->launch_app(app);
        // The record is looked up by process id and outlives a single desktop, so one left by an
        // earlier test with the same id would otherwise be found here.
        core::forget_enhanced_ui_state(pid);
        process = ProcessOS::create(*ports, desktop->process(pid)->psn, handlers->workspace_observer());
        auto made = manager->new_application(*process);
        EXPECT_TRUE(made.ok());
        return made ? std::move(*made) : nullptr;
    }
    // editor(2) has the windows "Doc 1" and "Doc 2"; editor(0) has none, for tests that open or
    // describe their own.
    static korvix::sim::AppSpec editor(int windows = 1) {
        korvix::sim::AppSpec app{"com.example.editor", "Editor"};
        for (int i = 0; i < windows; ++i) app.windows.push_back({"Doc " + std::to_string(i + 1)});
        return app;
    }

    // The events sent so far, waiting for `count` of them: some come from the
    // resolver thread.
    std::vector<Event> collect(std::size_t count) {
        pump();
        std::vector<Event> taken;
        // With a count of 0 this loop is skipped and only the 20 ms drain below runs, which is how
        // collect(0) both clears old events and shows that nothing came.
        while (taken.size() < count) {
            // The wait is bounded: a missing event leaves the list short and fails the caller's
            // comparison instead of hanging the test.
            auto event = receiver.receive_for(korvix::testing::give_up_after()).value;
            if (!event) break;
            taken.push_back(std::move(*event));
        }
        while (auto extra = receiver.receive_for(20ms).value) taken.push_back(std::move(*extra));
        // Events beyond the count are returned too, so a caller that waits for one event sees the
        // second if there were two.
        return taken;
    }

    // Declared before process and so destroyed after it, since process is created with this
    // object's workspace observer.
    std::unique_ptr<platform::PlatformHandlers> handlers = platform::init_platform(sender, *ports);
    std::thread resolver_thread;
    std::unique_ptr<WindowManagerOS> manager;
    std::unique_ptr<ProcessOS> process;
    std::unique_ptr<ApplicationApi> application;
    macos::Pid pid = 0;
};

// Two registrations take part: observe() on the application brings the created and focused events,
// observe_window() brings those of the window itself. That is why the window opens between the two
// calls.
TEST_F(Applications, EveryChangeOfAnObservedWindowArrivesAsItsEvent) {
    application = start(editor(0));
    // True means that every notification was accepted; false would mean that some were refused.
    ASSERT_THAT(application->observe(), ::testing::Property(&EngineResult<bool>::value, true));
    collect(0);

    const macos::WindowId id = desktop->open_window(pid, {{"Doc"}, true});
    // The created event must come first, while the focused event may stand anywhere in the list.
    const auto created = collect(2);
    ASSERT_FALSE(created.empty());
    const auto* made = created[0].get_if<events::WindowCreated>();
    ASSERT_TRUE(made);
    EXPECT_THAT(created, ::testing::Contains(Event(events::WindowFocused{platform::WindowId(id)})));

    // The element carried by the created event is enough to build the window, and the id found
    // through it must be the one the desktop gave out.
    auto window = windows::WindowOS::new_window(*ports, made->element);
    ASSERT_TRUE(window.ok());
    EXPECT_EQ((*window)->id(), id);
    ASSERT_TRUE(application->observe_window(**window).value());

    const platform::WindowId wid = id;
    // Position and size both change, so a move and a resize are due, in that order.
    desktop->user_set_frame(id, {{300, 200}, {640, 480}});
    EXPECT_THAT(collect(2), ElementsAre(Event(events::WindowMoved{wid}), Event(events::WindowResized{wid})));
    desktop->minimize(id);
    desktop->deminimize(id);
    desktop->set_title(id, "Renamed");
    EXPECT_THAT(collect(3), ElementsAre(Event(events::WindowMinimized{wid}), Event(events::WindowDeminimized{wid}),
                                        Event(events::WindowTitleChanged{wid})));
    desktop->close_window(id);
    // An exact match on one element also rules out a second destroyed event from another source.
    EXPECT_THAT(collect(1), ElementsAre(Event(events::WindowDestroyed{wid, platform::WindowDestroySource::Accessibility})));
}

TEST_F(Applications, AnUnobservedWindowIsQuietAndObservingTwiceIsHarmless) {
    application = start(editor(1));
    const auto windows = application->window_list(config::Config{});
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(application->observe_window(*windows[0]).value());
    ASSERT_TRUE(application->observe_window(*windows[0]).value());  // already registered: counts
    desktop->minimize(windows[0]->id());
    EXPECT_EQ(collect(1).size(), 1u);  // one event, not two
    application->unobserve_window(*windows[0]);
    desktop->deminimize(windows[0]->id());
    EXPECT_TRUE(collect(0).empty());
}

// The window-id call fails throughout: only what the application already knows
// of its observed windows can name them.
TEST_F(Applications, AnObservedWindowIsNamedWithoutAskingWhichWindowItsElementIs) {
    application = start(editor(2));
    const auto windows = application->window_list(config::Config{});
    ASSERT_EQ(windows.size(), 2u);
    const macos::WindowId observed = windows[0]->id(), other = windows[1]->id();
    ASSERT_TRUE(application->observe().value());
    ASSERT_TRUE(application->observe_window(*windows[0]).value());
    collect(0);
    // Without a count the failure stays in force for the rest of the test; a count of 1, used
    // further down, fails a single call.
    desktop->fail("_AXUIElementGetWindow", -25202);

    // The unobserved window moves first: were it reported, its events would stand ahead of the
    // expected two and break the exact match.
    desktop->user_set_frame(other, {{10, 40}, {500, 400}});
    desktop->user_set_frame(observed, {{300, 200}, {640, 480}});
    const platform::WindowId wid = observed;
    EXPECT_THAT(collect(2), ElementsAre(Event(events::WindowMoved{wid}), Event(events::WindowResized{wid})));
    // The focus goes to the other window first so that focusing the observed one is a change.
    desktop->focus_window(other);
    desktop->focus_window(observed);
    EXPECT_THAT(collect(1), ::testing::Contains(Event(events::WindowFocused{wid})));

    // Let go of, its element names nothing without asking.
    application->unobserve_window(*windows[0]);
    desktop->user_set_frame(observed, {{320, 220}, {640, 480}});
    EXPECT_TRUE(collect(0).empty());
    ASSERT_TRUE(application->observe_window(*windows[0]).value());
    desktop->user_set_frame(observed, {{340, 240}, {640, 480}});
    // From (320, 220) to (340, 240) with the size still 640 by 480: a move arrives and no resize.
    EXPECT_THAT(collect(1), ElementsAre(Event(events::WindowMoved{wid})));

    // Listing the application's windows names the observed one the same way.
    EXPECT_THAT(application->window_ids(), ElementsAre(observed));
}

// At start-up each listed window is observed before anything is read from it,
// and one read then brings what decides whether it is managed with its state.
TEST_F(Applications, ListedWindowsComeObservedWithTheirStateAndRefusedOnesAreLetGo) {
    auto app = editor(0);
    app.windows.push_back({"Doc", macos::Rect{{100, 80}, {640, 480}}});
    app.windows.push_back({"Kept aside", macos::Rect{{200, 90}, {500, 400}}});
    app.windows.back().minimized = true;
    app.windows.push_back({"Find"});
    app.windows.back().subrole = "AXDialog";
    application = start(app);
    collect(0);

    const auto listed = application->observed_window_list(config::Config{});
    ASSERT_EQ(listed.size(), 2u);
    // Taken from the desktop because the dialog is absent from the list, and its id has to be
    // found by title further down.
    const auto ids = desktop->snapshot().windows;
    for (const ObservedWindow& observed : listed) {
        const auto window = desktop->window(observed.window->id());
        ASSERT_TRUE(window);
        EXPECT_EQ(observed.state.frame, frame_from_rect(window->frame)) << window->title;
        EXPECT_EQ(observed.state.frame, observed.window->frame()) << "the read frame is the window's";
        EXPECT_EQ(observed.state.minimized, window->title == "Kept aside") << window->title;
        EXPECT_FALSE(observed.state.full_screen);
        EXPECT_EQ(observed.window->title().value(), window->title);
    }
    auto id_of = [&](const std::string& title) {
        for (const ObservedWindow& observed : listed)
            if (observed.window->title().value() == title) return platform::WindowId(observed.window->id());
        return platform::WindowId(0);
    };
    const platform::WindowId doc = id_of("Doc"), aside = id_of("Kept aside");
    // The test never calls observe_window() here, so these events show that listing registered the
    // windows. The second one started minimised, hence the opposite change.
    desktop->minimize(doc);
    desktop->deminimize(aside);
    EXPECT_THAT(collect(2), ElementsAre(Event(events::WindowMinimized{doc}), Event(events::WindowDeminimized{aside})));
    // The dialog is not managed, and not listened to either.
    for (const auto& window : ids)
        if (window.title == "Find") desktop->set_title(window.id, "Replace");
    EXPECT_TRUE(collect(0).empty());

    // A window whose state cannot be read is left out; the next one still comes.
    desktop->fail("AXUIElementCopyMultipleAttributeValues", -25204, 1);
    EXPECT_EQ(application->observed_window_list(config::Config{}).size(), 1u);
}

// The three outcomes of observe(): an error when nothing could be registered, false when some
// notifications were refused, true when none was. It is repeated on the same application, so an
// incomplete attempt must not stop a later one from succeeding.
TEST_F(Applications, AnApplicationStillStartingRefusesSomeOrAllNotifications) {
    auto app = editor(0);
    app.ax_ready = false;
    application = start(app);
    const auto refused = application->observe();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), EngineError::permission_denied(
                                   "korvix_engine::manager::app::AxObserverHandler::add_observer: unable to register "
                                   "any observers!"));
    desktop->set_ax_ready(pid, true);
    desktop->set_refused_notifications(pid, {"AXMenuOpened"});
    EXPECT_THAT(application->observe(), ::testing::Property(&EngineResult<bool>::value, false));
    desktop->set_refused_notifications(pid, {});
    EXPECT_THAT(application->observe(), ::testing::Property(&EngineResult<bool>::value, true));
}

TEST_F(Applications, IdentityFocusAndWindowIds) {
    application = start(editor(2));
    EXPECT_EQ(application->name(), "Editor");
    EXPECT_EQ(application->bundle_id(), "com.example.editor");
    EXPECT_EQ(display_name(*application), "app (pid " + std::to_string(pid) + ")");
    EXPECT_TRUE(application->connection().has_value());
    EXPECT_TRUE(application->is_frontmost());
    const auto ids = application->window_ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(application->focused_window_id().value(), ids.front());
    ASSERT_NE(application->focused_window(config::Config{}), nullptr);

    desktop->fail("_AXUIElementGetWindow", -25204, 1);
    EXPECT_EQ(application->window_ids().size(), 1u);  // an element without a number is left out
    // The attribute after the colon narrows the failure to reads of the window list, and the
    // caller gets an empty list, not an error.
    desktop->fail("AXUIElementCopyAttributeValue:AXWindows", -25204, 1);
    EXPECT_TRUE(application->window_list(config::Config{}).empty());
}

TEST_F(Applications, DroppingTheApplicationForgetsItsEnhancedInterfaceRecord) {
    application = start(editor(1));
    // The mark tells the old record from a new one: once the application is gone, the lookup must
    // hand out a record whose known_off is false again.
    core::enhanced_ui_state_for(pid)->known_off = true;
    application.reset();
    EXPECT_FALSE(core::enhanced_ui_state_for(pid)->known_off);
}

// The same fixture under its own suite name, for tests that look at process, which start() fills
// on the way.
class Processes : public Applications {};

TEST_F(Processes, AnAgentStaysUnreadyUntilItBecomesRegularOrIsOverridden) {
    auto app = editor(0);
    app.activation_policy = macos::activation_policy::accessory;
    app.finished_launching = false;
    application = start(app);
    collect(0);
    EXPECT_FALSE(process->is_regular());
    // Asking is also what begins the observation of the launch. A second registration would show
    // below, where finishing the launch must send exactly one event.
    EXPECT_FALSE(process->ready());
    EXPECT_TRUE(process->observation().observing_launch());
    EXPECT_FALSE(process->ready());  // the observation is not registered twice

    desktop->finish_launching(pid);
    EXPECT_EQ(collect(1).size(), 1u);
    // Launched but still an accessory, the process now waits for its policy instead.
    EXPECT_FALSE(process->ready());
    EXPECT_TRUE(process->observation().observing_policy());
    // The override stands in for the policy, which is still accessory, and ends the wait for it.
    process->set_policy_override(true);
    EXPECT_TRUE(process->ready());
    EXPECT_FALSE(process->observation().observing_policy());
}

TEST_F(Processes, WithoutARunningApplicationAProcessIsNeverReady) {
    application = start(editor(0));
    // The process object stays while its running application goes, so there is nothing whose
    // launch could be observed.
    desktop->remove_running_application(pid);
    EXPECT_FALSE(process->is_regular());
    EXPECT_FALSE(process->ready());
    EXPECT_FALSE(process->observation().observing_launch());
}

TEST_F(Processes, DroppingAProcessEndsItsObservations) {
    auto app = editor(0);
    app.finished_launching = false;
    application = start(app);
    // This call starts the launch observation; without it the silence at the end would prove
    // nothing.
    EXPECT_FALSE(process->ready());
    process.reset();
    collect(0);
    desktop->finish_launching(pid);
    EXPECT_TRUE(collect(0).empty());
}

}  // namespace
}  // namespace korvix_engine::manager
