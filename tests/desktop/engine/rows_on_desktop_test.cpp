// Rows of virtual workspaces in the engine as `run` assembles it, driven by
// key presses on the simulated desktop: whatever row command the user presses,
// the desktop shows the windows of the row in use only, laid out, and a pause
// and resume puts them back where the layout wants them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "engine/layout/strip_relocation.h"
#include "engine/manager/display.h"
#include "sim/input_script.h"

namespace korvix_engine::workspaces {
namespace {

using namespace std::chrono_literals;
using namespace model;

// The application's row keys, and keys for the row commands it has none for;
// the application's edge padding, which leaves a parked row's windows wholly
// beyond the display's usable area.
constexpr const char* kRowKeys =
    "[options]\n"
    "[padding]\n"
    "top = 12\n"
    "right = 12\n"
    "bottom = 12\n"
    "left = 12\n"
    "[bindings]\n"
    "window_virtualnum_1 = \"ctrl + alt + cmd - 1\"\n"
    "window_virtualnum_2 = \"ctrl + alt + cmd - 2\"\n"
    "window_virtualnum_4 = \"ctrl + alt + cmd - 4\"\n"
    "window_virtualmovenum_1 = \"ctrl + alt + cmd + shift - 1\"\n"
    "window_virtualmovenum_2 = \"ctrl + alt + cmd + shift - 2\"\n"
    "window_focus_3 = \"ctrl + alt - 3\"\n"
    "window_virtualmovenum_3 = \"ctrl + alt + cmd + shift - 3\"\n"
    "togglepause = \"ctrl + alt - q\"\n"
    "window_virtualsendnum_3 = \"ctrl + alt - f1\"\n"
    "window_virtual_south = \"ctrl + alt - f2\"\n"
    "window_virtual_north = \"ctrl + alt - f3\"\n"
    "window_virtualmove_south = \"ctrl + alt - f4\"\n"
    "window_virtualsend_north = \"ctrl + alt - f5\"\n";

struct RowsOnDesktop : korvix_engine::testing::AssembledEngine {
    RowsOnDesktop() : AssembledEngine(kRowKeys) { frames(40); }

    void frames(int count = 60) { AssembledEngine::frames(count, 16ms); }
    void key(const std::string& chord) {
        const auto parsed = korvix::sim::parse_chord(chord);
        ASSERT_TRUE(parsed) << chord;
        for (const auto& event : korvix::sim::key_press(*parsed)) desktop.desktop->inject(event);
        frames();
    }
    Entity in_use() {
        return *ecs::Query<Entity, ecs::With<LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world()).first();
    }
    const LayoutStrip& strip(Entity e) { return *world().get<LayoutStrip>(e); }
    std::optional<Entity> focused() {
        for (Entity e : ecs::Query<Entity, ecs::With<FocusedMarker>>(world())) return e;
        return std::nullopt;
    }
    layout::Rect frame_of(Entity window) { return desktop.frame_of((*world().get<Window>(window))->id()); }
    Display display() {
        std::optional<Display> found;
        for (const Display& d : ecs::Query<Display, ecs::With<ActiveDisplayMarker>>(world())) found = d;
        return *found;
    }

    // Every window of the row in use stands where the layout puts it: its strip's
    // origin plus its place in the strip, full height in its single-window
    // column. Every window of another row is parked with its row, off the
    // display but for the corner the parking leaves (a row made hidden is
    // parked in the usable area's corner, one hidden later in the display's).
    void expect_only_the_row_in_use_shows(const std::string& when) {
        const Entity row = in_use();
        const layout::Rect usable =
            manager::display::actual_display_bounds(display(), std::nullopt, *world().resource<config::Config>());
        const layout::Point parked = layout::parked_row_origin(usable.max);
        const Position origin = *world().get<Position>(row);
        for (auto [window, place, handle] : ecs::Query<Entity, LayoutPosition, Window>(world())) {
            const layout::Rect frame = frame_of(window);
            const std::string which = when + ": window " + std::to_string(handle->id()) + " at " +
                                      std::to_string(frame.min.x) + ", " + std::to_string(frame.min.y);
            if (strip(row).contains(window)) {
                if (frame.min.x < usable.min.x || frame.max.x > usable.max.x) continue;  // scrolled aside
                EXPECT_EQ(frame.min.x, origin.x + place.x) << which;
                EXPECT_EQ(frame.min.y, origin.y + place.y) << which;
                EXPECT_EQ(layout::height_of(frame), layout::height_of(usable)) << which << ": full height";
            } else {
                EXPECT_GE(frame.min.x, parked.x) << which << ": a window of a hidden row shows beside the row in use";
                EXPECT_GE(frame.min.y, parked.y) << which << ": a window of a hidden row shows above its corner";
            }
        }
    }
    void pause_and_resume() {
        key("ctrl+alt+q");
        key("ctrl+alt+q");
    }
};

TEST(RowsOnDesktop, MovingTheFocusedWindowToARowAndFollowingShowsThatRowAlone) {
    RowsOnDesktop engine;
    const Entity home = engine.in_use();
    ASSERT_GE(engine.strip(home).column_count(), 3u);
    const auto moving = engine.focused();
    ASSERT_TRUE(moving);

    engine.key("ctrl+alt+cmd+shift+3");
    const Entity third = engine.in_use();
    ASSERT_NE(third, home);
    EXPECT_EQ(engine.strip(third).virtual_index, 2u);
    EXPECT_EQ(engine.strip(third).all_windows(), std::vector<Entity>{*moving});
    EXPECT_TRUE(engine.world().has<PreviousStripPosition>(home)) << "the first row is hidden";
    engine.expect_only_the_row_in_use_shows("after the move");

    engine.pause_and_resume();
    EXPECT_EQ(engine.in_use(), third);
    engine.expect_only_the_row_in_use_shows("after pause and resume");
}

TEST(RowsOnDesktop, EveryRowCommandShowsTheRowInUseAlone) {
    struct Step {
        const char* chord;
        std::uint32_t row;  // the row in use afterwards, as the user counts
        const char* what;
    };
    const std::vector<Step> steps = {
        {"ctrl+alt+cmd+shift+2", 2, "move to row 2 and follow"},
        {"ctrl+alt+cmd+1", 1, "switch to row 1"},
        {"ctrl+alt+cmd+2", 2, "switch to row 2"},
        {"ctrl+alt+cmd+1", 1, "back to row 1"},
        {"ctrl+alt+f1", 1, "send to row 3 and stay"},
        {"ctrl+alt+f2", 2, "next row"},
        {"ctrl+alt+f2", 3, "next row again"},
        {"ctrl+alt+f3", 2, "previous row"},
        {"ctrl+alt+cmd+1", 1, "back to row 1 again"},
        {"ctrl+alt+f4", 2, "move down a row and follow"},
        {"ctrl+alt+f5", 2, "send up a row and stay"},
        {"ctrl+alt+cmd+4", 4, "switch to a new row 4"},
        {"ctrl+alt+cmd+1", 1, "back to row 1 once more"},
    };
    RowsOnDesktop engine;
    for (const Step& step : steps) {
        engine.key(step.chord);
        EXPECT_EQ(engine.strip(engine.in_use()).virtual_index + 1, step.row) << step.what;
        engine.expect_only_the_row_in_use_shows(step.what);
    }
    engine.pause_and_resume();
    engine.expect_only_the_row_in_use_shows("after pause and resume");
}

// Sent to another row and back, the window comes back into the row in use
// wholly in view, focused, at the size it had.
TEST(RowsOnDesktop, AWindowMovedToAnotherRowAndBackIsShownFocused) {
    RowsOnDesktop engine;
    engine.key("ctrl+alt+3");
    const auto moving = engine.focused();
    ASSERT_TRUE(moving);
    const Entity home = engine.in_use();
    const auto index = engine.strip(home).index_of(*moving);
    ASSERT_TRUE(index && *index > 0 && *index + 1 < engine.strip(home).column_count()) << "a window in the middle";
    const layout::Rect before = engine.frame_of(*moving);

    engine.key("ctrl+alt+cmd+shift+2");
    ASSERT_NE(engine.in_use(), home);
    engine.key("ctrl+alt+cmd+shift+1");
    ASSERT_EQ(engine.in_use(), home);
    EXPECT_EQ(engine.focused(), moving);
    const layout::Rect usable = manager::display::actual_display_bounds(engine.display(), std::nullopt,
                                                                        *engine.world().resource<config::Config>());
    const layout::Rect after = engine.frame_of(*moving);
    EXPECT_GE(after.min.x, usable.min.x);
    EXPECT_LE(after.max.x, usable.max.x);
    EXPECT_EQ(layout::width_of(after), layout::width_of(before));
    engine.expect_only_the_row_in_use_shows("back on row 1");
}

}  // namespace
}  // namespace korvix_engine::workspaces
