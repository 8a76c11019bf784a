// The menu-bar application's own windows on the simulated desktop: where they
// stand among the other windows, which input reaches them, how the driver
// clicks their elements, and the records and pictures over the daemon's
// socket.

#include <gmock/gmock.h>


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
using Kind = ports::AppWindowEventKind;

std::string kind_word(Kind kind) {
    switch (kind) {
        case Kind::pointerEntered: return "enter";
        case Kind::pointerExited: return "exit";
        case Kind::pointerMoved: return "move";
        case Kind::pointerDown: return "down";
        case Kind::pointerUp: return "up";
        case Kind::pointerDragged: return "drag";
        case Kind::scrollWheel: return "wheel";
        case Kind::keyDown: return "keydown";
        case Kind::keyUp: return "keyup";
        case Kind::pressOutside: return "outside";
        case Kind::madeKey: return "made key";
    }
    return "?";
}

// What the application's windows heard, one line per event: "down 2 at 250,260".
struct WindowInput {
    std::vector<std::string> lines;
    static void on(const ports::AppWindowEvent& e, void* self) {
        std::string line = kind_word(e.kind) + " " + std::to_string(e.window);
        if (e.kind == Kind::keyDown || e.kind == Kind::keyUp)
            line += " key " + std::to_string(e.keyCode) + " \"" + e.characters + "\"";
        else
            line += " at " + std::to_string(int(e.location.x)) + "," + std::to_string(int(e.location.y));
        if (e.kind == Kind::scrollWheel)
            line += " by " + std::to_string(int(e.scrollX)) + "," + std::to_string(int(e.scrollY));
        static_cast<WindowInput*>(self)->lines.push_back(line);
    }
};

ports::AppWindowRecord window(std::uint64_t id, std::string identifier, int level, korvix_app::geometry::Rect frame,
                              std::vector<ports::WindowElement> elements = {}) {
    ports::AppWindowRecord r;
    r.id = id;
    r.identifier = std::move(identifier);
    r.level = level;
    r.frame = frame;
    r.visible = true;
    r.elements = std::move(elements);
    return r;
}

ports::WindowElement element(std::string identifier, std::string label, korvix_app::geometry::Rect frame) {
    return {std::move(identifier), "button", std::move(label), "", frame, true, std::nullopt, std::nullopt};
}

class AppWindows : public SimTest {
protected:
    AppWindows() : app(connect_app_in_process(desktop)) {
        app->appWindows().setEventHandler(&WindowInput::on, &heard);
        editor = launch("Editor", 1);
        editorWindow = desktop->snapshot().windows.front().id;
        desktop->user_set_frame(editorWindow, {{100, 100}, {800, 600}});
    }
    std::vector<std::string> heardNow() {
        app->runLoop().runPending();
        return std::exchange(heard.lines, {});
    }
    void click(double x, double y) {
        desktop->press({x, y});
        desktop->release({x, y});
    }
    void type(std::string_view text) {
        const auto events = type_text(text);
        ASSERT_TRUE(events);
        for (const auto& event : *events) desktop->inject(event);
    }

    std::unique_ptr<InProcessAppPorts> app;
    WindowInput heard;
    macos::Pid editor = 0;
    macos::WindowId editorWindow = 0;
};

TEST_F(AppWindows, APressGoesToTheFrontWindowThatTakesClicksAndItsDragAndReleaseFollow) {
    auto& windows = app->appWindows();
    windows.setWindow(window(1, "settings", 0, {150, 150, 300, 200}));  // shown after the editor: in front of it
    windows.setWindow(window(2, "overlay.cheatsheet", 5, {400, 200, 200, 200}));
    auto notice = window(3, "overlay.change", 6, {400, 200, 200, 100});
    notice.clickThrough = true;
    windows.setWindow(notice);

    click(200, 200);  // the normal window, in front of the editor
    click(450, 250);  // under the click-through notice: the cheat sheet beneath takes it
    desktop->press({420, 210});
    desktop->move_pointer({900, 700});  // dragged far outside, still the sheet's
    desktop->release({900, 700});
    EXPECT_THAT(heardNow(), ElementsAre("enter 1 at 200,200", "down 1 at 200,200", "up 1 at 200,200",
                                        "exit 1 at 450,250", "enter 2 at 450,250", "down 2 at 450,250",
                                        "up 2 at 450,250", "down 2 at 420,210", "drag 2 at 900,700",
                                        "up 2 at 900,700", "exit 2 at 900,700"));
    EXPECT_THAT(desktop->input_log().back().delivered_to, 0) << "the editor never saw the release";

    // The user brings the editor forward: now it covers the normal window,
    // never the panels; the application hears of the press elsewhere.
    click(120, 500);
    click(200, 200);
    click(450, 250);
    EXPECT_THAT(heardNow(), ElementsAre("outside 0 at 120,500", "outside 0 at 200,200", "enter 2 at 450,250",
                                        "down 2 at 450,250", "up 2 at 450,250"));
    EXPECT_EQ(desktop->snapshot().windows.front().id, editorWindow);

    // Hidden or gone, a window takes nothing.
    auto hidden = window(2, "overlay.cheatsheet", 5, {400, 200, 200, 200});
    hidden.visible = false;
    windows.setWindow(hidden);
    windows.removeWindow(1);
    click(450, 250);
    EXPECT_THAT(heardNow(), ElementsAre("outside 0 at 450,250"));
}

TEST_F(AppWindows, KeysReachTheKeyWindowAfterTheTapsAndTheHotKeys) {
    struct HotKeys {
        int pressed = 0;
        static ports::OsStatus on(const ports::HotKeyID&, void* self) {
            ++static_cast<HotKeys*>(self)->pressed;
            return ports::os_status::noError;
        }
    } hotKeys;
    app->hotKeys().installHotKeyHandler(&HotKeys::on, &hotKeys);
    app->hotKeys().registerEventHotKey(49, ports::hot_key_modifier::control | ports::hot_key_modifier::option, {1, 1},
                                       0);

    type("a");  // no key window: the front application types it
    EXPECT_EQ(desktop->input_log().back().delivered_to, editor);

    auto settings = window(1, "settings", 0, {150, 150, 300, 200});
    settings.key = true;
    app->appWindows().setWindow(settings);
    type("Hé!");
    for (const auto& event : key_press(*parse_chord("ctrl+alt+space"))) desktop->inject(event);
    for (const auto& event : key_press(*parse_chord("escape"))) desktop->inject(event);
    EXPECT_THAT(heardNow(), ElementsAre("keydown 1 key 4 \"H\"", "keyup 1 key 4 \"H\"", "keydown 1 key 0 \"é\"",
                                        "keyup 1 key 0 \"é\"", "keydown 1 key 18 \"!\"", "keyup 1 key 18 \"!\"",
                                        "keydown 1 key 53 \"\"", "keyup 1 key 53 \"\""));
    app->runLoop().runPending();
    EXPECT_EQ(hotKeys.pressed, 1) << "the hot key's chord, down and up, never reached the window";

    // A key window still fading in from transparent hears what is typed at once.
    settings.alpha = 0;
    app->appWindows().setWindow(settings);
    type("x");
    EXPECT_THAT(heardNow(), ElementsAre("keydown 1 key 7 \"x\"", "keyup 1 key 7 \"x\""));

    // A click on another application's window ends the key window at once.
    click(120, 500);
    type("b");
    EXPECT_THAT(heardNow(), ElementsAre("outside 0 at 120,500"));
    EXPECT_EQ(desktop->input_log().back().delivered_to, editor);
}

TEST_F(AppWindows, ClickingANormalWindowActivatesTheApplicationAndClickingAPanelDoesNot) {
    struct Notes {
        int activations = 0;
        static void on(void* self, const ports::Notification&) { ++static_cast<Notes*>(self)->activations; }
    } notes;
    app->notifications().addObserver(ports::NotificationCenter::application,
                                     ports::notification_name::applicationDidBecomeActive, &Notes::on, &notes);
    app->appWindows().setWindow(window(1, "overlay.cheatsheet", 5, {400, 200, 200, 200}));
    click(450, 250);
    app->runLoop().runPending();
    EXPECT_FALSE(app->application().isActive());
    EXPECT_EQ(desktop->snapshot().front_pid, editor);

    app->appWindows().setWindow(window(2, "settings", 0, {900, 100, 300, 200}));
    click(950, 150);
    app->runLoop().runPending();
    EXPECT_TRUE(app->application().isActive());
    EXPECT_EQ(notes.activations, 1);
    click(120, 500);  // the editor comes forward again
    EXPECT_FALSE(app->application().isActive());

    // Activated, the application's normal windows come forward with it; made
    // key, a window comes forward.
    heardNow();
    app->appWindows().setWindow(window(3, "onboarding", 0, {150, 150, 300, 200}));
    click(120, 500);  // the editor comes forward over it
    click(300, 300);
    app->runLoop().runPending();
    EXPECT_FALSE(app->application().isActive()) << "the editor covers it";
    app->application().activate();
    click(300, 300);
    click(120, 500);
    auto key = window(3, "onboarding", 0, {150, 150, 300, 200});
    key.key = true;
    app->appWindows().setWindow(key);
    click(300, 300);
    EXPECT_THAT(heardNow(), ElementsAre("outside 0 at 120,500", "outside 0 at 300,300", "enter 3 at 300,300", "down 3 at 300,300",
                                         "up 3 at 300,300", "exit 3 at 120,500", "outside 0 at 120,500",
                                         "enter 3 at 300,300", "down 3 at 300,300", "up 3 at 300,300"));
}

// To the window server the application's windows are windows like any other,
// at their level: a hit test or a window list names them (with their owner),
// so a client looking under the pointer finds them, not what lies beneath.
TEST_F(AppWindows, TheWindowServerNamesTheApplicationsWindowsAtTheirLevel) {
    auto& windows = app->appWindows();
    windows.setWindow(window(1, "settings", 0, {150, 150, 300, 200}));  // in front of the editor
    windows.setWindow(window(2, "popover", 101, {700, 100, 200, 300}));
    auto notice = window(3, "overlay.change", 6, {120, 120, 100, 50});
    notice.clickThrough = true;
    windows.setWindow(notice);
    const AppWorld world = desktop->app_world();
    auto id_of = [&](std::uint64_t own) {
        for (const auto& [key, w] : world.windows)
            if (key.second == own) return macos::WindowId(w.server_id);
        return macos::WindowId(0);
    };
    const macos::WindowId settings = id_of(1), popover = id_of(2), through = id_of(3);
    ASSERT_NE(settings, 0u);
    EXPECT_NE(settings, editorWindow);

    auto& server = ports->window_server();
    const macos::ConnectionId own = server.main_connection_id();
    auto under = [&](double x, double y) { return server.find_window_and_owner(own, 0, 1, 0, {x, y}); };
    EXPECT_EQ(under(200, 200).window_id, settings);
    EXPECT_NE(under(200, 200).owner, own);
    EXPECT_EQ(under(160, 160).window_id, settings) << "a window that lets clicks through is not hit";
    EXPECT_EQ(under(750, 150).window_id, popover);
    EXPECT_EQ(under(120, 500).window_id, editorWindow);
    click(120, 500);  // the editor comes forward, over the settings window; never over the panel
    EXPECT_EQ(under(200, 200).window_id, editorWindow);
    EXPECT_EQ(under(750, 150).window_id, popover);

    // The list, front to back: the panel, the notice, then the editor over the settings window.
    auto listed = server.copy_window_list_info(macos::window_list_option::on_screen_only, 0,
                                               macos::window_info_key::all);
    ASSERT_TRUE(listed);
    std::vector<std::pair<macos::WindowId, std::int64_t>> order;
    for (const auto& info : *listed) order.emplace_back(*info.window_number, info.layer);
    EXPECT_THAT(order, ElementsAre(std::pair{popover, std::int64_t(101)}, std::pair{through, std::int64_t(6)},
                                   std::pair{editorWindow, std::int64_t(0)}, std::pair{settings, std::int64_t(0)}));
}

// Coming to the front, the application is the front process: the one that was
// in front is no longer frontmost, and the switch is told both ways.
TEST_F(AppWindows, TheApplicationInFrontIsTheFrontProcess) {
    recorder.listen_to_system();
    auto& server = ports->window_server();
    const macos::Psn editor_psn = server.front_process().psn;
    app->appWindows().setWindow(window(1, "settings", 0, {150, 150, 300, 200}));
    take();
    click(200, 200);
    EXPECT_THAT(take(), ::testing::Contains("carbon 7")) << "the front switch";
    EXPECT_NE(server.front_process().psn, editor_psn);
    const macos::AxElement editor_app{macos::AxElement::Kind::Application, editor, 0};
    EXPECT_EQ(ports->accessibility().copy_attribute_value(editor_app, "AXFrontmost").value,
              macos::AxValue(false));

    click(120, 500);
    EXPECT_THAT(take(), ::testing::Contains("carbon 7")) << "the editor is in front again";
    EXPECT_EQ(server.front_process().psn, editor_psn);
    EXPECT_EQ(ports->accessibility().copy_attribute_value(editor_app, "AXFrontmost").value,
              macos::AxValue(true));
}

TEST_F(AppWindows, ClickElementClicksTheFrontMostVisibleMatchOrSaysWhatItLookedFor) {
    auto& windows = app->appWindows();
    windows.setWindow(window(1, "settings", 0, {150, 150, 300, 200},
                             {element("settings.save", "Save", {300, 300, 80, 30}),
                              element("settings.hidden", "Outside", {600, 600, 80, 30})}));
    windows.setWindow(window(2, "popover", 7, {700, 100, 200, 300},
                             {element("popover.save", "Save", {720, 120, 100, 20})}));

    // The label of the front-most window's element; an identifier wins over labels.
    auto at = desktop->click_app_element("Save");
    ASSERT_TRUE(at) << at.error().message;
    EXPECT_EQ(*at, (macos::Point{770, 130}));
    EXPECT_TRUE(desktop->click_app_element("settings.save"));
    EXPECT_THAT(heardNow(), ElementsAre("enter 2 at 770,130", "move 2 at 770,130", "down 2 at 770,130",
                                        "up 2 at 770,130", "exit 2 at 340,315", "enter 1 at 340,315",
                                        "move 1 at 340,315", "down 1 at 340,315", "up 1 at 340,315"));

    auto missing = desktop->click_app_element("settings.nothing");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error().message, HasSubstr("\"settings.nothing\""));
    EXPECT_THAT(missing.error().message, HasSubstr("popover, settings"));
    EXPECT_FALSE(desktop->click_app_element("Outside")) << "an element outside its window's frame does not show";

    auto notice = window(3, "overlay.change", 9, {0, 0, 100, 50}, {element("overlay.change.title", "Work", {10, 10, 50, 20})});
    notice.clickThrough = true;
    windows.setWindow(notice);
    EXPECT_THAT(desktop->click_app_element("Work").error().message, HasSubstr("lets clicks through"));

    click(120, 500);  // the editor covers the settings window now
    EXPECT_THAT(desktop->click_app_element("settings.save").error().message, HasSubstr("covered by another application's window"));
    heardNow();
    windows.removeWindow(2);
    windows.removeWindow(3);
    app.reset();  // the application quits: its windows go with it
    EXPECT_THAT(desktop->app_world().windows, IsEmpty());
    EXPECT_THAT(desktop->click_app_element("Save").error().message, HasSubstr("none of them shows"));
}

// An element scrolled out of its area's view is listed but not clicked; the
// driver turns the wheel over the area towards it, a step at a time once the
// application has shown the last one, until it is in view.
TEST_F(AppWindows, AnElementScrolledOutOfViewIsWheeledInBeforeItIsClicked) {
    auto& windows = app->appWindows();
    auto below = element("settings.below", "Below", {300, 1100, 80, 30});
    below.hittable = false;
    below.scrollViewport = {150, 150, 300, 200};
    auto above = element("settings.above", "Above", {300, -400, 80, 30});
    above.hittable = false;
    above.scrollViewport = below.scrollViewport;
    windows.setWindow(window(1, "settings", 0, {150, 150, 300, 200}, {below, above}));

    EXPECT_THAT(desktop->click_app_element("Below").error().message, HasSubstr("scrolled out of view"));
    EXPECT_FALSE(desktop->scroll_app_element_into_view("Below"));
    EXPECT_FALSE(desktop->scroll_app_element_into_view("Below")) << "the last step has not shown: no new turn";
    EXPECT_THAT(heardNow(), ElementsAre("enter 1 at 300,250", "move 1 at 300,250", "wheel 1 at 300,250 by 0,-7"));

    // Asked on and on with no change, the step counts as lost: the wheel turns again.
    std::vector<std::string> later;
    for (int ask = 0; ask < 100 && later.empty(); ++ask) {
        desktop->scroll_app_element_into_view("Below");
        later = heardNow();
    }
    EXPECT_THAT(later, ElementsAre("move 1 at 300,250", "wheel 1 at 300,250 by 0,-7"));

    below.frame.y = 500;  // the application scrolled: nearer, still out
    windows.setWindow(window(1, "settings", 0, {150, 150, 300, 200}, {below, above}));
    EXPECT_FALSE(desktop->scroll_app_element_into_view("Below"));
    EXPECT_THAT(heardNow(), ElementsAre("move 1 at 300,250", "wheel 1 at 300,250 by 0,-2"));
    below.frame.y = 300;
    below.hittable = true;
    windows.setWindow(window(1, "settings", 0, {150, 150, 300, 200}, {below, above}));
    EXPECT_TRUE(desktop->scroll_app_element_into_view("Below"));
    EXPECT_TRUE(desktop->click_app_element("Below"));

    // Above the view, the wheel turns the other way; nothing to scroll for what is not there.
    EXPECT_FALSE(desktop->scroll_app_element_into_view("settings.above"));
    EXPECT_THAT(heardNow().back(), HasSubstr("by 0,5"));
    EXPECT_TRUE(desktop->scroll_app_element_into_view("settings.nothing"));
}

// A sheet stands in front of its window however the records arrive: shown
// before the window, named as the window's sheet later, or the window made key.
TEST_F(AppWindows, ASheetStaysInFrontOfItsWindow) {
    auto& windows = app->appWindows();
    auto sheet = window(2, "settings.whatsNew", 0, {200, 150, 200, 100},
                        {element("settings.whatsNew.continue", "Continue", {300, 200, 60, 20})});
    windows.setWindow(sheet);  // shown before its window is known
    auto settings = window(1, "settings", 0, {150, 150, 300, 200});
    windows.setWindow(settings);
    EXPECT_THAT(desktop->click_app_element("Continue").error().message, HasSubstr("covered by the window \"settings\""))
        << "without knowing its window, the sheet is an ordinary window behind";
    sheet.parent = 1;
    windows.setWindow(sheet);
    EXPECT_TRUE(desktop->click_app_element("Continue"));
    settings.key = true;
    windows.setWindow(settings);
    EXPECT_TRUE(desktop->click_app_element("Continue")) << "the window made key keeps its sheet in front";
    settings.key = false;
    windows.setWindow(settings);
    settings.visible = false;
    windows.setWindow(settings);
    settings.visible = true;
    windows.setWindow(settings);
    EXPECT_TRUE(desktop->click_app_element("Continue")) << "shown again, the window brings its sheet with it";
}

// As the active application's key window closes, AppKit makes its next window
// in front order that can be key the key window, a sheet's own window first;
// while another application is in front, or a window is key, nothing moves.
TEST_F(AppWindows, WhenTheKeyWindowClosesTheNextInFrontThatCanBeKeyIsMadeKey) {
    auto& windows = app->appWindows();
    auto settings = window(1, "settings", 0, {150, 150, 300, 200});
    auto onboarding = window(2, "onboarding", 0, {200, 200, 300, 200});
    auto notice = window(3, "overlay.change", 6, {400, 100, 200, 50});
    notice.canBecomeKey = false;
    auto overview = window(4, "overlay.overview", 6, {0, 0, 800, 600});
    overview.key = true;
    for (const auto& shown : {settings, onboarding, notice, overview}) windows.setWindow(shown);
    app->application().activate();
    heardNow();

    overview.visible = overview.key = false;
    windows.setWindow(overview);
    EXPECT_THAT(heardNow(), ElementsAre("made key 2 at 0,0")) << "the notice in front takes no keys";
    onboarding.key = true;
    windows.setWindow(onboarding);
    windows.removeWindow(2);
    EXPECT_THAT(heardNow(), ElementsAre("made key 1 at 0,0")) << "a window that goes, as one that hides";

    // A sheet hands the keys to its own window, though another stands in front of it.
    onboarding.key = false;
    windows.setWindow(onboarding);
    auto sheet = window(5, "settings.whatsNew", 0, {200, 150, 200, 100});
    sheet.parent = 1;
    sheet.key = true;
    windows.setWindow(sheet);
    windows.setWindow(onboarding);  // shown again: in front of the sheet and its window
    heardNow();
    sheet.visible = sheet.key = false;
    windows.setWindow(sheet);
    EXPECT_THAT(heardNow(), ElementsAre("made key 1 at 0,0"));

    // A window with sheets takes no keys: its sheet in front does, and a sheet
    // over that sheet before it. A sheet over a sheet that ends hands the
    // keys to the sheet under it, not to their window.
    auto profileEditor = window(6, "profiles.editor", 0, {160, 150, 280, 180});
    profileEditor.parent = 1;
    windows.setWindow(profileEditor);
    auto deskCapture = window(7, "profiles.deskCapture", 0, {200, 150, 200, 100});
    deskCapture.parent = 1;
    deskCapture.key = true;
    windows.setWindow(deskCapture);
    heardNow();
    deskCapture.visible = deskCapture.key = false;
    windows.setWindow(deskCapture);
    EXPECT_THAT(heardNow(), ElementsAre("made key 6 at 0,0"));
    auto releaseNotes = window(8, "settings.whatsNew", 0, {200, 150, 200, 100});
    releaseNotes.parent = 6;
    windows.setWindow(releaseNotes);
    deskCapture.visible = deskCapture.key = true;
    windows.setWindow(deskCapture);
    heardNow();
    deskCapture.visible = deskCapture.key = false;
    windows.setWindow(deskCapture);
    EXPECT_THAT(heardNow(), ElementsAre("made key 8 at 0,0")) << "the sheet over the settings window's sheet";
    for (auto* gone : {&releaseNotes, &profileEditor}) {
        gone->visible = false;
        windows.setWindow(*gone);
    }
    heardNow();

    // A window key already keeps the keys.
    settings.key = true;
    windows.setWindow(settings);
    onboarding.key = true;
    windows.setWindow(onboarding);
    onboarding.visible = onboarding.key = false;
    windows.setWindow(onboarding);
    EXPECT_THAT(heardNow(), IsEmpty());

    // Another application in front keeps them too.
    click(120, 500);
    EXPECT_FALSE(app->application().isActive());
    overview.visible = overview.key = true;
    windows.setWindow(overview);  // a panel made key without activating the application
    heardNow();
    overview.visible = overview.key = false;
    windows.setWindow(overview);
    EXPECT_THAT(heardNow(), IsEmpty());
    type("a");
    EXPECT_EQ(desktop->input_log().back().delivered_to, editor);
}

// A pop-up menu takes the keys while it shows, whichever window is key, as
// menu tracking does on a Mac; then the key window has them again.
TEST_F(AppWindows, AnOpenPopUpMenuTakesTheKeys) {
    auto& windows = app->appWindows();
    auto minimap = window(1, "overlay.minimap", 4, {400, 100, 200, 50});
    minimap.canBecomeKey = false;
    windows.setWindow(minimap);
    auto menu = window(2, "menu.minimap", 101, {420, 150, 120, 80});
    menu.popUp = true;
    menu.canBecomeKey = false;
    windows.setWindow(menu);
    type("a");
    EXPECT_THAT(heardNow(), ElementsAre("keydown 2 key 0 \"a\"", "keyup 2 key 0 \"a\""))
        << "no window of the application is key";

    auto settings = window(3, "settings", 0, {150, 150, 300, 200});
    settings.key = true;
    windows.setWindow(settings);
    type("b");
    menu.visible = false;
    windows.setWindow(menu);
    type("c");
    EXPECT_THAT(heardNow(), ElementsAre("keydown 2 key 11 \"b\"", "keyup 2 key 11 \"b\"", "keydown 3 key 8 \"c\"",
                                        "keyup 3 key 8 \"c\""));
}

TEST_F(AppWindows, TheVoiceOverCursorStandsOnTheElementNamedUntilItsWindowHidesOrGoes) {
    auto& windows = app->appWindows();
    auto onboarding = window(1, "onboarding", 0, {150, 150, 300, 200});
    windows.setWindow(onboarding);
    windows.postFocusChange(7, "nowhere.title");
    EXPECT_FALSE(desktop->app_world().voice_over_cursor) << "a window the desktop does not know";
    windows.postFocusChange(1, "onboarding.title");
    auto cursor = desktop->app_world().voice_over_cursor;
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->window, 1u);
    EXPECT_EQ(cursor->element, "onboarding.title");
    const json::Value state = wire::app_state_json(desktop->app_world(), std::nullopt);
    EXPECT_EQ(state.find("voiceOverCursor")->find("element")->as_string(), "onboarding.title");

    onboarding.visible = false;
    windows.setWindow(onboarding);
    EXPECT_FALSE(desktop->app_world().voice_over_cursor);
    onboarding.visible = true;
    windows.setWindow(onboarding);
    windows.postFocusChange(1, "onboarding.title");
    windows.removeWindow(1);
    EXPECT_FALSE(desktop->app_world().voice_over_cursor);
    EXPECT_TRUE(wire::app_state_json(desktop->app_world(), std::nullopt).find("voiceOverCursor")->is_null());
}

// A window that stops showing (hidden, removed, or its application gone) is
// kept as it last showed, its going numbered: a notice that came and went
// between two looks of a test is still seen.
TEST_F(AppWindows, AWindowThatStopsShowingIsKeptAsItLastShowedWithTheNumberOfItsGoing) {
    auto& windows = app->appWindows();
    const auto gone = [&] {
        std::vector<std::string> lines;
        const json::Value state = wire::app_state_json(desktop->app_world(), std::nullopt);
        for (const json::Value& w : state.find("windowsGone")->as_array()) {
            std::string labels;
            for (const json::Value& e : w.find("elements")->as_array()) labels += e.find("label")->as_string();
            lines.push_back(w.find("identifier")->as_string() + " #" + std::to_string(w.find("goneAt")->as_unsigned()) +
                            " " + labels + (w.find("visible")->as_bool() ? "" : " hidden"));
        }
        return lines;
    };
    auto notice = window(1, "overlay.change", 6, {400, 200, 200, 100}, {element("", "Coding", {410, 210, 80, 20})});
    windows.setWindow(notice);
    windows.setWindowImage(1, {400, 200, std::vector<std::uint8_t>(64 * 1024, 7)});
    notice.elements = {element("", "Paused", {410, 210, 80, 20})};
    windows.setWindow(notice);  // changed while it shows: not gone
    auto settings = window(2, "settings", 0, {150, 150, 300, 200});
    settings.visible = false;
    windows.setWindow(settings);  // added hidden: nothing went
    EXPECT_THAT(gone(), IsEmpty());
    notice.visible = false;
    windows.setWindow(notice);
    windows.removeWindow(1);  // removed once hidden: gone once
    settings.visible = true;
    windows.setWindow(settings);
    auto sheet = window(3, "settings.whatsNew", 0, {160, 160, 200, 100});
    windows.setWindow(sheet);
    windows.removeWindow(3);
    EXPECT_THAT(gone(), ElementsAre("overlay.change #1 Paused", "settings.whatsNew #2 "));

    const json::Value state = wire::app_state_json(desktop->app_world(), std::nullopt);
    EXPECT_EQ(state.find("goings")->as_unsigned(), 2u);
    const json::Value& went = state.find("windowsGone")->as_array().front();
    EXPECT_EQ(went.find("images")->as_unsigned(), 1u);
    EXPECT_EQ(went.find("image"), nullptr) << "the picture of a window gone is not kept";
    ASSERT_EQ(state.find("windows")->as_array().size(), 1u);
    EXPECT_EQ(state.find("windows")->as_array()[0].find("goneAt"), nullptr) << "a window that shows has no going";

    settings.visible = false;
    windows.setWindow(settings);
    settings.visible = true;
    windows.setWindow(settings);
    app.reset();  // the application goes, and its windows with it
    EXPECT_THAT(gone(), ElementsAre("overlay.change #1 Paused", "settings.whatsNew #2 ", "settings #3 ",
                                    "settings #4 "));

    // Only the latest are kept.
    auto again = connect_app_in_process(desktop);
    for (std::uint64_t id = 10; id < 50; ++id) {
        again->appWindows().setWindow(window(id, "overlay.minimap", 5, {0, 0, 10, 10}));
        again->appWindows().removeWindow(id);
    }
    const auto kept = gone();
    ASSERT_EQ(kept.size(), AppWorld::windows_gone_kept);
    EXPECT_EQ(kept.back(), "overlay.minimap #44 ");
}

// The smaller services the views read, and how the driver changes them.
TEST_F(AppWindows, PointerIconsScreenReaderPanelsAndDisplayOptions) {
    desktop->move_pointer({10, 17});
    EXPECT_EQ(app->screens().mouseLocation(), (korvix_app::geometry::Point{10, 1100})) << "screen coordinates";

    desktop->install_app({"com.example.Mail", "Mail", "", true});
    desktop->install_app({"com.example.Plain", "Plain", "", false});
    auto& workspace = app->workspace();
    auto icon = workspace.applicationIcon("com.example.Mail");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->rgba.size(), std::size_t(icon->pixelWidth) * std::size_t(icon->pixelHeight) * 4);
    EXPECT_EQ(workspace.applicationIcon("com.example.Mail"), icon) << "the same picture every time";
    EXPECT_NE(workspace.applicationIcon("com.example.Editor"), icon) << "a running application has its own";
    EXPECT_EQ(workspace.applicationIcon("com.example.Plain"), std::nullopt);
    EXPECT_EQ(workspace.applicationIcon("com.example.Nothing"), std::nullopt);
    EXPECT_EQ(workspace.applicationName("com.example.Mail"), "Mail");
    EXPECT_EQ(workspace.bundleIdentifier("/Applications/Mail.app/"), "com.example.Mail");
    EXPECT_EQ(desktop->app_world().icon_lookups.at("com.example.Mail"), 2);

    struct Notes {
        std::vector<std::string> names;
        static void on(void* self, const ports::Notification& note) { static_cast<Notes*>(self)->names.push_back(note.name); }
    } notes;
    auto& center = app->notifications();
    for (auto [where, name] : {std::pair{ports::NotificationCenter::workspace, ports::notification_name::voiceOverChanged},
                               {ports::NotificationCenter::workspace, ports::notification_name::displayOptionsChanged},
                               {ports::NotificationCenter::distributed, ports::notification_name::interfaceThemeChanged}})
        center.addObserver(where, name, &Notes::on, &notes);
    desktop->set_voice_over(true);
    desktop->set_voice_over(true);
    EXPECT_TRUE(workspace.isVoiceOverEnabled());
    desktop->set_display_options({true, false, false, true});
    desktop->set_display_options({true, false, false, true});  // no change: no notice
    desktop->set_display_options({true, false, false, false});
    app->runLoop().runPending();
    EXPECT_THAT(notes.names, ElementsAre(ports::notification_name::voiceOverChanged,
                                         ports::notification_name::displayOptionsChanged,
                                         ports::notification_name::interfaceThemeChanged,
                                         ports::notification_name::interfaceThemeChanged));
    EXPECT_EQ(workspace.displayOptions(), (ports::DisplayOptions{true, false, false, false}));

    app->accessibility().postAnnouncement("Layout changed", 90);
    app->system().beep();
    desktop->answer_file_panel(std::vector<std::string>{"/Users/me/backup.json"});
    ports::FilePanelRequest save{ports::FilePanelKind::save, "", "", "", "Korvix.json", {"public.json"}, false};
    EXPECT_EQ(app->filePanels().runModal(save), (std::vector<std::string>{"/Users/me/backup.json"}));
    EXPECT_EQ(app->filePanels().runModal(save), std::nullopt) << "unscripted: the user cancels, nothing waits";
    const AppWorld world = desktop->app_world();
    ASSERT_EQ(world.announcements.size(), 1u);
    EXPECT_EQ(world.announcements[0].text, "Layout changed");
    EXPECT_EQ(world.beeps, 1);
    ASSERT_EQ(world.panels.size(), 2u);
    EXPECT_TRUE(world.panels[0].scripted);
    EXPECT_FALSE(world.panels[1].scripted);
}

// The same over the daemon's socket: records with their elements and pictures
// with any bytes go, events come back through the wake-up.
TEST(AppWindowsOverTheWire, RecordsAndPicturesGoAndEventsComeBack) {
    ServedDesktop served;
    ASSERT_TRUE(served.serving);
    auto& desktop = served.desktop;
    auto app = served.connect_app();
    ASSERT_TRUE(app);
    WindowInput heard;
    app->appWindows().setEventHandler(&WindowInput::on, &heard);

    auto record = window(4, "overlay.change", 6, {10, 20, 300, 44},
                         {{"overlay.change.title", "staticText", "Profile", "Work ⌘", {20, 30, 100, 20}, true, true,
                           std::nullopt}});
    record.alpha = 0.5;
    record.label = "Change";
    record.canBecomeKey = false;
    record.popUp = true;
    app->appWindows().setWindow(record);
    const ports::AppWindowImage image{2, 1, {0x89, 'P', 0, 255, 10, 0}};
    app->appWindows().setWindowImage(4, image);
    const AppWorld world = desktop->app_world();
    ASSERT_EQ(world.windows.size(), 1u);
    EXPECT_EQ(world.windows.begin()->second.record, record);
    EXPECT_EQ(world.windows.begin()->second.image, image);

    app->appWindows().postFocusChange(4, "overlay.change.title");
    ASSERT_TRUE(desktop->app_world().voice_over_cursor);
    EXPECT_EQ(desktop->app_world().voice_over_cursor->element, "overlay.change.title");

    ASSERT_TRUE(desktop->click_app_element("Profile"));
    run_pending_until(*app, [&] { return heard.lines.size() >= 4; });
    EXPECT_THAT(heard.lines, ElementsAre("enter 4 at 70,40", "move 4 at 70,40", "down 4 at 70,40", "up 4 at 70,40"));
}

}  // namespace
}  // namespace korvix::sim::testing
