// The handlers in the engine as `run` assembles it, on the simulated desktop:
// commands arrive on the event channel as key bindings send them, and their
// effect is read back from the desktop's windows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "ecs/query.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/commands/command_scene.h"
#include "sim/input_script.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "tests/desktop/engine/engine_on_desktop.h"

namespace korvix_engine::commands {
namespace {

using model::Entity;
using types::Command;
using types::Direction;
using types::Operation;

// Checks focus, width, stacking, centring, pausing and quitting by driving a whole engine frame by
// frame. Most tests use the fixture below: `press` only queues a command, an `app->update()` lets
// the engine take it, and the helpers then read the model or the desktop. The centring test
// instead injects key chords into a separately configured engine, so its commands pass through the
// bindings. Tests start by focusing the first column where they need a known window, and run
// enough frames for movement to end before they measure.
struct Desk : korvix_engine::testing::EngineOnDesktop {
    void frames(int count = 20) {
        for (int i = 0; i < count; ++i) {
            desktop.desktop->advance_time(std::chrono::milliseconds(20));
            app->update();
        }
    }
    // The assertion ends this helper, not the calling test, so a failed send is reported and the
    // test runs on.
    void press(Command command) { ASSERT_TRUE(sender->send(platform::events::Command{std::move(command)})); }
    void press(Operation operation) { press(Command::Window{std::move(operation)}); }
    // Heads come in strip order, so after focusing the first column `heads[0]` has the focus and
    // `heads[1]` is its eastern neighbour. An active workspace must exist, since the query's first
    // result is used unchecked.
    std::vector<Entity> heads() {
        return ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>>(world()).first()->column_heads();
    }
    std::optional<Entity> focused() { return ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world()).first(); }
    layout::Rect usable() {
        auto [entity, display] = *ecs::Query<Entity, model::Display, ecs::With<model::ActiveDisplayMarker>>(world()).first();
        return arrange::display_usable_area(world(), entity, display);
    }
    // Goes from the model's entity to the window id and asks the desktop, so a size the engine
    // decided on but never applied does not pass.
    layout::Rect frame(Entity window) { return frame_of(world().get<model::Window>(window)->window->id()); }
};

TEST(CommandsOnDesktop, TwoPressesInOneFrameMoveFocusOneColumnAFrame) {
    Desk desk;
    desk.press(Operation::Focus{Direction::first()});
    desk.frames();
    const std::vector<Entity> heads = desk.heads();
    ASSERT_GE(heads.size(), 3u);
    ASSERT_EQ(desk.focused(), heads[0]);

    // Both commands wait in the channel before a single update. One update must reach `heads[1]`
    // and the next `heads[2]`; the later run of 20 frames shows that neither is performed again.
    desk.press(Operation::Focus{Direction::east()});
    desk.press(Operation::Focus{Direction::east()});
    desk.app->update();
    EXPECT_EQ(desk.focused(), heads[1]);
    desk.app->update();
    EXPECT_EQ(desk.focused(), heads[2]);
    desk.frames();
    EXPECT_EQ(desk.focused(), heads[2]);
}

TEST(CommandsOnDesktop, WidthCommandsSizeTheWindowOnTheDesktopAndNothingReplaysAfterAPause) {
    Desk desk;
    desk.press(Operation::Focus{Direction::first()});
    desk.frames();
    const Entity window = *desk.focused();
    const std::int32_t usable = layout::width_of(desk.usable());

    desk.press(Operation::SetWidth{0.5});
    desk.frames();
    EXPECT_EQ(layout::width_of(desk.frame(window)), layout::ratio_extent(0.5, usable));
    // Cycling starts from the 0.5 set above, so the next width is the 0.66667 step.
    desk.press(Operation::Resize{types::ResizeDirection::Cycle});
    desk.frames();
    EXPECT_EQ(layout::width_of(desk.frame(window)), layout::ratio_extent(0.66667, usable));

    desk.service().paused = true;
    desk.press(Operation::Resize{types::ResizeDirection::Cycle});
    // These frames let the paused engine take the command and drop it. Resuming without them would
    // leave it queued, and it would then act as a fresh command.
    desk.frames(3);
    desk.service().paused = false;
    desk.frames();
    EXPECT_EQ(layout::width_of(desk.frame(window)), layout::ratio_extent(0.66667, usable))
        << "a command sent while paused is not performed after the resume";
}

TEST(CommandsOnDesktop, ASocketTargetLastsOneFrameThenKeysActOnTheFocusedWindowAgain) {
    Desk desk;
    desk.press(Operation::Focus{Direction::first()});
    desk.frames();
    const std::vector<Entity> heads = desk.heads();
    const Entity named = heads[1];
    const layout::Rect area = desk.usable();

    // The target differs from the focused `heads[0]`, so the outcome tells which of the two the
    // command obeyed.
    desk.world().resource_mut<model::CommandTarget>()->window = named;
    desk.press(Operation::FullWidth{});
    // A single update, because the target has to serve this command and be gone when the same
    // frame ends.
    desk.app->update();
    EXPECT_FALSE(desk.world().resource<model::CommandTarget>()->window) << "emptied at the end of the frame";
    desk.frames();
    EXPECT_TRUE(desk.world().has<model::FullWidthMarker>(named));
    EXPECT_EQ(layout::width_of(desk.frame(named)), layout::width_of(area));

    desk.press(Operation::FullWidth{});
    desk.frames();
    EXPECT_TRUE(desk.world().has<model::FullWidthMarker>(heads[0])) << "the key binding's window: the focused one";
    EXPECT_TRUE(desk.world().has<model::FullWidthMarker>(named)) << "the named window kept its state";
}

TEST(CommandsOnDesktop, StackingAndTabsChangeTheColumnsAndPostNotices) {
    Desk desk;
    desk.press(Operation::Focus{Direction::first()});
    desk.frames();
    const std::size_t columns = desk.heads().size();
    desk.press(Operation::Stack{true});
    desk.frames();
    EXPECT_EQ(desk.heads().size(), columns - 1);
    desk.press(Operation::ToggleTabbedDisplay{});
    desk.frames();
    // The pointer is kept across later frames and read again for the last check. The zero count
    // covers the stacking command too.
    const auto* notices = desk.world().resource<model::Notices>();
    EXPECT_EQ(notices->count, 0u) << "a stack takes tabs without a notice";

    // The last column was not part of the stacking, so toggling tabs there meets a lone window and
    // posts the notice.
    desk.press(Operation::Focus{Direction::last()});
    desk.frames();
    desk.press(Operation::ToggleTabbedDisplay{});
    desk.frames();
    EXPECT_EQ(notices->text, "stack-first");
}

// Centring scrolls the strip so that the window ends in the middle of the
// display, also when the key comes while the strip still glides to the last
// focus: windows are aimed a frame behind the gliding strip, and a scroll
// measured from such a window's aim ends off by the strip's last step.
TEST(CommandsOnDesktop, CentringEndsWithTheWindowInTheMiddleAlsoWhileTheStripGlides) {
    struct Case {
        const char* name;
        int frames_before;  // between focusing the last column and the centring key
    };
    // At 16 ms a frame, 120 frames give the strip 1.92 s to come to rest, while 1 frame sends the
    // centring key 16 ms after the focus key.
    const Case cases[] = {{"the strip at rest", 120}, {"one frame into the glide", 1}};
    for (const Case& c : cases) {
        // The application's speed and padding; no centring on focus, so that
        // the key alone centres.
        korvix_engine::testing::AssembledEngine e(
            "[options]\nanimation_speed = 25.555555555555557\ncenter_mode = \"never\"\n"
            "[padding]\ntop = 12\nright = 12\nbottom = 12\nleft = 12\n"
            "[bindings]\nwindow_center = \"ctrl + alt - c\"\nwindow_focus_first = \"ctrl + alt + cmd - left\"\n"
            "window_focus_last = \"ctrl + alt + cmd - right\"\n");
        // Only injects the events; the frames that follow deliver them. The chord must parse, as
        // the result is dereferenced unchecked.
        const auto key = [&](const char* chord) {
            for (const auto& event : korvix::sim::key_press(*korvix::sim::parse_chord(chord))) e.desktop.desktop->inject(event);
        };
        // Starting at the first column makes the jump to the last one a real glide.
        key("ctrl+alt+cmd+left");
        e.frames(120, std::chrono::milliseconds(16));
        key("ctrl+alt+cmd+right");
        e.frames(c.frames_before, std::chrono::milliseconds(16));
        key("ctrl+alt+c");
        e.frames(200, std::chrono::milliseconds(16));

        const Entity focused = *ecs::Query<Entity, ecs::With<model::FocusedMarker>>(e.world()).first();
        const layout::Rect frame = e.desktop.frame_of(e.world().get<model::Window>(focused)->window->id());
        const model::Display& display = *ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>>(e.world()).first();
        // Integer halving drops half a pixel for odd widths: x 200 and width 501 give 450, not
        // 450.5. The tolerance of 1 below absorbs this.
        const std::int32_t centre = frame.min.x + layout::width_of(frame) / 2;
        EXPECT_LE(std::abs(centre - display_centre(display).x), 1)
            << c.name << ": the window's centre at " << centre << ", the display's at " << display_centre(display).x;
    }
}

TEST(CommandsOnDesktop, QuitEndsTheEngineEvenWhilePaused) {
    Desk desk;
    desk.service().paused = true;
    // Unlike the resize sent during a pause, which is dropped, this command has to get through for
    // `run()` to return.
    desk.press(Command::Quit{});
    EXPECT_EQ(desk.app->run(), 0);
}

}  // namespace
}  // namespace korvix_engine::commands
