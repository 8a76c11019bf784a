// The mouse as a person uses it (presses, drags by the title bar, modifier keys),
// applications that answer focus requests their own way, windows that change or
// go behind everyone's back, and sheets of a window.

#include <gmock/gmock.h>

#include "sim/input_script.h"
#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

// Moves the mouse as a person would and sets up applications and windows that behave awkwardly,
// then reads the desktop's state, its input log or the recorder. No tap is installed, so presses
// and drags take effect without a pump; notifications still wait for take. The drag tests depend
// on exact coordinates, so place first gives the window a known frame.
class Pointer : public SimTest {
protected:
    // Sorting makes the index independent of the snapshot's order: index 0 is the app's lowest
    // window id. at throws if the app has fewer windows than asked for.
    macos::WindowId window_of(macos::Pid pid, int index = 0) {
        std::vector<macos::WindowId> ids;
        for (const SimWindow& w : desktop->snapshot().windows)
            if (w.pid == pid) ids.push_back(w.id);
        std::sort(ids.begin(), ids.end());
        return ids.at(std::size_t(index));
    }
    void place(macos::WindowId id, macos::Rect frame) { desktop->edit_window(id, [&](SimWindow& w) { w.frame = frame; }); }
};

TEST_F(Pointer, ADragByTheTitleBarMovesTheWindowAndOneByItsBodyDoesNot) {
    macos::Pid pid = launch("Editor", 1);
    const macos::WindowId id = window_of(pid);
    place(id, {{100, 100}, {400, 300}});
    recorder.observe_app(pid);
    // The press lands 10 points below the window's top edge, in the title bar. The pointer travels
    // by (200, 50), which takes the origin from (100, 100) to (300, 150).
    desktop->drag({300, 110}, {500, 160}, 4);
    EXPECT_EQ(desktop->window(id)->frame.origin, (macos::Point{300, 150}));
    EXPECT_THAT(take(), ::testing::Contains(::testing::HasSubstr("AXWindowMoved")));

    // The window now spans y 150 to 450, so this press is 150 points down, well below the title
    // bar.
    desktop->drag({400, 300}, {600, 300}, 4);  // the body
    EXPECT_EQ(desktop->window(id)->frame.origin, (macos::Point{300, 150}));
}

TEST_F(Pointer, ButtonsAndModifierKeysReachTheTaps) {
    launch("Editor", 1);
    auto flags = parse_modifier_flags("ctrl + cmd");
    ASSERT_TRUE(flags);
    EXPECT_EQ(*flags, macos::event_flag::left_control | macos::event_flag::control |
                          macos::event_flag::left_command | macos::event_flag::command);
    EXPECT_FALSE(parse_modifier_flags("ctrl + hyper"));
    // Two steps give two dragged events between the press and the release, and the modifier flags
    // go on all four.
    desktop->drag({10, 500}, {30, 500}, 2, MouseButton::Right, *flags);
    desktop->move_pointer({40, 500});
    std::vector<std::uint32_t> types;
    for (const InputLogEntry& entry : desktop->input_log()) {
        types.push_back(entry.event.type);
        // The plain pointer move at the end was made without modifiers, so it is left out of the
        // flag check.
        if (entry.event.type != macos::event_type::mouse_moved) {
            EXPECT_EQ(entry.event.flags, *flags);
        }
    }
    EXPECT_THAT(types, ::testing::ElementsAre(macos::event_type::right_mouse_down, macos::event_type::right_mouse_dragged,
                                              macos::event_type::right_mouse_dragged, macos::event_type::right_mouse_up,
                                              macos::event_type::mouse_moved));
}

TEST_F(Pointer, AnApplicationAnswersAFocusRequestItsOwnWay) {
    struct Case {
        FocusAnswer answer;
        int redirect_to;  // window index, -1 for none
        int focused;      // window index after the request for window 1
    };
    // The last window, index 2, has focus after the launch. A request for window 1 gives 1 if
    // obeyed, leaves 2 if ignored, and gives 0 if redirected there.
    const Case cases[] = {{FocusAnswer::Obey, -1, 1}, {FocusAnswer::Ignore, -1, 2}, {FocusAnswer::Redirect, 0, 0}};
    for (const Case& c : cases) {
        // A new world for each case keeps one case's answer and focus from leaking into the next.
        auto world = std::make_shared<SimDesktop>(empty_world(), true);
        auto client = connect_in_process(world);
        AppSpec app;
        app.name = "Editor";
        for (int i = 0; i < 3; ++i) app.windows.push_back(WindowSpec{"W" + std::to_string(i)});
        const macos::Pid pid = world->launch_app(app);
        std::vector<macos::WindowId> ids;
        for (const SimWindow& w : world->snapshot().windows) ids.push_back(w.id);
        std::sort(ids.begin(), ids.end());
        // The Ignore case proves something only if focus starts on a window other than the one
        // requested.
        ASSERT_EQ(world->process(pid)->focused_window, ids[2]);
        world->set_focus_answer(pid, c.answer, c.redirect_to < 0 ? 0 : ids[std::size_t(c.redirect_to)]);
        auto& server = client->window_server();
        server.set_front_process_with_options(world->process(pid)->psn, ids[1], 0x200);
        EXPECT_EQ(world->process(pid)->focused_window, ids[std::size_t(c.focused)]) << int(c.answer);
        // A person's click is obeyed whatever the answer.
        world->focus_window(ids[1]);
        EXPECT_EQ(world->process(pid)->focused_window, ids[1]) << int(c.answer);
    }
}

TEST_F(Pointer, AWindowCanChangeOrGoWithoutANotification) {
    macos::Pid pid = launch("Editor", 2);
    const macos::WindowId a = window_of(pid, 0), b = window_of(pid, 1);
    recorder.observe_app(pid);
    recorder.observe_window(pid, a);
    recorder.observe_window(pid, b);
    take();
    // The observers registered above would report an ordinary move; this one changes the frame and
    // queues no callback.
    desktop->set_frame_quietly(a, {{10, 50}, {500, 400}});
    EXPECT_EQ(desktop->window(a)->frame, (macos::Rect{{10, 50}, {500, 400}}));
    desktop->close_window_quietly(b);
    EXPECT_FALSE(desktop->window(b));
    EXPECT_THAT(take(), ::testing::IsEmpty());
    // With no callback to go by, a client can learn that the window is gone by asking the window
    // server, which no longer has it ordered in.
    const auto ordered = ports->window_server().window_is_ordered_in(ports->window_server().main_connection_id(), b);
    EXPECT_FALSE(ordered.ordered_in);
}

TEST_F(Pointer, ASheetIsAnAssociatedChildOfItsWindow) {
    macos::Pid pid = launch("Editor", 1);
    const macos::WindowId parent = window_of(pid);
    place(parent, {{100, 100}, {600, 400}});
    const macos::WindowId sheet = desktop->open_sheet(parent, "Save");
    // 0 stands for no window opened, as the unknown parent at the end shows.
    ASSERT_NE(sheet, 0u);
    EXPECT_EQ(desktop->window(sheet)->role, "AXSheet");
    EXPECT_EQ(desktop->window(sheet)->pid, pid);
    // The link is recorded on the parent, so a client can get from a window to its sheets. It is
    // checked before the drawer is opened.
    EXPECT_THAT(desktop->window(parent)->associated, ::testing::ElementsAre(sheet));
    const macos::Rect f = desktop->window(sheet)->frame;
    // The parent spans x 100 to 700, and the sheet has to stay within that width.
    EXPECT_GE(f.origin.x, 100);
    EXPECT_LE(f.max_x(), 700);
    // The third argument turns the sheet into a drawer, which differs here by its role.
    EXPECT_EQ(desktop->window(desktop->open_sheet(parent, "Tools", true))->role, "AXDrawer");
    EXPECT_EQ(desktop->open_sheet(99999, "Nobody's"), 0u);
}

}  // namespace
}  // namespace korvix::sim::testing
