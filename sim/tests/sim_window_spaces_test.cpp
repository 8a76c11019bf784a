// Which Space a window belongs to when it goes to another display: by its
// frame, the Space of the display that holds most of it, and by a move to a
// Space of another display, a frame on that display.

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

// The laptop's display and a 1920x1080 one at its right, as add-display puts
// it, with two Spaces.
class WindowSpaces : public SimTest {
protected:
    WindowSpaces() {
        second = desktop->add_display({{{1728, 0}, {1920, 1080}}, 24, 0, 1, 2});
        editor = launch("Editor", 1);
        window = desktop->process(editor)->focused_window;
        desktop->user_set_frame(window, kHome);
    }

    static constexpr macos::Rect kHome{{100, 100}, {500, 400}};

    macos::SpaceId current_space(macos::DisplayId display) {
        for (const SimDisplay& d : desktop->snapshot().displays)
            if (d.id == display) return d.current_space;
        return 0;
    }
    std::vector<macos::SpaceId> spaces_of(macos::DisplayId display) {
        for (const SimDisplay& d : desktop->snapshot().displays)
            if (d.id == display) return d.spaces;
        return {};
    }
    macos::SpaceId space() { return desktop->window(window)->space; }
    macos::Rect frame() { return desktop->window(window)->frame; }
    // Whether the window server lists the window among those on screen.
    bool on_screen() {
        auto& ws = ports->window_server();
        const auto listed = ws.copy_window_list_info(macos::window_list_option::on_screen_only, 0,
                                                  macos::window_info_key::number);
        if (!listed) return false;
        for (const auto& info : *listed)
            if (info.window_number == std::int64_t(window)) return true;
        return false;
    }

    macos::DisplayId second = 0;
    macos::Pid editor = 0;
    macos::WindowId window = 0;
};

TEST_F(WindowSpaces, AMovedWindowBelongsToTheDisplayHoldingMostOfIt) {
    const macos::SpaceId first_space = current_space(1), second_space = current_space(second);
    struct Case {
        const char* what;
        macos::Rect frame;
        macos::SpaceId expected;
    };
    const Case cases[] = {
        {"mostly on the second display", {{1600, 100}, {500, 400}}, second_space},
        {"a sliver left on the first", {{1718, 100}, {500, 400}}, second_space},
        {"wholly on the second", {{2000, 100}, {500, 400}}, second_space},
        {"mostly on the first", {{1500, 100}, {400, 400}}, first_space},
        {"evenly across both: where it was", {{1478, 100}, {500, 400}}, first_space},
        {"off every display: where it was", {{-2000, 100}, {500, 400}}, first_space},
        {"beyond both corners: where it was", {{1800, 1090}, {500, 400}}, first_space},
    };
    for (const Case& c : cases) {
        desktop->user_set_frame(window, kHome);
        ASSERT_EQ(space(), first_space);
        desktop->user_set_frame(window, c.frame);
        EXPECT_EQ(space(), c.expected) << c.what;
    }

    // And back: mostly on the first display again, on its current Space.
    desktop->user_set_frame(window, {{2000, 100}, {500, 400}});
    desktop->user_set_frame(window, {{1400, 100}, {500, 400}});
    EXPECT_EQ(space(), first_space);
}

TEST_F(WindowSpaces, EveryWayAWindowMovesTakesItToTheOtherDisplay) {
    auto& ax = ports->accessibility();
    struct Path {
        const char* what;
        std::function<void()> move;
    };
    const Path paths[] = {
        {"the user drags its title bar", [&] { desktop->drag({300, 110}, {1900, 110}, 8); }},
        {"a program writes its position",
         [&] {
             auto element = std::get<macos::AxElement>(
                 ax.copy_attribute_value(*ax.create_application(editor), "AXFocusedWindow").value);
             ASSERT_EQ(ax.set_attribute_value(element, "AXPosition", macos::Point{1700, 100}), 0);
         }},
        {"the application moves it without telling",
         [&] { desktop->set_frame_quietly(window, {{1700, 100}, {500, 400}}); }},
        {"it grows across the edge",
         [&] { desktop->user_set_frame(window, {{1500, 100}, {1000, 400}}); }},
    };
    for (const Path& path : paths) {
        desktop->user_set_frame(window, kHome);
        ASSERT_EQ(space(), current_space(1));
        path.move();
        EXPECT_EQ(space(), current_space(second)) << path.what;
        EXPECT_TRUE(on_screen()) << path.what;
    }

    // A window that opens mostly on the second display is born there.
    OpenWindowRequest request;
    request.spec.frame = macos::Rect{{1700, 200}, {600, 400}};
    const macos::WindowId born = desktop->open_window(editor, request);
    EXPECT_EQ(desktop->window(born)->space, current_space(second));
}

TEST_F(WindowSpaces, ItJoinsTheSpaceTheOtherDisplayShowsAndItsSheetGoesAlong) {
    const std::vector<macos::SpaceId> spaces = spaces_of(second);
    ASSERT_EQ(spaces.size(), 2u);
    desktop->switch_space(second, spaces[1]);
    const macos::WindowId sheet = desktop->open_sheet(window, "Save");
    desktop->user_set_frame(window, {{2000, 300}, {500, 400}});
    EXPECT_EQ(space(), spaces[1]);
    EXPECT_EQ(desktop->window(sheet)->space, spaces[1]);
}

TEST_F(WindowSpaces, ASpaceOfAnotherDisplayTakesTheWindowThereAndAMoveOnThatDisplayKeepsIt) {
    const std::vector<macos::SpaceId> spaces = spaces_of(second);
    ASSERT_EQ(spaces.size(), 2u);
    recorder.observe_app(editor);
    take();

    // The Space the second display shows: the window stands at the same place on it.
    desktop->move_window_to_space(window, spaces[0]);
    EXPECT_EQ(space(), spaces[0]);
    EXPECT_EQ(frame(), (macos::Rect{{1828, 100}, {500, 400}}));
    EXPECT_TRUE(on_screen());
    EXPECT_THAT(take(), ::testing::Contains("AXWindowMoved w" + std::to_string(window)));

    // A move on that display is not pulled back.
    desktop->user_set_frame(window, {{2400, 200}, {600, 500}});
    EXPECT_EQ(space(), spaces[0]);
    EXPECT_EQ(frame(), (macos::Rect{{2400, 200}, {600, 500}}));

    // Its other Space: the window waits there, on that display, until it shows.
    desktop->move_window_to_space(window, spaces[1]);
    EXPECT_EQ(space(), spaces[1]);
    EXPECT_EQ(frame(), (macos::Rect{{2400, 200}, {600, 500}})) << "the same display: it stays put";
    EXPECT_FALSE(on_screen());
    desktop->switch_space(second, spaces[1]);
    EXPECT_TRUE(on_screen());

    // Back to the first display's Space: near where it was, kept on that display.
    desktop->move_window_to_space(window, current_space(1));
    EXPECT_EQ(space(), current_space(1));
    EXPECT_EQ(frame(), (macos::Rect{{672, 200}, {600, 500}}));
    // Further right than the display it goes to is wide: 100 points stay on it.
    desktop->move_window_to_space(window, spaces[1]);
    desktop->user_set_frame(window, {{3428, 200}, {200, 300}});
    desktop->move_window_to_space(window, current_space(1));
    EXPECT_EQ(frame(), (macos::Rect{{1628, 200}, {200, 300}}));
}

// A full-screen Space holds the window it was made for and no other.
TEST_F(WindowSpaces, AFullScreenSpaceTakesNoOtherWindow) {
    const macos::WindowId other = desktop->open_window(editor, {});
    ASSERT_NE(other, 0u);
    desktop->set_full_screen(other, true);
    const macos::SpaceId full_screen = desktop->window(other)->space;
    const macos::SpaceId before = space();
    desktop->move_window_to_space(window, full_screen);
    EXPECT_EQ(space(), before);
    EXPECT_EQ(frame(), kHome);
}

// Focusing a window of the other display takes the active menu bar there, as
// on a Mac with a Space for each display, and a window of the first display
// brings it back; a focus that stays on the active display says nothing. The
// key window moved to the other display takes the menu bar along.
TEST_F(WindowSpaces, TheKeyWindowTakesTheActiveMenuBarToItsDisplay) {
    const macos::Pid notes = launch("Notes", 1);
    const macos::WindowId note = desktop->process(notes)->focused_window;
    desktop->user_set_frame(window, {{2000, 300}, {500, 400}});
    const std::string changed(macos::notification_name::active_display_did_change);
    recorder.listen_to_system();
    take();

    desktop->focus_window(window);
    EXPECT_EQ(desktop->snapshot().active_display, second);
    EXPECT_THAT(take(), ::testing::Contains(changed));
    desktop->focus_window(note);
    EXPECT_EQ(desktop->snapshot().active_display, 1u);
    EXPECT_THAT(take(), ::testing::Contains(changed));
    desktop->user_set_frame(window, kHome);
    desktop->focus_window(window);
    EXPECT_EQ(desktop->snapshot().active_display, 1u);
    EXPECT_THAT(take(), ::testing::Not(::testing::Contains(changed)));

    // The key window moved to the other display takes it along; another
    // application's window moved there does not.
    desktop->user_set_frame(window, {{2000, 300}, {500, 400}});
    EXPECT_EQ(desktop->snapshot().active_display, second);
    desktop->user_set_frame(window, kHome);
    EXPECT_EQ(desktop->snapshot().active_display, 1u);
    desktop->user_set_frame(note, {{2000, 300}, {500, 400}});
    EXPECT_EQ(desktop->snapshot().active_display, 1u);
}

}  // namespace
}  // namespace korvix::sim::testing
