// Accessibility writes with the real system's limits, readiness of observers,
// failure switches, and the window-server view of the same windows.

#include <gmock/gmock.h>

#include <cstring>

#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

using ::testing::ElementsAre;

// Launches one app with one window and finds that window twice: as `id` on the desktop and as
// `element` through accessibility. Tests write through `element` and check the outcome by `id`.
class Accessibility : public SimTest {
protected:
    // One window at (1000, 200), 500×400, at least 300×200, on the 1728-wide display.
    void SetUp() override {
        AppSpec app;
        app.bundle_id = "com.example.editor";
        app.name = "Editor";
        WindowSpec spec;
        spec.title = "Doc";
        spec.frame = macos::Rect{{1000, 200}, {500, 400}};
        spec.min_size = {300, 200};
        app.windows.push_back(spec);
        pid = desktop->launch_app(app);
        // Relies on the launch leaving the app's only window focused, so that this id and the
        // AXFocusedWindow element below name the same window.
        id = desktop->process(pid)->focused_window;
        auto& ax = ports->accessibility();
        // std::get throws if the read did not answer with an element, so a broken setup stops here
        // and not later in a test.
        element = std::get<macos::AxElement>(
            ax.copy_attribute_value(*ax.create_application(pid), "AXFocusedWindow").value);
    }
    // Asks the desktop directly, so a check of a write does not depend on accessibility reads
    // working too.
    macos::Rect frame() { return desktop->window(id)->frame; }

    macos::Pid pid = 0;
    macos::WindowId id = 0;
    macos::AxElement element;
};

// Each row writes one attribute and gives the frame that should come out, with `setup` lifting or
// adding a limit first.
TEST_F(Accessibility, WritesAreClampedLikeTheRealSystem) {
    struct Case {
        const char* what;
        std::function<void(SimWindow&)> setup;
        const char* attribute;
        macos::AxValue value;
        macos::Rect expected;
    };
    // The window starts at x 1000 on a display 1728 wide, so growth ends at 1728 - 1000 = 728.
    // Upwards it stops at y 37, under the menu bar, while a move to x -450 goes through unchanged.
    const Case cases[] = {
        {"growth stops at the display's right edge",
         {},
         "AXSize",
         macos::Size{900, 400},
         {{1000, 200}, {728, 400}}},
        {"the minimum size holds", {}, "AXSize", macos::Size{100, 100}, {{1000, 200}, {300, 200}}},
        {"the maximum size holds",
         [](SimWindow& w) {
             // 600 is less than the 728 left to the display's edge, so this row shows the maximum
             // size at work and not the edge limit.
             w.max_size = macos::Size{600, 450};
         },
         "AXSize",
         macos::Size{650, 500},
         {{1000, 200}, {600, 450}}},
        {"without the edge limit it grows",
         [](SimWindow& w) { w.clamp_to_display = false; },
         "AXSize",
         macos::Size{900, 400},
         {{1000, 200}, {900, 400}}},
        {"the top stays below the menu bar",
         {},
         "AXPosition",
         macos::Point{10, 5},
         {{10, 37}, {500, 400}}},
        {"sideways moves are free",
         {},
         "AXPosition",
         macos::Point{-450, 300},
         {{-450, 300}, {500, 400}}},
        {"without the menu-bar limit it goes up",
         [](SimWindow& w) { w.clamp_below_menu_bar = false; },
         "AXPosition",
         macos::Point{10, 5},
         {{10, 5}, {500, 400}}},
    };
    for (const Case& c : cases) {
        // The rows share one window, so frame and limits are put back before each. `setup` has to
        // run after that, or the reset would undo it.
        desktop->edit_window(id, [&](SimWindow& w) {
            w.frame = {{1000, 200}, {500, 400}};
            w.max_size.reset();
            w.clamp_to_display = w.clamp_below_menu_bar = true;
            if (c.setup) c.setup(w);
        });
        // A limited write still answers 0, success. A caller learns of the limit only by reading
        // the frame back.
        EXPECT_EQ(ports->accessibility().set_attribute_value(element, c.attribute, c.value), 0)
            << c.what;
        EXPECT_EQ(frame(), c.expected) << c.what;
    }
}

// Shows the way round the edge limit: move left to make room, grow, then move back. A single size
// write at x 1000 cannot reach 900.
TEST_F(Accessibility, AStagedResizeFromTheLeftReachesTheRequestedWidth) {
    auto& ax = ports->accessibility();
    ax.set_attribute_value(element, "AXSize", macos::Size{900, 400});
    ASSERT_EQ(frame().size.width, 728);  // grew, but short
    // 1728 - 900 = 828 is the rightmost x at which a width of 900 still fits on the display.
    ax.set_attribute_value(element, "AXPosition", macos::Point{1728 - 900, 200});
    ax.set_attribute_value(element, "AXSize", macos::Size{900, 400});
    // Moving back is not limited sideways, so the window keeps its 900 and ends at x 1900, past
    // the display's edge.
    ax.set_attribute_value(element, "AXPosition", macos::Point{1000, 200});
    EXPECT_EQ(frame(), (macos::Rect{{1000, 200}, {900, 400}}));
    auto writes = desktop->ax_writes();
    // All four writes are recorded, the one that fell short among them, and in the order made;
    // index 1 is the move to the left.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[1].attribute, "AXPosition");
    EXPECT_EQ(std::get<macos::Point>(writes[1].value), (macos::Point{828, 200}));
}

TEST_F(Accessibility, WritesEchoWhatChangedUnlessSwitchedOff) {
    recorder.observe_app(pid);
    // Empties the recorder, so that the lists below hold nothing but the echoes of this test's own
    // writes.
    take();
    auto& ax = ports->accessibility();
    std::string name = "w" + std::to_string(id);
    ax.set_attribute_value(element, "AXPosition", macos::Point{900, 200});
    ax.set_attribute_value(element, "AXPosition", macos::Point{900, 200});  // no change: no echo
    ax.set_attribute_value(element, "AXSize", macos::Size{600, 400});
    EXPECT_THAT(take(), ElementsAre("AXWindowMoved " + name, "AXWindowResized " + name));
    // Switches off the notifications only: the write that follows still moves the window, as the
    // last check shows.
    desktop->set_echo_writes(false);
    ax.set_attribute_value(element, "AXPosition", macos::Point{800, 200});
    EXPECT_THAT(take(), ::testing::IsEmpty());
    EXPECT_EQ(frame().origin, (macos::Point{800, 200}));
}

TEST_F(Accessibility, ReadsAnswerWithTheSystemsStatuses) {
    auto& ax = ports->accessibility();
    macos::AxElement app = *ax.create_application(pid);
    EXPECT_EQ(std::get<std::string>(ax.copy_attribute_value(element, "AXTitle").value), "Doc");
    EXPECT_EQ(std::get<macos::Size>(ax.copy_attribute_value(element, "AXSize").value),
              (macos::Size{500, 400}));
    // The two statuses differ: no_value is for an attribute the element knows but has nothing for,
    // attribute_unsupported for a name it does not know.
    EXPECT_EQ(ax.copy_attribute_value(element, "AXIdentifier").error, macos::ax_error::no_value);
    EXPECT_EQ(ax.copy_attribute_value(element, "AXNoSuchThing").error,
              macos::ax_error::attribute_unsupported);
    EXPECT_EQ(ax.copy_attribute_value(app, "AXEnhancedUserInterface").error,
              macos::ax_error::attribute_unsupported);

    // "AXUnknown" for a while, then the real role.
    desktop->edit_window(id, [](SimWindow& w) { w.unknown_role_reads = 2; });
    // Role and subrole reads draw on the same count. This read uses the first of the two, the
    // subrole read the second, and the third read gets the real role.
    EXPECT_EQ(std::get<std::string>(ax.copy_attribute_value(element, "AXRole").value), "AXUnknown");
    EXPECT_EQ(std::get<std::string>(ax.copy_attribute_value(element, "AXSubrole").value),
              "AXUnknown");
    EXPECT_EQ(std::get<std::string>(ax.copy_attribute_value(element, "AXRole").value), "AXWindow");

    // Unlike a counted failure made with fail(), this is set on the window itself and names the
    // attributes that fail.
    desktop->edit_window(id, [](SimWindow& w) { w.failing_attributes = {"AXTitle"}; });
    EXPECT_EQ(ax.copy_attribute_value(element, "AXTitle").error, macos::ax_error::cannot_complete);

    desktop->close_window(id);
    // The element outlives its window, so holders must expect invalid_element from both attribute
    // reads and the window id.
    EXPECT_EQ(ax.copy_attribute_value(element, "AXRole").error, macos::ax_error::invalid_element);
    EXPECT_EQ(ax.window_id(element).error, macos::ax_error::invalid_element);
}

TEST_F(Accessibility, AReadOfSeveralAttributesAnswersEachAsItsOwnReadWould) {
    auto& ax = ports->accessibility();
    // Answers come back by position, so the checks below use this order: index 2 has no value, 3
    // is an unknown name and 4 is made to fail.
    const std::vector<std::string> asked = {"AXTitle", "AXSize", "AXIdentifier", "AXNoSuchThing",
                                            "AXPosition"};
    // A failure made for one attribute's read shows in its place, and only there.
    desktop->fail("AXUIElementCopyAttributeValue:AXPosition", macos::ax_error::cannot_complete, 1);
    auto read = ax.copy_multiple_attribute_values(element, asked);
    ASSERT_EQ(read.error, macos::ax_error::success);
    ASSERT_EQ(read.values.size(), asked.size());
    EXPECT_EQ(std::get<std::string>(read.values[0].value), "Doc");
    EXPECT_EQ(std::get<macos::Size>(read.values[1].value), (macos::Size{500, 400}));
    EXPECT_EQ(read.values[2].error, macos::ax_error::no_value);
    EXPECT_EQ(read.values[3].error, macos::ax_error::attribute_unsupported);
    EXPECT_EQ(read.values[4].error, macos::ax_error::cannot_complete);
    // The failure was set for one time and the first read used it up, so the same list now gives
    // the position. A read inside a batch therefore counts like a single one.
    EXPECT_EQ(std::get<macos::Point>(ax.copy_multiple_attribute_values(element, asked).values[4].value),
              (macos::Point{1000, 200}));

    // The call as a whole can fail; then nothing is answered.
    desktop->fail("AXUIElementCopyMultipleAttributeValues", macos::ax_error::cannot_complete, 1);
    read = ax.copy_multiple_attribute_values(element, asked);
    EXPECT_EQ(read.error, macos::ax_error::cannot_complete);
    EXPECT_TRUE(read.values.empty());
    // An empty list of names is refused as a bad argument and not answered with an empty success.
    EXPECT_EQ(ax.copy_multiple_attribute_values(element, {}).error, macos::ax_error::illegal_argument);

    desktop->close_window(id);
    read = ax.copy_multiple_attribute_values(element, asked);
    // A closed window still gets one answer for each name asked, each with its own error, unlike
    // the failure of the whole call above, which leaves no values.
    ASSERT_EQ(read.values.size(), asked.size());
    for (const auto& answer : read.values) EXPECT_EQ(answer.error, macos::ax_error::invalid_element);
}

TEST_F(Accessibility, EnhancedInterfaceWritesCanLieOrFail) {
    auto& ax = ports->accessibility();
    macos::AxElement app = *ax.create_application(pid);
    // Here the write takes effect although it answers with an error: the value reads false
    // afterwards. The returned status alone does not tell what happened.
    desktop->set_enhanced_ui(pid, EnhancedUi::On, /*write_reports_error=*/true);
    EXPECT_EQ(ax.set_attribute_value(app, "AXEnhancedUserInterface", false),
              macos::ax_error::failure);
    EXPECT_EQ(std::get<bool>(ax.copy_attribute_value(app, "AXEnhancedUserInterface").value), false);
    // The same status as before, but now the write really fails and the value stays true. Only a
    // read tells the two cases apart.
    desktop->set_enhanced_ui(pid, EnhancedUi::On, false, /*write_fails=*/true);
    EXPECT_EQ(ax.set_attribute_value(app, "AXEnhancedUserInterface", false),
              macos::ax_error::failure);
    EXPECT_EQ(std::get<bool>(ax.copy_attribute_value(app, "AXEnhancedUserInterface").value), true);
    // An app can also know the attribute and have no value for it, which reads differently from
    // the unsupported status of an app left as launched.
    desktop->set_enhanced_ui(pid, EnhancedUi::NoValue);
    EXPECT_EQ(ax.copy_attribute_value(app, "AXEnhancedUserInterface").error,
              macos::ax_error::no_value);
}

TEST_F(Accessibility, ObserversNeedAReadyAppAndRegisterOnce) {
    auto& ax = ports->accessibility();
    // The callback does nothing because this test looks only at the statuses of adding and
    // removing.
    macos::ObserverRef observer =
        ax.observer_create(pid, [](macos::ObserverRef, const macos::AxElement*, std::string_view,
                                   void*) {
          }).observer;
    macos::AxElement app = *ax.create_application(pid);
    // An app that is not ready refuses observers with cannot_complete. The identical call succeeds
    // once it is ready, so trying again is the right answer to this status.
    desktop->set_ax_ready(pid, false);
    EXPECT_EQ(ax.observer_add_notification(observer, app, "AXCreated", nullptr),
              macos::ax_error::cannot_complete);
    desktop->set_ax_ready(pid, true);
    // Refuses one notification by name, while others on the same observer still register.
    desktop->set_refused_notifications(pid, {"AXMenuOpened"});
    EXPECT_EQ(ax.observer_add_notification(observer, app, "AXCreated", nullptr), 0);
    EXPECT_EQ(ax.observer_add_notification(observer, app, "AXCreated", nullptr),
              macos::ax_error::notification_already_registered);
    EXPECT_EQ(ax.observer_add_notification(observer, app, "AXMenuOpened", nullptr),
              macos::ax_error::cannot_complete);
    // The refused add left nothing behind, so there is nothing to remove.
    EXPECT_EQ(ax.observer_remove_notification(observer, app, "AXMenuOpened"),
              macos::ax_error::notification_not_registered);
    // Another app's element cannot be observed with this observer.
    macos::Pid other = launch("Other", 1);
    EXPECT_EQ(
        ax.observer_add_notification(observer, *ax.create_application(other), "AXCreated", nullptr),
        macos::ax_error::illegal_argument);
}

TEST_F(Accessibility, FailureSwitchesFireOnceOrAlways) {
    auto& ax = ports->accessibility();
    macos::AxElement app = *ax.create_application(pid);
    // The last argument is how many times to fail. After the colon comes the attribute, so reads
    // of others are not touched and do not use up the count.
    desktop->fail("AXUIElementCopyAttributeValue:AXWindows", macos::ax_error::cannot_complete, 1);
    EXPECT_EQ(ax.copy_attribute_value(app, "AXWindows").error, macos::ax_error::cannot_complete);
    EXPECT_EQ(ax.copy_attribute_value(app, "AXWindows").error, 0);
    EXPECT_EQ(ax.copy_attribute_value(app, "AXTitle").error, 0);  // other attributes untouched

    // With no count the failure lasts until clear_failures(), hence the two calls. The code 0
    // makes no difference to a call that reports failure by an empty result.
    desktop->fail("AXUIElementCreateApplication", 0);
    EXPECT_FALSE(ax.create_application(pid));
    EXPECT_FALSE(ax.create_application(pid));
    desktop->clear_failures();
    EXPECT_TRUE(ax.create_application(pid));

    desktop->fail("CGEventTapCreate", 0);
    EXPECT_FALSE(ports->input_tap().tap_create(
        macos::TapLocation::Hid, macos::TapPlacement::HeadInsert, macos::TapOptions::Default,
        macos::engine_tap_mask, [](std::uint32_t, const macos::CgEvent& e, void*) { return &e; },
        nullptr));
    desktop->fail("SLSRegisterConnectionNotifyProc:1328", 1000);
    auto& ws = ports->window_server();
    // A real function is needed, as a null one would be refused before the failure switch is
    // asked. Having no captures, the lambda converts to a plain function pointer.
    auto proc = [](std::uint32_t, const void*, std::size_t, void*) {};
    // Type 1327 registers normally while 1328 gets its set code back, so a test can break one
    // subscription and leave the rest.
    EXPECT_EQ(ws.register_connection_notify_proc(ws.main_connection_id(), proc, 1327, nullptr), 0);
    EXPECT_EQ(ws.register_connection_notify_proc(ws.main_connection_id(), proc, 1328, nullptr),
              1000);
}

TEST_F(Accessibility, WithoutTrustAccessibilityIsSwitchedOff) {
    desktop->set_trust(false);
    auto& ax = ports->accessibility();
    EXPECT_FALSE(ax.is_process_trusted());
    EXPECT_EQ(ax.copy_attribute_value(element, "AXTitle").error, macos::ax_error::api_disabled);
    EXPECT_FALSE(ax.is_process_trusted_with_options(true));
    // Only the call with options, made with true, counts as a prompt; the plain question before it
    // adds none.
    EXPECT_EQ(desktop->trust_prompts(), 1);
}

TEST_F(Accessibility, RaisingAndFocusingAreSeparate) {
    macos::WindowId other = desktop->open_window(pid, {});
    // The snapshot lists windows front first, and a newly opened one goes to the front. The test
    // needs this, so that focusing `id` behind it can be told from raising it.
    ASSERT_EQ(desktop->snapshot().windows.front().id, other);
    auto& ax = ports->accessibility();
    macos::Psn psn = desktop->process(pid)->psn;
    // The window server focuses without raising ...
    ports->window_server().set_front_process_with_options(psn, id, 0x200);
    EXPECT_EQ(desktop->process(pid)->focused_window, id);
    EXPECT_EQ(desktop->snapshot().windows.front().id, other);
    // ... and the accessibility action raises.
    EXPECT_EQ(ax.perform_action(element, "AXRaise"), 0);
    EXPECT_EQ(desktop->snapshot().windows.front().id, id);
    // An unknown action is answered with a status of its own and not quietly accepted.
    EXPECT_EQ(ax.perform_action(element, "AXPress"), macos::ax_error::action_unsupported);
    // Just the window-server call is in this record; raising through accessibility adds nothing to
    // it.
    ASSERT_EQ(desktop->front_process_calls().size(), 1u);
    EXPECT_EQ(desktop->front_process_calls()[0].options, 0x200u);
}

// Adds nothing to the shared fixture: each test launches the apps it needs.
class WindowServer : public SimTest {};

TEST_F(WindowServer, WindowsOnOtherSpacesAreFoundOnlyByRemoteToken) {
    macos::Pid pid = launch("Editor", 2);
    auto windows = desktop->snapshot().windows;
    // Index 1 is the window behind the front one. It is sent away, so the front window is the one
    // left on the current Space.
    macos::WindowId away = windows[1].id;
    macos::SpaceId second = desktop->create_space(1);
    desktop->move_window_to_space(away, second);
    auto& ax = ports->accessibility();
    auto list = std::get<std::vector<macos::AxElement>>(
        ax.copy_attribute_value(*ax.create_application(pid), "AXWindows").value);
    // The app's window list leaves out the window on the other Space, which is why the search by
    // token below is needed.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(ax.window_id(list[0]).window_id, windows[0].id);

    // The layout used here is the pid in bytes 0 to 3, zeros in 4 to 7, the magic number in 8 to
    // 11 and the element id in 12 to 19. Only the element id changes between tries.
    std::uint8_t token[macos::remote_token_size] = {};
    std::memcpy(token, &pid, 4);
    std::uint32_t magic = macos::remote_token_magic;
    std::memcpy(token + 8, &magic, 4);
    std::vector<macos::WindowId> found;
    // Element ids are not known beforehand, so the first 64 are tried in turn. An id that leads to
    // no element gives an empty result and is passed over.
    for (std::uint64_t element_id = 0; element_id < 64; ++element_id) {
        std::memcpy(token + 12, &element_id, 8);
        if (auto element = ax.create_with_remote_token(token))
            found.push_back(ax.window_id(*element).window_id);
    }
    // The order found follows element ids and not the stacking of the windows, so it is not
    // checked.
    EXPECT_THAT(found, ::testing::UnorderedElementsAre(windows[0].id, away));
}

TEST_F(WindowServer, ManagedSpacesFollowTheSeparateSpacesSwitch) {
    // The second display starts at x 1728, where the first one ends, and gets display id 2.
    desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 2});
    auto& ws = ports->window_server();
    auto cid = ws.main_connection_id();
    auto records = *ws.copy_managed_display_spaces(cid);
    ASSERT_EQ(records.size(), 2u);
    auto uuid = ports->displays().uuid_to_string(*ports->displays().create_uuid_from_display_id(2));
    EXPECT_EQ(records[1].display_identifier, uuid);
    EXPECT_EQ(records[1].spaces->size(), 2u);
    // Goes the whole way round, from display id to UUID to text and back, so the identifier in a
    // record can be used to find its display.
    EXPECT_EQ(ports->displays().display_id_from_uuid(*ports->displays().uuid_from_string(*uuid)),
              2u);
    EXPECT_EQ(ws.space_management_mode(cid), 1);

    desktop->set_separate_spaces(false);
    records = *ws.copy_managed_display_spaces(cid);
    // The second display still exists; with shared Spaces it no longer has a record of its own.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].display_identifier, "Main");
    EXPECT_EQ(ws.space_management_mode(cid), 0);

    // Tests can hand the engine records the real system might send.
    macos::ManagedDisplay odd;
    odd.display_identifier = "Main";
    odd.spaces = std::vector<macos::ManagedSpace>(2);
    (*odd.spaces)[0].id64 = std::int64_t(-3);
    (*odd.spaces)[1].id64 = std::string("seven");
    // The second record is left empty on purpose. The override must come through untouched: the
    // negative id is still negative, and the missing list stays missing and does not become an
    // empty one.
    desktop->set_managed_spaces_override(std::vector<macos::ManagedDisplay>{odd, {}});
    records = *ws.copy_managed_display_spaces(cid);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>((*records[0].spaces)[0].id64), -3);
    EXPECT_FALSE(records[1].spaces);
}

TEST_F(WindowServer, TheClientsOwnOverlayIsFoundAboveTheWindowBelowIt) {
    macos::Pid pid = launch("Editor", 1);
    macos::WindowId window = desktop->process(pid)->focused_window;
    auto& ui = ports->ui();
    // An overlay over the whole screen (AppKit coordinates equal the top-left ones here).
    macos::OverlayWindowRef overlay = ui.window_create({{0, 0}, {1728, 1117}}, 0, 2, false);
    // The level is what lifts the overlay over the app's window in the stack; ordering it to the
    // front then puts it on screen.
    ui.window_set_level(overlay, 3);
    ui.window_order_front(overlay);
    auto& ws = ports->window_server();
    auto cid = ws.main_connection_id();
    macos::Point inside{100, 100};
    auto top = ws.find_window_and_owner(cid, 0, 1, 0, inside);
    EXPECT_EQ(top.owner, cid);
    // Starting from the overlay with -1 leaves the overlay itself out and goes on below it.
    auto below = ws.find_window_and_owner(cid, top.window_id, -1, 0, inside);
    EXPECT_EQ(below.window_id, window);
    // The local point is counted from the window's own corner, so (60, 43) for a click at (100,
    // 100) puts that corner at (40, 57).
    EXPECT_EQ(below.local_point, (macos::Point{60, 43}));
    ui.window_order_out(overlay);
    // This point lies outside the app's window. With the overlay gone nothing is left there, and
    // the answer is window 0.
    EXPECT_EQ(ws.find_window_and_owner(cid, 0, 1, 0, {1700, 1100}).window_id, 0u);
}

TEST_F(WindowServer, BackgroundTabsLeaveTheListsButKeepTheirIds) {
    macos::Pid pid = launch("Browser", 1);
    macos::WindowId first = desktop->process(pid)->focused_window;
    // The new tab becomes the selected one, so `first` is now in the background with the same
    // frame.
    macos::WindowId tab = desktop->add_tab(first, "Second tab");
    EXPECT_EQ(desktop->window(tab)->frame, desktop->window(first)->frame);
    auto& ws = ports->window_server();
    auto cid = ws.main_connection_id();
    macos::WindowId ids[] = {first, tab};
    auto records = *ws.query_windows(cid, ids);
    // Both ids still get a record. What marks the background tab is bit 0 of its tags, cleared for
    // `first` and set for `tab`.
    EXPECT_EQ(records[0].tags & 1, 0u);
    EXPECT_EQ(records[1].tags & 1, 1u);
    auto on_screen = *ws.copy_window_list_info(17, 0, macos::window_info_key::number);
    ASSERT_EQ(on_screen.size(), 1u);
    EXPECT_EQ(on_screen[0].window_number, tab);
    // Selecting the other tab swaps which window is listed and moves the app's focus along with
    // it.
    desktop->select_tab(first);
    EXPECT_EQ((*ws.copy_window_list_info(17, 0, macos::window_info_key::number))[0].window_number, first);
    EXPECT_EQ(desktop->process(pid)->focused_window, first);
}

TEST_F(WindowServer, BrightnessAndCursorAreKept) {
    macos::Pid pid = launch("Editor", 1);
    macos::WindowId window = desktop->process(pid)->focused_window;
    auto& ws = ports->window_server();
    auto cid = ws.main_connection_id();
    macos::WindowId ids[] = {window};
    // A negative level is stored as given, with no limit to a range starting at 0.
    float levels[] = {-0.4f};
    EXPECT_EQ(ws.set_window_list_brightness(cid, ids, levels), 0);
    EXPECT_FLOAT_EQ(desktop->window(window)->brightness, -0.4f);
    ports->displays().warp_mouse_cursor_position({10, 20});
    EXPECT_EQ(ws.current_cursor_location(cid).location, (macos::Point{10, 20}));
    // A warp both moves the cursor and is recorded, so tests can check where it is and that it was
    // moved just once.
    EXPECT_THAT(desktop->cursor_warps(), ElementsAre(macos::Point{10, 20}));
}

}  // namespace
}  // namespace korvix::sim::testing
