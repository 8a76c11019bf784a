// The menu-bar application's menus in the menu bar and its launch: the menu
// bar shows them only while the application is active with the regular
// policy, the driver chooses an item by its titles or says what is missing or
// disabled, a key equivalent reaches its item before the key window, and a
// login starts the registered program with a launch event marked so; in
// process and over the daemon's socket.

#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>

#include "base/json/writer.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/input_script.h"
#include "sim/tests/sim_fixture.h"
#include "sim/wire/app_driver_requests.h"

namespace korvix::sim::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace ports = korvix_app::ports;
namespace json = korvix::json;
namespace modifier = ports::menu_modifier;

// The tag is what a choice reports back, so the tests below compare tags rather than titles. With
// the defaults the item is enabled and has no key equivalent.
ports::MenuItem item(std::uint64_t tag, std::string title, std::string key = "", std::uint64_t mask = 0,
                     bool enabled = true) {
    ports::MenuItem i;
    i.tag = tag;
    i.title = std::move(title);
    i.keyEquivalent = std::move(key);
    i.keyEquivalentModifierMask = mask;
    i.enabled = enabled;
    return i;
}

ports::MenuItem divider() { return ports::MenuItem{.separator = true}; }

// The parent keeps its default tag and only opens its items. Choosing it by its own titles is
// refused, so no test expects that tag.
ports::MenuItem submenu(std::string title, std::vector<ports::MenuItem> items) {
    ports::MenuItem i;
    i.title = std::move(title);
    i.submenu = std::move(items);
    return i;
}

// Korvix's menus in small.
std::vector<ports::Menu> korvixMenus() {
    // Built apart from the list because item() has no parameter for the check mark.
    auto minimap = item(5, "Show minimap");
    minimap.checked = true;
    // Each kind of item the tests need appears once or more: a disabled one (3), a checked one
    // (5), dividers, and one inside a submenu (6). The three-byte key of Focus Left is listed as
    // "leftarrow" in the menu's JSON. Titles and their order are quoted in the expected messages,
    // so a change here must be carried there.
    return {{"Korvix", {item(1, "Settings…", ",", modifier::command), divider(), item(2, "Quit Korvix", "q", modifier::command)}},
            {"Edit", {item(3, "Undo layout change", "z", modifier::command | modifier::option, false)}},
            {"View", {item(4, "Strip Overview"), minimap, divider(),
                      submenu("Focus", {item(6, "Focus Left", "\xEF\x9C\x82", modifier::control | modifier::option)})}}};
}

// The choices the application heard: "tag" or "tag by key CODE".
struct Choices {
    std::vector<std::string> lines;
    // A static function with a context pointer, because the port takes a plain callback; self must
    // be the Choices registered with it. Tag 1 chosen through key 43 becomes "1 by key 43", while
    // a click on tag 4 is just "4".
    static void on(const ports::MenuChoice& choice, void* self) {
        std::string line = std::to_string(choice.tag);
        if (choice.key) line += " by key " + std::to_string(choice.key->keyCode);
        static_cast<Choices*>(self)->lines.push_back(line);
    }
};

struct Keys {
    std::vector<std::string> lines;
    // Only key-down events are kept, so one press of a chord leaves at most one line, and other
    // window events leave none.
    static void on(const ports::AppWindowEvent& e, void* self) {
        if (e.kind == ports::AppWindowEventKind::keyDown)
            static_cast<Keys*>(self)->lines.push_back("window key " + std::to_string(e.keyCode));
    }
};

class AppMenus : public SimTest {
protected:
    // The handlers are registered in the body, when choices and keys, declared after app, already
    // exist. Editor is launched before the application activates, so each test begins with the
    // application in front and Editor ready to take its place.
    AppMenus() : app(connect_app_in_process(desktop)) {
        app->application().setMenuActionHandler(&Choices::on, &choices);
        app->appWindows().setEventHandler(&Keys::on, &keys);
        editor = launch("Editor", 1);
        app->application().setMainMenu(korvixMenus());
        app->application().setActivationPolicy(ports::ActivationPolicy::regular);
        app->application().activate();
    }
    // Callbacks wait in the run loop's queue until runPending delivers them. Choices are listed
    // before window keys whatever their real order, so a test can rely on order only within each
    // group. Both lists are emptied, so the next call returns only what is new.
    std::vector<std::string> heardNow() {
        app->runLoop().runPending();
        std::vector<std::string> all = std::exchange(choices.lines, {});
        for (auto& line : std::exchange(keys.lines, {})) all.push_back(line);
        return all;
    }
    // The chord must parse, since the result is dereferenced unchecked.
    void press(std::string_view chord) {
        for (const auto& event : key_press(*parse_chord(chord))) desktop->inject(event);
    }
    // Returns a copy, because the state JSON that find() points into is a temporary that ends with
    // this statement.
    json::Value mainMenu() { return *wire::app_state_json(desktop->app_world(), std::nullopt).find("mainMenu"); }

    std::unique_ptr<InProcessAppPorts> app;
    Choices choices;
    Keys keys;
    macos::Pid editor = 0;
};

TEST_F(AppMenus, TheMenuBarShowsThemOnlyWhileTheApplicationIsActiveWithTheRegularPolicy) {
    const json::Value listed = mainMenu();
    ASSERT_EQ(listed.as_array().size(), 3u);
    // The listing leaves out tags, reduces a divider to its separator mark and spells a key
    // equivalent as a chord, "," with command becoming "cmd+comma".
    EXPECT_EQ(json::to_compact(listed.as_array()[0]),
              R"({"items":[{"checked":false,"enabled":true,"keyEquivalent":"cmd+comma","title":"Settings…"},)"
              R"({"separator":true},{"checked":false,"enabled":true,"keyEquivalent":"cmd+q","title":"Quit Korvix"}],)"
              R"("title":"Korvix"})");
    EXPECT_EQ(json::to_compact(listed.as_array()[1]),
              R"({"items":[{"checked":false,"enabled":false,"keyEquivalent":"alt+cmd+z","title":"Undo layout change"}],)"
              R"("title":"Edit"})");
    const json::Value& view = listed.as_array()[2];
    EXPECT_TRUE(view.find("items")->as_array()[1].find("checked")->as_bool());
    // Index 3, because the divider at index 2 counts as an entry. A parent without a key
    // equivalent lists null for it.
    EXPECT_EQ(json::to_compact(view.find("items")->as_array()[3]),
              R"({"checked":false,"enabled":true,"items":[{"checked":false,"enabled":true,)"
              R"("keyEquivalent":"ctrl+alt+leftarrow","title":"Focus Left"}],"keyEquivalent":null,"title":"Focus"})");
    EXPECT_EQ(desktop->snapshot().app_menus, korvixMenus()) << "the snapshot draws them";

    // An accessory has no menu bar of its own; another application in front shows its own.
    app->application().setActivationPolicy(ports::ActivationPolicy::accessory);
    // The application was not deactivated here; the change of policy alone hides its menus.
    EXPECT_THAT(mainMenu().as_array(), IsEmpty());
    EXPECT_THAT(desktop->snapshot().app_menus, IsEmpty());
    app->application().setActivationPolicy(ports::ActivationPolicy::regular);
    desktop->activate_app(editor);
    EXPECT_THAT(mainMenu().as_array(), IsEmpty());
    // The titles name an enabled item, so the refusal can only come from Editor being in front.
    EXPECT_THAT(desktop->click_app_menu_item({"View", "Strip Overview"}).error().message,
                HasSubstr("the active application is \"Editor\""));
    // The menus were not set again: they are kept while hidden and return with activation.
    app->application().activate();
    EXPECT_EQ(mainMenu().as_array().size(), 3u);
    // Gone with its client.
    app.reset();
    EXPECT_THAT(mainMenu().as_array(), IsEmpty());
}

TEST_F(AppMenus, TheDriverChoosesAnItemByItsTitlesOrSaysWhatIsWrong) {
    ASSERT_TRUE(desktop->click_app_menu_item({"View", "Strip Overview"}));
    ASSERT_TRUE(desktop->click_app_menu_item({"View", "Focus", "Focus Left"}));
    // Both clicks succeeded before anything was heard; the handler runs only when heardNow drains
    // the queue.
    EXPECT_THAT(heardNow(), ElementsAre("4", "6")) << "a click carries no key";

    struct Case {
        std::vector<std::string> titles;
        std::string message;
    };
    // The titles form a path that is checked step by step, and a message names the step that
    // failed. Dividers are left out of the listed items: "View" has four entries but names three.
    const Case refused[] = {
        {{"Window", "Pause"}, "no menu \"Window\" in the menu bar (menus: Korvix, Edit, View)"},
        {{"View", "Grid"}, "no item \"Grid\" in the menu \"View\" (items: Strip Overview, Show minimap, Focus)"},
        {{"Edit", "Undo layout change"}, "the item \"Edit > Undo layout change\" is disabled"},
        {{"View", "Focus"}, "the item \"View > Focus\" opens a submenu: name one of its items (Focus Left)"},
        {{"View", "Strip Overview", "More"}, "the item \"View > Strip Overview\" opens no submenu"},
        {{"View", "Focus", "Focus Up"}, "no item \"Focus Up\" in the menu \"View > Focus\" (items: Focus Left)"},
    };
    for (const Case& c : refused) {
        const auto chosen = desktop->click_app_menu_item(c.titles);
        // Stops the test on an unexpected success, since error() below needs a failed result.
        ASSERT_FALSE(chosen) << c.message;
        EXPECT_EQ(chosen.error().message, c.message);
    }
    // A refused choice must queue nothing for the handler.
    EXPECT_THAT(heardNow(), IsEmpty());
}

TEST_F(AppMenus, AKeyEquivalentReachesItsItemBeforeTheKeyWindow) {
    // A visible key window gives the keys that no menu item takes somewhere to arrive.
    ports::AppWindowRecord settings;
    settings.id = 1;
    settings.identifier = "settings";
    settings.frame = {100, 100, 300, 200};
    settings.visible = true;
    settings.key = true;
    app->appWindows().setWindow(settings);

    press("cmd+comma");
    press("ctrl+alt+left");  // in a submenu
    press("alt+cmd+z");      // its item is disabled: the key window hears it
    press("shift+cmd+comma");  // not its chord
    // Choices come first, then window keys. The disabled item lets key 6 through, and the extra
    // shift makes key 43 differ from the mask of "Settings…", so that press goes to the window
    // although the plain chord chose tag 1.
    EXPECT_THAT(heardNow(), ElementsAre("1 by key 43", "6 by key 123", "window key 6", "window key 43"));

    // With another application in front, the menus hear no key.
    desktop->activate_app(editor);
    press("cmd+q");
    app->runLoop().runPending();
    // Without Editor in front, this chord would have chosen tag 2.
    EXPECT_THAT(choices.lines, IsEmpty());
}

TEST_F(AppMenus, ALoginStartsTheRegisteredProgramWithALaunchEventMarkedSo) {
    // Stands in for starting a process: it notes the program's path and returns the given pid. The
    // string is held by pointer and must outlive the call; it stays empty as long as the launcher
    // is not called.
    auto spawnAs = [](macos::Pid pid, std::string* started) {
        return [pid, started](const LoginItemProgram& program) -> korvix::Result<macos::Pid> {
            *started = program.path;
            return pid;
        };
    };
    std::string started;
    EXPECT_EQ(desktop->launch_login_item(spawnAs(7001, &started)).error().message, "no login item is registered");
    desktop->set_login_item(ports::LoginItemStatus::notRegistered, true);
    // No error means only that the registration was accepted; the item can still wait for
    // approval, as the next launch shows.
    ASSERT_EQ(app->loginItem().registerItem(), std::nullopt);
    EXPECT_EQ(desktop->launch_login_item(spawnAs(7001, &started)).error().message,
              "the login item waits for the user's approval in System Settings");
    // Both refusals came before the launcher was called.
    EXPECT_TRUE(started.empty());

    // Registered, the item names the program that registered it, and starts it in its session.
    desktop->set_login_item(ports::LoginItemStatus::enabled);
    const auto world = desktop->app_world();
    ASSERT_TRUE(world.login_item_program);
    // In process, the registering program is the test binary itself, so the path is the target of
    // its own /proc link.
    EXPECT_EQ(world.login_item_program->path, std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_FALSE(world.login_item_program->environment.empty());
    EXPECT_EQ(desktop->launch_login_item(spawnAs(7001, &started)).value(), 7001);
    EXPECT_EQ(started, world.login_item_program->path);
    // The state is read anew because world was copied before the launch. The event is filed under
    // the pid that the launcher returned.
    EXPECT_EQ(desktop->app_world().launch_events.at(7001),
              (ports::AppleEvent{"aevt", "oapp", std::string("lgit")}));

    // A process asks for the event it was launched with; one started by hand has none.
    EXPECT_EQ(app->application().currentAppleEvent(), std::nullopt);
    // Set before connecting, under this process's own pid, so that the new connection finds it.
    desktop->set_launch_event(::getpid(), {"aevt", "oapp", "lgit"});
    auto launched = connect_app_in_process(desktop);
    EXPECT_EQ(launched->application().currentAppleEvent(), (ports::AppleEvent{"aevt", "oapp", std::string("lgit")}));
    launched.reset();
    EXPECT_FALSE(desktop->app_world().launch_events.contains(::getpid())) << "it ends with the process's link";
}

// The menus, a choice and the launch event over the daemon's socket: the
// daemon knows the client's process by its connection.
TEST(AppMenusOverTheWire, MenusGoAndChoicesComeBack) {
    ServedDesktop served;
    ASSERT_TRUE(served.serving);
    auto& desktop = served.desktop;
    // The third field is empty, so this launch event does not carry the login mark.
    desktop->set_launch_event(::getpid(), {"aevt", "oapp", std::nullopt});
    auto app = served.connect_app();
    ASSERT_TRUE(app);
    // An empty wake-up is enough because run_pending_until drains the queue below.
    app->runLoop().setWakeUp([] {});
    EXPECT_EQ(app->application().currentAppleEvent(), (ports::AppleEvent{"aevt", "oapp", std::nullopt}));

    Choices choices;
    app->application().setMenuActionHandler(&Choices::on, &choices);
    app->application().setMainMenu(korvixMenus());
    app->application().setActivationPolicy(ports::ActivationPolicy::regular);
    app->application().activate();
    // One client is connected, so the first entry is its own. Comparing whole menus shows that
    // tags, masks and the submenu survived the socket.
    EXPECT_EQ(desktop->app_world().main_menus.begin()->second, korvixMenus());
    ASSERT_TRUE(desktop->click_app_menu_item({"Korvix", "Quit Korvix"}));
    for (const auto& event : key_press(*parse_chord("cmd+comma"))) desktop->inject(event);
    // The choices cross the socket, so the test waits for both instead of draining once.
    run_pending_until(*app, [&] { return choices.lines.size() >= 2; });
    EXPECT_THAT(choices.lines, ElementsAre("2", "1 by key 43"));
}

}  // namespace
}  // namespace korvix::sim::testing
