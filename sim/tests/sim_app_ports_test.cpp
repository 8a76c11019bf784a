// The menu-bar application's side of the simulated desktop: hot keys reached
// by key presses, the tools with their effects and failures, applications
// launched and asked to quit, screens, titles and trust, the status item and
// the preference domains, in process and over the daemon's socket.

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/json/value.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/input_script.h"
#include "sim/tests/sim_fixture.h"
#include "sim/wire/sim_server.h"
#include "sim/wire/wire_client.h"
#include "base/testing/patience.h"

namespace korvix::sim::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace ports = korvix_app::ports;
namespace json = korvix::json;

// What the application heard, one line per callback.
struct Heard {
    std::vector<std::string> lines;

    // Only the number in the id is recorded, not its signature: an id ending in 7 gives "hot key
    // 7".
    static ports::OsStatus onHotKey(const ports::HotKeyID& id, void* self) {
        static_cast<Heard*>(self)->lines.push_back("hot key " + std::to_string(id.id));
        return ports::os_status::noError;
    }
    // The bundle identifier is appended only when the notification carries one; otherwise the line
    // is the bare name.
    static void onNote(void* self, const ports::Notification& note) {
        std::string line = note.name;
        if (note.applicationBundleIdentifier) line += " " + *note.applicationBundleIdentifier;
        static_cast<Heard*>(self)->lines.push_back(line);
    }
    static void onClick(void* self) { static_cast<Heard*>(self)->lines.push_back("clicked"); }
};

// Must name the same key as "space" in the chords pressed below, or the registration and the press
// would not meet.
constexpr std::uint32_t spaceKey = 49;
constexpr std::uint32_t controlOption = ports::hot_key_modifier::control | ports::hot_key_modifier::option;

// Takes the desktop as a parameter so that the test over the socket, which has no fixture, can use
// it too. The chord must parse, since the result is dereferenced unchecked.
void press(SimDesktop& desktop, std::string_view chord) {
    for (const auto& event : key_press(*parse_chord(chord))) desktop.inject(event);
}

class AppPorts : public SimTest {
protected:
    AppPorts() : app(connect_app_in_process(desktop)) {}
    // Runs the queued callbacks first, then hands over the lines and leaves the list empty, so
    // each call reports only what came since the last one.
    std::vector<std::string> heardNow() {
        app->runLoop().runPending();
        return std::exchange(heard.lines, {});
    }
    std::unique_ptr<InProcessAppPorts> app;
    Heard heard;
};

TEST_F(AppPorts, AHotKeyTakesItsChordFromTheFrontApplicationUntilItIsUnregistered) {
    auto& keys = app->hotKeys();
    ASSERT_EQ(keys.installHotKeyHandler(&Heard::onHotKey, &heard), ports::os_status::noError);
    auto registered = keys.registerEventHotKey(spaceKey, controlOption, {0x4B565848, 7}, 0);
    ASSERT_EQ(registered.status, ports::os_status::noError);
    // Gives the desktop a front application, so that a chord which is no hot key has a receiver.
    launch("Editor", 1);

    press(*desktop, "ctrl+alt+space");
    press(*desktop, "ctrl+space");  // other modifiers: not the hot key
    EXPECT_THAT(heardNow(), ElementsAre("hot key 7"));
    auto log = desktop->input_log();
    // Each press injects two events: entries 0 and 1 belong to the hot key, 2 and 3 to the plain
    // ctrl+space. A delivered_to of 0 means that no application received the event.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].delivered_to, 0);  // the front application never saw it
    EXPECT_NE(log[2].delivered_to, 0);

    // The chord is held: no second registration gets it, in any application.
    auto other = connect_app_in_process(desktop, "Other");
    EXPECT_EQ(other->hotKeys().registerEventHotKey(spaceKey, controlOption, {1, 1}, 0).status,
              ports::os_status::eventHotKeyExistsError);
    // Another client cannot take it back; its owner can.
    EXPECT_EQ(other->hotKeys().unregisterEventHotKey(registered.ref), ports::os_status::eventHotKeyInvalidError);
    // Released by its owner, the chord is an ordinary key press again: nothing is heard and the
    // last log entry has a receiver.
    EXPECT_EQ(keys.unregisterEventHotKey(registered.ref), ports::os_status::noError);
    press(*desktop, "ctrl+alt+space");
    EXPECT_THAT(heardNow(), IsEmpty());
    EXPECT_NE(desktop->input_log().back().delivered_to, 0);
}

TEST_F(AppPorts, AnEngineTapThatConsumesTheChordComesFirst) {
    // The same calls lead to a heard hot key in the test above, so the silence at the end is the
    // tap's doing.
    app->hotKeys().installHotKeyHandler(&Heard::onHotKey, &heard);
    app->hotKeys().registerEventHotKey(spaceKey, controlOption, {1, 3}, 0);
    struct Consume {
        // Returning null from an active tap swallows the event.
        static const macos::CgEvent* tap(std::uint32_t, const macos::CgEvent&, void*) { return nullptr; }
    };
    // The mask has every bit set, so no kind of event passes by the tap.
    auto tap = ports->input_tap().tap_create(macos::TapLocation::Session, macos::TapPlacement::HeadInsert,
                                             macos::TapOptions::Default, ~0ull, &Consume::tap, nullptr);
    ASSERT_TRUE(tap);
    auto source = ports->input_tap().create_run_loop_source(*tap);
    // A tap's callback is served by a run loop, so its source has to be added before the press.
    ports->run_loop().add_source(*source, macos::RunLoopMode::Common);
    press(*desktop, "ctrl+alt+space");
    pump();
    EXPECT_THAT(heardNow(), IsEmpty());
}

TEST_F(AppPorts, ToolsChangeTheSystemAndFailAsTold) {
    auto& tools = app->tools();
    // Gives each run in this test the same time limit, the one that the hanging tool reaches
    // further down.
    auto run = [&](std::string path, std::vector<std::string> args) { return tools.runTool(path, args, 10'000); };

    // The type flag decides what is stored: "-bool true" becomes a JSON boolean and "-int 48" a
    // number, not the strings given on the command line.
    EXPECT_EQ(run("/usr/bin/defaults", {"write", "com.apple.WindowManager", "GloballyEnabled", "-bool", "true"})
                  .exitStatus,
              0);
    EXPECT_EQ(desktop->preference("com.apple.WindowManager", "GloballyEnabled"), json::Value(true));
    EXPECT_EQ(run("/usr/bin/defaults", {"write", "com.apple.dock", "tilesize", "-int", "48"}).exitStatus, 0);
    EXPECT_EQ(desktop->preference("com.apple.dock", "tilesize"), json::Value(48));
    EXPECT_EQ(run("/usr/bin/defaults", {"delete", "com.apple.WindowManager", "GloballyEnabled"}).exitStatus, 0);
    EXPECT_EQ(desktop->preference("com.apple.WindowManager", "GloballyEnabled"), std::nullopt);
    // Deleting what is not there fails, as the real tool does.
    EXPECT_EQ(run("/usr/bin/defaults", {"delete", "com.apple.WindowManager", "GloballyEnabled"}).exitStatus, 1);

    // The Dock restarts with its preferences: a new process, shown on the left.
    macos::Pid dock = desktop->dock_pid();
    // The preferences are set before killall because the Dock picks them up when it restarts.
    desktop->set_preference("com.apple.dock", "orientation", json::Value("left"));
    desktop->set_preference("com.apple.dock", "autohide", json::Value(false));
    EXPECT_EQ(run("/usr/bin/killall", {"Dock"}).exitStatus, 0);
    // The pid has to be read again after a restart; the old one no longer names the Dock.
    EXPECT_NE(desktop->dock_pid(), dock);
    EXPECT_EQ(desktop->snapshot().dock_edge, DockEdge::Left);

    EXPECT_TRUE(app->accessibility().isProcessTrusted());
    // The bundle identifier is the application's own, so the reset takes its trust away at once.
    EXPECT_EQ(run("/usr/bin/tccutil", {"reset", "Accessibility", "com.korvix.mac"}).exitStatus, 0);
    EXPECT_FALSE(app->accessibility().isProcessTrusted());

    // Injected behaviours: a failing status without the effect, no start, a hang.
    desktop->set_tool_behaviour("defaults", ToolBehaviour{3, std::nullopt, false});
    EXPECT_EQ(run("/usr/bin/defaults", {"write", "com.apple.spaces", "spans-displays", "-bool", "true"}).exitStatus,
              3);
    EXPECT_EQ(desktop->preference("com.apple.spaces", "spans-displays"), std::nullopt);
    desktop->set_tool_behaviour("killall", ToolBehaviour{std::nullopt, "Permission denied", false});
    auto refused = run("/usr/bin/killall", {"Dock"});
    // A tool that never started has no exit status, only the reason in launchFailure.
    EXPECT_EQ(refused.exitStatus, std::nullopt);
    EXPECT_EQ(refused.launchFailure, "Permission denied");
    desktop->set_tool_behaviour("tccutil", ToolBehaviour{std::nullopt, std::nullopt, true});
    auto hung = run("/usr/bin/tccutil", {"reset", "Accessibility", "com.korvix.mac"});
    // A stopped run still carries an exit status, so a caller has to look at stoppedAtTimeout to
    // tell it from a tool that ended by itself.
    EXPECT_TRUE(hung.stoppedAtTimeout);
    EXPECT_EQ(hung.exitStatus, 15);
    EXPECT_FALSE(run("/usr/bin/true", {}).exitStatus.has_value());  // not a tool of this system
    // Every request counts, whatever became of it: four runs of defaults, one killall and one
    // tccutil, then the failing, refused and hanging ones, and the unknown /usr/bin/true.
    EXPECT_EQ(desktop->app_world().tool_runs.size(), 10u);
}

TEST_F(AppPorts, ApplicationsLaunchWithoutActivatingAndAnswerARequestToQuit) {
    // Installing only makes the application known; it is not running until it is opened. Its path
    // under /Applications follows from its name.
    desktop->install_app({"com.example.Notes", "Notes", ""});
    app->notifications().addObserver(ports::NotificationCenter::workspace,
                                     ports::notification_name::didLaunchApplication, &Heard::onNote, &heard);
    app->notifications().addObserver(ports::NotificationCenter::workspace,
                                     ports::notification_name::didTerminateApplication, &Heard::onNote, &heard);
    auto& workspace = app->workspace();
    ASSERT_EQ(workspace.urlForApplication("com.example.Notes"), "/Applications/Notes.app");
    EXPECT_EQ(workspace.urlForApplication("com.example.Missing"), std::nullopt);
    // Launched after the observers were added, so its notification is the first line expected at
    // the end.
    macos::Pid front = launch("Editor", 1);

    // With false the application starts behind the others, so Editor's pid is still the front one.
    auto opened = workspace.openApplication("/Applications/Notes.app", false);
    ASSERT_TRUE(opened.pid);
    EXPECT_EQ(desktop->snapshot().front_pid, front);
    EXPECT_EQ(workspace.runningApplicationsWithBundleIdentifier("com.example.Notes").size(), 1u);
    EXPECT_EQ(workspace.openApplication("/Applications/Notes.app", false).pid, opened.pid);  // found, not again
    // A path where nothing is installed gives an error, and no launch notification follows.
    EXPECT_TRUE(workspace.openApplication("/Applications/Gone.app", false).error);

    // Declined: it stays. Delayed: it goes once the delay passed. Accepted: at once.
    desktop->set_quit_behaviour(*opened.pid, {QuitAnswer::decline, 0});
    // True says only that the request reached a running application. Whether it quits must be
    // asked separately, as the next line does.
    EXPECT_TRUE(workspace.terminate(*opened.pid));
    EXPECT_TRUE(workspace.runningApplication(*opened.pid));
    // The delay runs on the desktop's own clock: after 1 second Notes is still there, after 1 + 2
    // = 3 seconds the delay of 2 has passed and it is gone. No real time is spent.
    desktop->set_quit_behaviour(*opened.pid, {QuitAnswer::delay, 2});
    EXPECT_TRUE(workspace.terminate(*opened.pid));
    desktop->advance_time(std::chrono::seconds(1));
    EXPECT_TRUE(workspace.runningApplication(*opened.pid));
    desktop->advance_time(std::chrono::seconds(2));
    EXPECT_FALSE(workspace.runningApplication(*opened.pid));
    // Editor was given no quit behaviour and goes at once. A second request finds nothing running
    // and returns false.
    EXPECT_TRUE(workspace.terminate(front));
    EXPECT_FALSE(workspace.runningApplication(front));
    EXPECT_FALSE(workspace.terminate(front));
    // One launch line for Notes shows that opening it twice started it once, and one termination
    // line that neither the declined request nor the wait was reported as an end.
    EXPECT_THAT(heardNow(), ElementsAre("NSWorkspaceDidLaunchApplicationNotification com.example.Editor",
                                        "NSWorkspaceDidLaunchApplicationNotification com.example.Notes",
                                        "NSWorkspaceDidTerminateApplicationNotification com.example.Notes",
                                        "NSWorkspaceDidTerminateApplicationNotification com.example.Editor"));
}

TEST_F(AppPorts, ScreensAreInApplicationCoordinatesMainFirstAndTheirChangeIsTold) {
    app->notifications().addObserver(ports::NotificationCenter::application,
                                      ports::notification_name::screenParametersChanged, &Heard::onNote, &heard);
    // The desktop places displays from the top left, so this one sits to the right of the main
    // screen with their top edges level.
    desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 1});
    auto screens = app->screens().screens();
    ASSERT_EQ(screens.size(), 2u);
    // The main display is 1728 × 1117 with a 37-point menu bar; origin bottom left.
    EXPECT_EQ(screens[0].frame, (korvix_app::geometry::Rect{0, 0, 1728, 1117}));
    // The menu bar takes 37 points off the top: 1117 - 37 = 1080. With the origin at the bottom, y
    // stays 0.
    EXPECT_EQ(screens[0].visibleFrame, (korvix_app::geometry::Rect{0, 0, 1728, 1080}));
    // The vertical position is flipped against the main screen's height: 1117 - (0 + 1080) = 37.
    // The shorter screen therefore starts 37 points above the main one's bottom edge.
    EXPECT_EQ(screens[1].frame, (korvix_app::geometry::Rect{1728, 37, 1920, 1080}));
    // The laptop's own screen is built in; a display plugged in is not.
    EXPECT_TRUE(screens[0].builtIn);
    EXPECT_EQ(screens[0].localizedName, "Built-in Retina Display");
    EXPECT_FALSE(screens[1].builtIn);
    EXPECT_NE(screens[1].localizedName, "Built-in Retina Display");
    EXPECT_EQ(app->screens().onlineDisplayList().displays.size(), 2u);
    // The notification was queued when the display was added and is delivered only now. Just its
    // arrival is checked, not how often it came.
    EXPECT_FALSE(heardNow().empty());
    // Makes the next call fail with code 1000; the caller gets that code and an empty list instead
    // of the two displays.
    desktop->fail("CGGetOnlineDisplayList", 1000, 1);
    EXPECT_EQ(app->screens().onlineDisplayList(), (ports::OnlineDisplays{1000, {}}));
}

TEST_F(AppPorts, WindowTitlesAreReadThroughAccessibilityWhileTrusted) {
    macos::Pid pid = launch("Editor", 2);
    auto& ax = app->accessibility();
    ASSERT_TRUE(ax.windowNumberLookupAvailable());
    auto windows = ax.copyAttributeValue(ax.createApplication(pid), ports::ax_attribute::windows);
    ASSERT_EQ(windows.error, ports::ax_error::success);
    // std::get throws when the value holds another type, hence the check for success before it.
    auto elements = std::get<std::vector<ports::AxElement>>(windows.value);
    ASSERT_EQ(elements.size(), 2u);
    std::vector<std::string> titles;
    for (const auto& element : elements) {
        auto number = ax.windowNumber(element);
        ASSERT_EQ(number.error, ports::ax_error::success);
        // The number must lead back to a window of the desktop, which ties the accessibility
        // element to the real window.
        EXPECT_TRUE(desktop->window(number.windowID));
        titles.push_back(std::get<std::string>(ax.copyAttributeValue(element, ports::ax_attribute::title).value));
    }
    // The window opened last is in front, so the second title comes first.
    EXPECT_THAT(titles, ElementsAre("Editor 2", "Editor 1"));  // front to back

    desktop->set_trust(false);
    // Trust is checked when the attribute is read, so the same calls that worked above now report
    // the disabled API.
    EXPECT_EQ(ax.copyAttributeValue(ax.createApplication(pid), ports::ax_attribute::windows).error,
              ports::ax_error::apiDisabled);
    // Asking with true shows the prompt. The first is not granted and the second is, and both
    // count, which makes two prompts.
    EXPECT_FALSE(ax.isProcessTrustedWithOptions(true));
    desktop->set_trust_granted_on_prompt(true);
    EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
    EXPECT_EQ(desktop->trust_prompts(), 2);
}

TEST_F(AppPorts, TheStatusItemSitsAtTheRightOfTheMenuBarAndHearsClicks) {
    auto& items = app->statusItem();
    auto item = items.statusItemCreate(ports::variableStatusItemLength);
    // Creating the item does not show it; it has a frame only once it has an image.
    EXPECT_FALSE(items.buttonFrame(item));  // no image, not shown
    // The mask holds one alpha byte for each pixel, 36 × 36 = 1296 of them, for an image 18 points
    // wide and high.
    items.setImage(item, {18, 18, 36, 36, true, std::vector<std::uint8_t>(36 * 36, 255)});
    items.setAlphaValue(item, 0.4);
    items.setAccessibilityLabel(item, "Korvix, Korvix is on");
    auto frame = items.buttonFrame(item);
    ASSERT_TRUE(frame);
    // The item's right edge lies 14 points inside the screen's: 1728 - 14 = 1714.
    EXPECT_EQ(frame->maxX(), 1728 - 14);
    // The menu bar covers the heights from 1080 to 1117, so the item's lower edge must lie above
    // 1080.
    EXPECT_GT(frame->minY(), 1080);  // inside the menu bar, at the top of the main screen

    // Without an action a click is refused and nothing is queued.
    EXPECT_FALSE(desktop->click_app_status_item());  // no action yet
    items.setAction(item, &Heard::onClick, &heard);
    EXPECT_TRUE(desktop->click_app_status_item());
    EXPECT_THAT(heardNow(), ElementsAre("clicked"));
    // A click still queued when the item goes is dropped with it.
    EXPECT_TRUE(desktop->click_app_status_item());
    // The click above was accepted but not yet delivered. The item is removed before the queue
    // runs, so the handler must stay silent.
    items.statusItemRemove(item);
    EXPECT_THAT(heardNow(), IsEmpty());
    auto world = desktop->app_world();
    EXPECT_TRUE(world.status_items.empty());
}

TEST_F(AppPorts, PreferenceDomainsSynchroniseOrFailAndTheApplicationsDefaultsLiveInItsOwn) {
    desktop->set_preference("com.apple.spaces", "spans-displays", json::Value(false));
    auto& domains = app->preferenceDomains();
    EXPECT_TRUE(domains.synchronize("com.apple.spaces"));
    // The value is found only under the domain it was set in; the same key in the Dock's domain is
    // absent.
    EXPECT_EQ(domains.copyValue("spans-displays", "com.apple.spaces"), json::Value(false));
    EXPECT_EQ(domains.copyValue("spans-displays", "com.apple.dock"), std::nullopt);
    // The failure is bound to the domain named after the colon, so synchronising the Dock's domain
    // still succeeds.
    desktop->fail("CFPreferencesAppSynchronize:com.apple.spaces", 1, 1);
    EXPECT_FALSE(domains.synchronize("com.apple.spaces"));
    EXPECT_TRUE(domains.synchronize("com.apple.dock"));

    app->userDefaults().setString("korvix.language", "de");
    EXPECT_EQ(app->userDefaults().string("korvix.language"), "de");
    // The application's defaults and the desktop's preferences are one store: what is set through
    // the port can be read under the application's bundle identifier.
    EXPECT_EQ(desktop->preference("com.korvix.mac", "korvix.language"), json::Value("de"));
    app->userDefaults().remove("korvix.language");
    EXPECT_EQ(app->userDefaults().string("korvix.language"), std::nullopt);
}

TEST_F(AppPorts, TheProcessListingFillsOnlyTheRoomGiven) {
    launch("yabai");
    auto& system = app->setupSystem();
    // A null buffer with no room asks only for the number of processes. With a buffer, the result
    // is the number of entries written, so a buffer of one yields 1 although two processes run.
    int count = system.listAllPids(nullptr, 0);
    ASSERT_EQ(count, 2);  // the Dock and yabai
    std::int32_t one[1] = {};
    EXPECT_EQ(system.listAllPids(one, 1), 1);
    std::int32_t all[4] = {};
    // Stops the test on another count, because all[1] is used as yabai's pid below.
    ASSERT_EQ(system.listAllPids(all, 4), 2);
    // Room for three characters and the terminating zero: "yabai" is cut to "yab" and the result
    // is 3, the length without the zero.
    char name[4] = {};
    EXPECT_EQ(system.processName(all[1], name, sizeof name), 3);
    EXPECT_STREQ(name, "yab");
    // No process has this pid, and the answer is a length of 0.
    EXPECT_EQ(system.processName(9999, name, sizeof name), 0);
    EXPECT_EQ(system.operatingSystemMajorVersion(), 15);
}

TEST_F(AppPorts, LoginItemAndApplicationState) {
    auto& login = app->loginItem();
    // The second argument makes registration end in a wait for approval: registerItem reports no
    // error, yet the status is requiresApproval.
    desktop->set_login_item(ports::LoginItemStatus::notRegistered, true);
    EXPECT_EQ(login.registerItem(), std::nullopt);
    EXPECT_EQ(login.status(), ports::LoginItemStatus::requiresApproval);
    // The text makes the next change fail. It comes back as the error, and the status stays as it
    // was.
    desktop->set_login_item(ports::LoginItemStatus::enabled, false, "Operation not permitted");
    EXPECT_EQ(login.unregisterItem(), "Operation not permitted");
    EXPECT_EQ(login.status(), ports::LoginItemStatus::enabled);

    auto& application = app->application();
    EXPECT_TRUE(application.setActivationPolicy(ports::ActivationPolicy::accessory));
    EXPECT_EQ(application.activationPolicy(), ports::ActivationPolicy::accessory);
    application.activate();
    EXPECT_TRUE(application.isActive());
    // Nothing tells the application to step back; a launch that comes to the front is enough to
    // end its active state.
    launch("Editor", 1);  // another application comes to the front
    EXPECT_FALSE(application.isActive());
    EXPECT_TRUE(app->workspace().openURL("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
    EXPECT_THAT(desktop->app_world().opened_urls,
                ElementsAre("x-apple.systempreferences:com.apple.LoginItems-Settings.extension"));
}

// The same ports over the daemon's socket: callbacks arrive through the
// queue's wake-up, const calls and buffers work on the client's side.
TEST(AppPortsOverTheWire, AnswerAsInProcessAndCallBackThroughTheWakeUp) {
    ServedDesktop served;
    ASSERT_TRUE(served.serving);
    auto& desktop = served.desktop;
    auto app = served.connect_app();
    ASSERT_TRUE(app);
    // Atomic, so that it may be raised on another thread than the one that polls it below.
    std::atomic<int> wakeUps{0};
    app->runLoop().setWakeUp([&] { ++wakeUps; });

    Heard heard;
    ASSERT_EQ(app->hotKeys().installHotKeyHandler(&Heard::onHotKey, &heard), ports::os_status::noError);
    ASSERT_EQ(app->hotKeys().registerEventHotKey(spaceKey, controlOption, {1, 9}, 0).status, 0);
    app->notifications().addObserver(ports::NotificationCenter::workspace,
                                     ports::notification_name::didLaunchApplication, &Heard::onNote, &heard);
    press(*desktop, "ctrl+alt+space");
    // Filled in by hand because this test does not use the fixture and its launch().
    AppSpec notes;
    notes.bundle_id = "com.example.Notes";
    notes.name = "Notes";
    desktop->launch_app(notes);
    // A deadline turns a lost callback into a failed expectation instead of a test that never
    // ends.
    auto give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    while (heard.lines.size() < 2 && std::chrono::steady_clock::now() < give_up) {
        // The queue is run only after a wake-up was counted. If the wake-up were never called, no
        // line would arrive and the expectation below would fail.
        if (wakeUps > 0) app->runLoop().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_THAT(heard.lines, ElementsAre("hot key 9", "NSWorkspaceDidLaunchApplicationNotification com.example.Notes"));

    desktop->set_preference("com.apple.dock", "autohide", json::Value(true));
    EXPECT_EQ(app->preferenceDomains().copyValue("autohide", "com.apple.dock"), json::Value(true));
    app->userDefaults().setString("korvix.panel-tip-seen", "1");
    EXPECT_EQ(app->userDefaults().string("korvix.panel-tip-seen"), "1");
    std::int32_t pids[8] = {};
    // The Dock and Notes. The buffer belongs to the client, so the pids have to be copied into it
    // from the daemon's answer.
    EXPECT_EQ(app->setupSystem().listAllPids(pids, 8), 2);
    EXPECT_EQ(app->screens().screens().size(), 1u);
    EXPECT_TRUE(app->screens().screens().front().builtIn);
    // A fractional value shows that "-float" keeps its fraction on the way through the socket and
    // into the store.
    auto tool = app->tools().runTool("/usr/bin/defaults", {"write", "com.apple.dock", "tilesize", "-float", "40.5"},
                                     10'000);
    EXPECT_EQ(tool.exitStatus, 0);
    EXPECT_EQ(desktop->preference("com.apple.dock", "tilesize"), json::Value(40.5));
    auto item = app->statusItem().statusItemCreate(-1);
    // A 2 × 2 image with unequal alpha bytes, so that a wrong order or a lost byte would show in
    // the comparison below.
    app->statusItem().setImage(item, {18, 18, 2, 2, true, {0, 255, 255, 0}});
    app->statusItem().setAction(item, &Heard::onClick, &heard);
    EXPECT_EQ(desktop->app_world().status_items.at(item.id).image->alpha, (std::vector<std::uint8_t>{0, 255, 255, 0}));
    EXPECT_TRUE(desktop->click_app_status_item(item.id));
    // The first deadline may be nearly used up, so the second wait gets a full one.
    give_up = std::chrono::steady_clock::now() + korvix::testing::give_up_after();
    // Two lines were heard before, so the click is the third. This loop runs the queue without
    // looking at the wake-up count, which the first loop has already tested.
    while (heard.lines.size() < 3 && std::chrono::steady_clock::now() < give_up) {
        app->runLoop().runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(heard.lines.back(), "clicked");
}

}  // namespace
}  // namespace korvix::sim::testing
