// The update framework as the desktop stands in for it: a check shows the
// framework's window with what the feed answered, its updater cannot check
// while the window shows, and a button (clicked, or Return and Escape) ends
// it; the observer hears the first value and every change, and nothing once
// it is replaced; over the daemon's socket the same.

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

#include "sim/app/in_process_app_ports.h"
#include "sim/input_script.h"
#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace ports = korvix_app::ports;

// The values of "can check for updates" the observer heard, in order.
struct CanCheckHeard {
    std::vector<bool> values;
    // The observer is a bare function with a context pointer, so the object passed as self must
    // stay alive for as long as it is registered.
    static void on(bool canCheck, void* self) { static_cast<CanCheckHeard*>(self)->values.push_back(canCheck); }
};

// The versions given here come back in the tests: "0.1.0" and "7" make up the "0.1.0 (7)" in the
// window's text, and "0.1.0" is the version recorded with a choice when the feed offers nothing
// newer.
ports::UpdaterHost korvix() {
    return {"Korvix", "0.1.0", "7", "https://korvix.app/updates/appcast.xml", "AAAA"};
}

// The pointer returned points into the world passed in, so that world must outlive it. Null means
// that no updater window is present.
const AppWindow* updaterWindow(const AppWorld& world) {
    for (const auto& [key, window] : world.windows)
        if (window.record.identifier == "updater") return &window;
    return nullptr;
}

// Labels keep the order of the window's elements, so a comparison checks the order of the buttons
// as well as their names.
std::vector<std::string> labels(const AppWindow& window, std::string_view role) {
    std::vector<std::string> found;
    for (const auto& e : window.record.elements)
        if (e.role == role) found.push_back(e.label);
    return found;
}

// Each test acts on both ends: it calls the framework through the application's ports, and clicks,
// types and reads the resulting state through the desktop.
class Updater : public SimTest {
protected:
    Updater() : app(connect_app_in_process(desktop)) {}
    // Values wait in the application's run loop until it runs, so it is pumped first. The exchange
    // then empties the list, and each call returns only what came since the last one.
    std::vector<bool> heardNow() {
        app->runLoop().runPending();
        return std::exchange(heard.values, {});
    }
    // Reads the desktop's own state without running the loop, so it shows a change before the
    // observer hears it.
    bool canCheck(ports::UpdaterControllerRef controller) {
        return desktop->app_world().updaters.at(controller.id).can_check;
    }
    void press(std::string_view chord) {
        const auto parsed = parse_chord(chord);
        ASSERT_TRUE(parsed);
        for (const auto& event : key_press(*parsed)) desktop->inject(event);
    }

    std::unique_ptr<InProcessAppPorts> app;
    CanCheckHeard heard;
};

TEST_F(Updater, ACheckShowsWhatTheFeedAnswersUntilAButtonEndsIt) {
    struct Case {
        const char* name;
        UpdateFeed feed;
        std::string heading;
        std::string detail;
        std::vector<std::string> buttons;
        // Run only after the window has been examined, since it is what ends the window. The cases
        // between them cover a click, Return and Escape.
        std::function<void()> answer;
        std::string chosen;
        std::string version;
    };
    const Case cases[] = {
        {"up to date", {}, "Korvix is up to date", "Korvix 0.1.0 (7) is the newest version available.", {"OK"},
         [this] { ASSERT_TRUE(desktop->click_app_element("updater.ok")); }, "OK", "0.1.0"},
        {"a newer version", {"0.2.0", std::nullopt}, "A new version of Korvix is available",
         "Korvix 0.2.0 is available; you have 0.1.0 (7). Would you like to install it now?",
         {"Remind Me Later", "Install Update"}, [this] { press("return"); }, "Install Update", "0.2.0"},
        {"a failure", {std::nullopt, "The update feed cannot be reached."}, "Korvix could not check for updates",
         "The update feed cannot be reached.", {"OK"}, [this] { press("escape"); }, "OK", "0.1.0"},
    };
    auto& framework = app->updater();
    // The cases share one application and desktop, so the lists of windows gone and of choices
    // grow from case to case; that is why the checks below look at their last entries.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop->set_update_feed(c.feed);
        const auto controller = framework.createStandardUpdaterController(korvix());
        framework.observeCanCheckForUpdates(controller, &CanCheckHeard::on, &heard);
        EXPECT_THAT(heardNow(), ElementsAre(true)) << "the first value comes without a change";

        framework.checkForUpdates(controller);
        EXPECT_FALSE(canCheck(controller));
        EXPECT_THAT(heardNow(), ElementsAre(false));
        // Held in a local because the window pointer below points into it.
        const AppWorld world = desktop->app_world();
        const AppWindow* shown = updaterWindow(world);
        ASSERT_NE(shown, nullptr);
        const auto& record = shown->record;
        EXPECT_TRUE(record.visible && record.key && record.titled);
        EXPECT_EQ(record.title, "Software Update");
        EXPECT_EQ(shown->owner, app->clientId());
        EXPECT_EQ(world.active_client, app->clientId()) << "the framework brings its application forward";
        EXPECT_THAT(labels(*shown, "heading"), ElementsAre(c.heading));
        EXPECT_THAT(labels(*shown, "staticText"), ElementsAre(c.detail));
        EXPECT_EQ(labels(*shown, "button"), c.buttons);
        // On the main display below the menu bar, each element inside the window.
        const SimDisplay display = desktop->snapshot().displays.front();
        const macos::Rect& screen = display.bounds;
        EXPECT_GE(record.frame.y, screen.origin.y + display.menu_bar_height);
        EXPECT_LE(record.frame.x + record.frame.width, screen.origin.x + screen.size.width);
        for (const auto& e : record.elements) {
            EXPECT_GE(e.frame.x, record.frame.x) << e.identifier;
            EXPECT_LE(e.frame.x + e.frame.width, record.frame.x + record.frame.width) << e.identifier;
            EXPECT_LE(e.frame.y + e.frame.height, record.frame.y + record.frame.height) << e.identifier;
        }

        c.answer();
        // A fresh copy is needed: the earlier one still holds the window as it was before the
        // answer.
        const AppWorld after = desktop->app_world();
        EXPECT_EQ(updaterWindow(after), nullptr);
        ASSERT_FALSE(after.windows_gone.empty());
        EXPECT_EQ(after.windows_gone.back().record.identifier, "updater");
        EXPECT_TRUE(canCheck(controller));
        EXPECT_THAT(heardNow(), ElementsAre(true));
        ASSERT_FALSE(after.update_choices.empty());
        EXPECT_EQ(after.update_choices.back().choice, c.chosen);
        // The version offered goes with the choice, "0.2.0" for the newer one; with none offered
        // it is the application's own "0.1.0".
        EXPECT_EQ(after.update_choices.back().version, c.version);
        EXPECT_EQ(after.updaters.at(controller.id).checks, 1);
        // All cases share one list of heard values, so this controller stops reporting before the
        // next case expects exactly one first value.
        framework.observeCanCheckForUpdates(controller, nullptr, nullptr);
    }
}

TEST_F(Updater, ACheckWhileItsWindowShowsBringsItForwardAndAReplacedObserverHearsNoMore) {
    auto& framework = app->updater();
    const auto controller = framework.createStandardUpdaterController(korvix());
    framework.observeCanCheckForUpdates(controller, &CanCheckHeard::on, &heard);
    framework.checkForUpdates(controller);
    // The loop did not run between observing and checking, yet both values arrive, in order: the
    // later one does not replace the earlier.
    EXPECT_THAT(heardNow(), ElementsAre(true, false));

    // The user clicks elsewhere; asked again, the framework shows its one window in front.
    desktop->press({5, 700});
    desktop->release({5, 700});
    EXPECT_FALSE(updaterWindow(desktop->app_world())->record.key);
    framework.checkForUpdates(controller);
    AppWorld world = desktop->app_world();
    // The repeated request counts as a check although it opens no second window.
    EXPECT_EQ(world.updaters.at(controller.id).checks, 2);
    EXPECT_TRUE(updaterWindow(world)->record.key);
    EXPECT_EQ(std::count_if(world.windows.begin(), world.windows.end(),
                            [](const auto& w) { return w.second.updater != 0; }),
              1);
    // Checking was already impossible, so bringing the window forward changes no value.
    EXPECT_THAT(heardNow(), IsEmpty());

    // Values still on their way when the observation ends go no further.
    ASSERT_TRUE(desktop->click_app_element("OK"));
    // The click has just made checking possible again, but the loop has not run since, so that
    // value is still waiting when the observer is removed. Calling heardNow() in between would
    // deliver it and defeat the test.
    framework.observeCanCheckForUpdates(controller, nullptr, nullptr);
    EXPECT_THAT(heardNow(), IsEmpty());
    // The value did change, so the silence above comes from the ended observation.
    EXPECT_TRUE(canCheck(controller));

    // An application that goes takes its updaters and their windows with it.
    framework.checkForUpdates(controller);
    // The check just made leaves a window open, so there is one to disappear with the application.
    app.reset();
    world = desktop->app_world();
    EXPECT_THAT(world.updaters, IsEmpty());
    EXPECT_EQ(updaterWindow(world), nullptr);
}

TEST(UpdaterOverTheWire, ValuesComeBackThroughTheWakeUpAndTheWindowIsTheDesktops) {
    ServedDesktop served;
    ASSERT_TRUE(served.serving);
    auto& desktop = served.desktop;
    auto app = served.connect_app();
    ASSERT_TRUE(app);
    CanCheckHeard heard;
    const auto controller = app->updater().createStandardUpdaterController(korvix());
    app->updater().observeCanCheckForUpdates(controller, &CanCheckHeard::on, &heard);
    app->updater().checkForUpdates(controller);
    // Equality over the whole record shows that each field of the host survived the trip through
    // the socket.
    ASSERT_EQ(desktop->app_world().updaters.at(controller.id).host, korvix());
    ASSERT_TRUE(desktop->click_app_element("OK"));
    // Over the socket the values arrive in their own time, so the loop runs until three are in
    // instead of once: the first value, the check's and the one after the window closes.
    run_pending_until(*app, [&] { return heard.values.size() >= 3; });
    EXPECT_THAT(heard.values, ElementsAre(true, false, true));
}

}  // namespace
}  // namespace korvix::sim::testing
