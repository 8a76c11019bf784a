// The callbacks each scenario sends, and their order.

#include <gmock/gmock.h>

#include <functional>

#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Puts the simulated desktop through window, application, display, Space and Dock scenarios and
// compares the callbacks that arrive, in order. A typical test registers the recorder, calls take
// to drop what the setup caused, acts, and calls take again for the new lines. The desktop's state
// changes during the action itself, while callbacks wait for the run loop. Registration therefore
// has to come before the action, and most comparisons are of the whole list, so an extra callback
// fails a test just as a lacking one does.
class NotificationOrder : public SimTest {};

// Builds the window label that ends a recorder line: id 12 gives "w12".
std::string w(macos::WindowId id) {
    return "w" + std::to_string(id);
}

// Call this only while the process runs: the lookup is empty once an app has quit, and the result
// is dereferenced here.
macos::WindowId focused_of(SimDesktop& desktop, macos::Pid pid) {
    return desktop.process(pid)->focused_window;
}

TEST_F(NotificationOrder, NewWindowOfTheFrontAppIsCreatedThenFocused) {
    macos::Pid editor = launch("Editor", 1);
    recorder.observe_app(editor);
    take();
    macos::WindowId second = desktop->open_window(editor, {});
    // Creation is reported before focus, so a client has heard of the window by the time the focus
    // change names it.
    EXPECT_THAT(take(),
                ElementsAre("AXCreated " + w(second), "AXFocusedWindowChanged " + w(second)));
}

TEST_F(NotificationOrder, NewWindowOfABackgroundAppBringsItForward) {
    macos::Pid mail = launch("Mail", 1);
    // Launching Editor second puts Mail in the background, which the test needs.
    macos::Pid editor = launch("Editor", 1);
    recorder.observe_app(mail);
    recorder.listen_to_system();
    take();
    macos::WindowId window = desktop->open_window(mail, {});
    // The app switch sits between the window's creation and its focus: the old app is deactivated,
    // the new one activated, then "carbon 7" reports the change of front app. A client therefore
    // sees a new window of an app that is not yet in front.
    EXPECT_THAT(
        take(),
        ElementsAre("AXCreated " + w(window),
                    "NSWorkspaceDidDeactivateApplicationNotification " + std::to_string(editor),
                    "NSWorkspaceDidActivateApplicationNotification " + std::to_string(mail),
                    "carbon 7", "AXFocusedWindowChanged " + w(window),
                    "AXFocusedUIElementChanged " + w(window)));
    EXPECT_EQ(desktop->snapshot().front_pid, mail);
}

TEST_F(NotificationOrder, LaunchAnnouncesTheProcessThenActivatesIt) {
    macos::Pid old = launch("Old", 1);
    recorder.listen_to_system();
    take();
    macos::Pid fresh = launch("Fresh", 2);
    // "carbon 5" announces the process before it becomes active. The two new windows add no lines,
    // because nobody observes the fresh app yet.
    EXPECT_THAT(
        take(),
        ElementsAre(
            "carbon 5", "NSWorkspaceDidDeactivateApplicationNotification " + std::to_string(old),
            "NSWorkspaceDidActivateApplicationNotification " + std::to_string(fresh), "carbon 7"));
}

TEST_F(NotificationOrder, ClosingTheFocusedWindowDestroysItThenFocusesTheNextOne) {
    macos::Pid editor = launch("Editor", 2);
    macos::WindowId top = focused_of(*desktop, editor);
    recorder.observe_app(editor);
    recorder.observe_window(editor, top);
    recorder.listen_to_system();
    take();
    // The expected line names the Space, so it is read while the window still exists.
    macos::SpaceId space = desktop->window(top)->space;
    desktop->close_window(top);
    // Focus has already moved on when close_window returns, although the callbacks about it are
    // still waiting.
    macos::WindowId next = focused_of(*desktop, editor);
    ASSERT_NE(next, 0u);
    // The destroyed element can no longer be matched to a window, so its line says "gone" instead
    // of a label. The 1326 line that follows carries the window's id and Space and tells a client
    // which window went.
    EXPECT_THAT(take(), ElementsAre("AXUIElementDestroyed gone",
                                    "1326 space " + std::to_string(space) + " window " +
                                        std::to_string(top),
                                    "AXFocusedWindowChanged " + w(next)));
}

TEST_F(NotificationOrder, QuittingDestroysEveryWindowBeforeTheProcess) {
    // Launched first so that an app is left to come forward when Editor quits.
    macos::Pid other = launch("Other", 1);
    macos::Pid editor = launch("Editor", 2);
    auto windows = desktop->snapshot().windows;
    std::vector<macos::WindowId> own;
    for (const SimWindow& win : windows)
        if (win.pid == editor) own.push_back(win.id);
    ASSERT_EQ(own.size(), 2u);
    for (macos::WindowId id : own) recorder.observe_window(editor, id);
    recorder.listen_to_system();
    take();
    desktop->quit_app(editor);
    std::vector<std::string> lines = take();
    // Two destroyed elements, two 1326 lines, the end of the process, then the activation and
    // front change of the other app make seven. The lines are grouped by kind, not by window. The
    // size is asserted first because the checks below index into the list.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "AXUIElementDestroyed gone");
    EXPECT_EQ(lines[1], "AXUIElementDestroyed gone");
    // Only the prefix is compared, which leaves open which of the two windows goes first.
    EXPECT_THAT(lines[2], ::testing::StartsWith("1326 "));
    EXPECT_THAT(lines[3], ::testing::StartsWith("1326 "));
    EXPECT_EQ(lines[4], "carbon 6");
    // The next app comes forward; the dead one gets no deactivation.
    EXPECT_EQ(lines[5], "NSWorkspaceDidActivateApplicationNotification " + std::to_string(other));
    EXPECT_EQ(lines[6], "carbon 7");
    EXPECT_FALSE(desktop->process(editor));
}

TEST_F(NotificationOrder, WindowStateChangesReachTheWindowsObservers) {
    macos::Pid editor = launch("Editor", 1);
    macos::WindowId window = focused_of(*desktop, editor);
    recorder.observe_app(editor);
    recorder.observe_window(editor, window);
    take();
    desktop->set_title(window, "Renamed");
    desktop->set_title(window, "Renamed");  // unchanged: nothing
    desktop->minimize(window);
    desktop->deminimize(window);
    desktop->open_menu(window);
    desktop->close_menu(window);
    // Origin and size both change, so this one call yields two callbacks, the move before the
    // resize.
    desktop->user_set_frame(window, {{300, 300}, {640, 480}});
    EXPECT_THAT(take(),
                ElementsAre("AXTitleChanged " + w(window), "AXWindowMiniaturized " + w(window),
                            "AXWindowDeminiaturized " + w(window), "AXMenuOpened " + w(window),
                            "AXMenuClosed " + w(window), "AXWindowMoved " + w(window),
                            "AXWindowResized " + w(window)));
}

TEST_F(NotificationOrder, DisplaysAnnounceTheBeginningThenTheChange) {
    recorder.listen_to_system();
    // The new display starts at x 1728, the right edge of the main one.
    macos::DisplayId added = desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 1});
    std::vector<std::string> lines = take();
    ASSERT_EQ(lines.size(), 4u);
    // Adding a display announces the beginning, 0x1, on the existing display as well as on the new
    // one. The result, 0x110, comes last and only for the new one.
    EXPECT_EQ(lines[0], "display 1 flags 0x1");
    EXPECT_EQ(lines[1], "display 2 flags 0x1");
    // The new display brings a Space of its own. Its id isn't known to the test, so only the
    // prefix is compared.
    EXPECT_THAT(lines[2], ::testing::StartsWith("1327 space "));
    EXPECT_EQ(lines[3], "display 2 flags 0x110");

    desktop->move_display(added, {-1920, 0});
    desktop->resize_display(added, {2560, 1440});
    desktop->remove_display(added);
    // Moving and resizing announce only the display they touch: 0x1, then 0x2 for the move or
    // 0x1008 for the resize. Removal again begins on both displays and ends with 0x220 on the one
    // that leaves.
    EXPECT_THAT(take(),
                ElementsAre("display 2 flags 0x1", "display 2 flags 0x2", "display 2 flags 0x1",
                            "display 2 flags 0x1008", "display 1 flags 0x1", "display 2 flags 0x1",
                            "display 2 flags 0x220"))
        << "unplugged, its Spaces are kept, not destroyed";

    ASSERT_TRUE(desktop->reconnect_display(added));
    EXPECT_FALSE(desktop->reconnect_display(added)) << "plugged in already";
    // Unlike the first connection, this one has no 1327 line, since the kept Spaces return and
    // none is made. The refused second call adds nothing.
    EXPECT_THAT(take(), ElementsAre("display 1 flags 0x1", "display 2 flags 0x1", "display 2 flags 0x110"));

    desktop->sleep();
    desktop->wake();
    // Going to sleep and waking each announce the beginning on both displays before either result:
    // 0x200 asleep, 0x100 awake. The workspace notification comes after the displays are back.
    EXPECT_THAT(take(), ElementsAre("display 1 flags 0x1", "display 2 flags 0x1", "display 1 flags 0x200",
                                    "display 2 flags 0x200", "display 1 flags 0x1", "display 2 flags 0x1",
                                    "display 1 flags 0x100", "display 2 flags 0x100",
                                    "NSWorkspaceDidWakeNotification"));
}

// Unplugging keeps the Spaces and windows for when the display comes back.
void unplug_and_plug_back(SimDesktop* desktop, const std::function<macos::Pid(std::string)>& launch, bool apart) {
    {
        // The last value gives this display two Spaces, because the window is to go into the
        // second, spaces[1].
        macos::DisplayId second = desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 2});
        const std::vector<macos::SpaceId> spaces = desktop->snapshot().displays.back().spaces;
        macos::Pid editor = launch("Editor");
        macos::WindowId window = focused_of(*desktop, editor);
        desktop->move_window_to_space(window, spaces[1]);
        // x 2000 lies on the second display, which spans 1728 to 3648, so unplugging it leaves
        // this frame off screen.
        desktop->user_set_frame(window, {{2000, 100}, {800, 600}});

        // With apart false the Spaces join the remaining display and the window stays in its own.
        // With apart true they are set aside and the window moves to the remaining display's
        // current Space.
        desktop->remove_display(second, apart);
        WorldSnapshot world = desktop->snapshot();
        ASSERT_EQ(world.displays.size(), 1u);
        ASSERT_EQ(world.unplugged.size(), 1u);
        EXPECT_EQ(world.unplugged[0].spaces, spaces);
        const SimWindow moved = *desktop->window(window);
        if (apart) {
            EXPECT_EQ(moved.space, world.displays[0].current_space) << "onto the display that stays";
        } else {
            EXPECT_EQ(moved.space, spaces[1]) << "in its own Space, now on the display that stays";
            // The main display's one Space plus the two that joined it.
            EXPECT_EQ(world.displays[0].spaces.size(), 3u);
        }
        // The window reached from 2000 to 2800 and has to be pulled back inside the main display,
        // whose right edge is 1728.
        EXPECT_LE(moved.frame.max_x(), 1728);

        ASSERT_TRUE(desktop->reconnect_display(second));
        // A snapshot is a copy and doesn't follow the desktop, so it is taken again after the
        // reconnection.
        world = desktop->snapshot();
        EXPECT_EQ(world.displays.size(), 2u);
        EXPECT_EQ(world.displays.back().spaces, spaces) << "the same Spaces";
        EXPECT_EQ(world.displays.front().spaces.size(), 1u);
        EXPECT_EQ(desktop->window(window)->space, spaces[1]);
        // The frame from before the unplugging returns too, not the one the window was given on
        // the main display.
        EXPECT_EQ(desktop->window(window)->frame, (macos::Rect{{2000, 100}, {800, 600}}));
    }
}

TEST_F(NotificationOrder, UnpluggedSpacesJoinTheDisplayThatStaysUntilTheirDisplayComesBack) {
    // The helper is a free function, so the fixture's launch is handed to it. A failed ASSERT in
    // the helper ends only the helper, which is why nothing that depends on it follows the call.
    unplug_and_plug_back(desktop.get(), [&](std::string name) { return launch(name, 1); }, false);
}

TEST_F(NotificationOrder, UnpluggedSpacesKeptApartComeBackWithTheirDisplay) {
    unplug_and_plug_back(desktop.get(), [&](std::string name) { return launch(name, 1); }, true);
}

TEST_F(NotificationOrder, AsleepNoDisplayIsActiveAndEachDisplayHasItsOwnDock) {
    macos::DisplayId second = desktop->add_display({{{0, 1117}, {1920, 1080}}, 24, 0, 1, 1});
    // The Dock is set for the second display only, so just that one loses width: 1920 - 80 = 1840.
    desktop->set_dock(DockEdge::Right, 80, second);
    auto screens = ports->displays().screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].visible_frame.size.width, 1728) << "the main display has no Dock";
    EXPECT_EQ(screens[1].visible_frame.size.width, 1920 - 80);

    desktop->sleep();
    // Sleep empties the active list without detaching the displays; both are listed again after
    // waking.
    EXPECT_TRUE(ports->displays().active_display_list().displays.empty());
    desktop->wake();
    EXPECT_EQ(ports->displays().active_display_list().displays.size(), 2u);
}

TEST_F(NotificationOrder, FullScreenMakesItsOwnSpaceAndLeavingRemovesIt) {
    macos::Pid editor = launch("Editor", 1);
    macos::WindowId window = focused_of(*desktop, editor);
    recorder.observe_app(editor);
    recorder.listen_to_system();
    take();
    auto& ax = ports->accessibility();
    // The window is reached as a client would reach it, through the application's focused-window
    // attribute. std::get throws if the answer holds some other type.
    auto element = std::get<macos::AxElement>(
        ax.copy_attribute_value(*ax.create_application(editor), "AXFocusedWindow").value);
    ASSERT_EQ(ax.set_attribute_value(element, "AXFullScreen", true), 0);
    // Entering full screen has already moved the window to its new Space, so the id is read from
    // the window.
    macos::SpaceId space = desktop->window(window)->space;
    auto& ws = ports->window_server();
    EXPECT_EQ(ws.space_type(ws.main_connection_id(), space), macos::space_type::full_screen);
    EXPECT_THAT(take(), ElementsAre("1327 space " + std::to_string(space),
                                    "NSWorkspaceActiveSpaceDidChangeNotification",
                                    "AXWindowMoved " + w(window), "AXWindowResized " + w(window)));
    // The frame covers the whole main display, menu bar strip included.
    EXPECT_EQ(desktop->window(window)->frame, (macos::Rect{{0, 0}, {1728, 1117}}));

    // The frame a newly launched window gets, written out instead of read before the switch. If
    // that default changes, this value has to change with it.
    macos::Rect before{{40, 57}, {900, 620}};
    ASSERT_EQ(ax.set_attribute_value(element, "AXFullScreen", false), 0);
    EXPECT_THAT(take(), ElementsAre("1328 space " + std::to_string(space),
                                    "NSWorkspaceActiveSpaceDidChangeNotification",
                                    "AXWindowMoved " + w(window), "AXWindowResized " + w(window)));
    EXPECT_EQ(desktop->window(window)->frame, before);
    // -1 is the answer for a Space that no longer exists.
    EXPECT_EQ(ws.space_type(ws.main_connection_id(), space), -1);
}

TEST_F(NotificationOrder, MissionControlSpeaksThroughTheDockUntilItRestarts) {
    macos::Pid dock = desktop->dock_pid();
    auto& ax = ports->accessibility();
    // This observer has its own callback, which stores the bare name without a label. It appends
    // to the recorder's list, reached through refcon, so Dock lines and system lines keep their
    // common order.
    macos::ObserverRef observer =
        ax.observer_create(dock, [](macos::ObserverRef, const macos::AxElement*,
                                    std::string_view name, void* refcon) {
              static_cast<Recorder*>(refcon)->lines.push_back(std::string(name));
          }).observer;
    ports->run_loop().add_source(*ax.observer_run_loop_source(observer),
                                 macos::RunLoopMode::Default);
    for (const char* name : {"AXExposeShowAllWindows", "AXExposeShowFrontWindows",
                             "AXExposeShowDesktop", "AXExposeExit"})
        ASSERT_EQ(
            ax.observer_add_notification(observer, *ax.create_application(dock), name, &recorder),
            0);
    recorder.listen_to_system();
    desktop->mission_control(MissionControl::AllWindows);
    desktop->mission_control(MissionControl::Hidden);
    EXPECT_THAT(take(), ElementsAre("AXExposeShowAllWindows", "AXExposeExit"));

    // The restarted Dock is a new process with a new pid, while the observer is tied to the old
    // one. A client has to observe the new pid to hear of Mission Control again.
    desktop->restart_dock();
    desktop->mission_control(MissionControl::Desktop);  // the old observer is dead
    // The old process ends ("carbon 6") before the new one starts ("carbon 5"), and the restart
    // notification follows both. Showing the desktop adds no line.
    EXPECT_THAT(take(),
                ElementsAre("carbon 6", "carbon 5", "NSApplicationDockDidRestartNotification"));
    EXPECT_NE(desktop->dock_pid(), dock);
}

TEST_F(NotificationOrder, SystemSwitchesPostTheirNotifications) {
    recorder.listen_to_system();
    desktop->set_theme(true);
    desktop->set_theme(true);  // unchanged: nothing
    desktop->set_menu_bar_hidden(true);
    desktop->set_dock(DockEdge::Left, 70);
    // Nothing was asleep, so the wake notification comes without display lines.
    desktop->wake();
    EXPECT_THAT(take(),
                ElementsAre("AppleInterfaceThemeChangedNotification",
                            "AppleInterfaceMenuBarHidingChangedNotification",
                            "com.apple.dock.prefchanged", "NSWorkspaceDidWakeNotification"));
    EXPECT_EQ(ports->workspace().user_default_string("AppleInterfaceStyle"), "Dark");
    macos::ScreenInfo screen = ports->displays().screens().front();
    // Menu bar hidden, Dock on the left: the visible frame loses only the Dock.
    EXPECT_EQ(screen.visible_frame, (macos::Rect{{70, 0}, {1728 - 70, 1117}}));
}

TEST_F(NotificationOrder, SpacesComeAndGo) {
    recorder.listen_to_system();
    macos::SpaceId created = desktop->create_space(1);
    desktop->switch_space(1, created);
    // The Space being destroyed is the current one, so the desktop must first switch away. That
    // explains the second active-Space line, which comes before 1328.
    desktop->destroy_space(created);
    EXPECT_THAT(take(), ElementsAre("1327 space " + std::to_string(created),
                                    "NSWorkspaceActiveSpaceDidChangeNotification",
                                    "NSWorkspaceActiveSpaceDidChangeNotification",
                                    "1328 space " + std::to_string(created)));
}

TEST_F(NotificationOrder, NothingIsDeliveredOutsideTheWait) {
    macos::Pid editor = launch("Editor", 1);
    recorder.observe_app(editor);
    desktop->open_window(editor, {});
    // The window is already open here, but its callbacks wait for the run loop.
    EXPECT_THAT(recorder.lines, IsEmpty());
    pump();
    // The creation and the focus change, as for any new window of the front app.
    EXPECT_EQ(recorder.lines.size(), 2u);
}

}  // namespace
}  // namespace korvix::sim::testing
