// What the desktop shows once the engine as Korvix runs it has come to rest:
// every window the model places on a display drawn there at the model's place
// and size (a display cuts a window only at its far edges), a size the user
// gave kept, windows waiting out of sight on their own display and Space, and
// a layout that rests at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ecs/hierarchy.h"
#include "engine/ecs/model/components.h"
#include "tests/desktop/engine/configured_engine.h"

namespace korvix_engine::testing {
namespace {

namespace sim = korvix::sim;
namespace macos = platform::macos;
using layout::Rect;

// The desktop's displays, each with its frame below the menu bar and the Space it shows.
struct ShownDisplay {
    macos::DisplayId id;
    Rect bounds;
    Rect visible;
    macos::SpaceId space;
};
std::vector<ShownDisplay> shown_displays(ConfiguredEngine& e) {
    std::vector<ShownDisplay> out;
    for (const sim::SimDisplay& d : e.desktop.desktop->snapshot().displays) {
        const auto x = std::int32_t(d.bounds.origin.x), y = std::int32_t(d.bounds.origin.y);
        const auto w = std::int32_t(d.bounds.size.width), h = std::int32_t(d.bounds.size.height);
        out.push_back({d.id, {{x, y}, {x + w, y + h}}, {{x, y + std::int32_t(d.menu_bar_height)}, {x + w, y + h}}, d.current_space});
    }
    return out;
}

// The most a window waiting at an edge shows of itself with Korvix's
// configuration: its sliver of 10 points, beside the 12 points of padding.
constexpr std::int32_t kSliver = 22;

bool overlaps(const Rect& a, const Rect& b) {
    return std::max(a.min.x, b.min.x) < std::min(a.max.x, b.max.x) &&
           std::max(a.min.y, b.min.y) < std::min(a.max.y, b.max.y);
}

// Along one axis, whether the desktop's extent is the model's: the same (to
// the point a landed resize may be off), or, where the model's frame reaches
// past the display's far edge, cut there.
bool extent_drawn(std::int32_t shown_end, std::int32_t placed_end, std::int32_t far_edge) {
    return std::abs(shown_end - placed_end) <= 1 ||
           (placed_end > far_edge && shown_end >= far_edge && shown_end < placed_end);
}

// Every tiled window the model places wholly or partly on a display's visible
// frame that the desktop draws elsewhere, at another size, or not on the Space
// that display shows; and every two tiled windows in view (more than a sliver
// of them) overlapping on one display that are not tabs of one column.
std::string misdrawn(ConfiguredEngine& e) {
    std::string wrong;
    const std::vector<ShownDisplay> displays = shown_displays(e);
    struct Shown {
        std::string title;
        Rect frame;
        ecs::Entity entity;
    };
    std::vector<Shown> on_screen;
    for (const sim::SimWindow& w : e.desktop.desktop->snapshot().windows) {
        const std::optional<ecs::Entity> entity = [&]() -> std::optional<ecs::Entity> {
            for (auto [tiled, window] : ecs::Query<ecs::Entity, model::Window, ecs::Without<model::Unmanaged>>(e.world()))
                if (window->id() == w.id) return tiled;
            return std::nullopt;
        }();
        if (!entity || !w.ordered_in) continue;
        const Rect placed = e.placed(w.title);
        const Rect shown = e.desktop.frame_of(w.id);
        for (const ShownDisplay& d : displays) {
            if (!overlaps(placed, d.visible)) continue;
            const bool drawn = shown.min == placed.min && extent_drawn(shown.max.x, placed.max.x, d.bounds.max.x) &&
                               extent_drawn(shown.max.y, placed.max.y, d.bounds.max.y) && w.space == d.space;
            if (!drawn)
                wrong += w.title + ": placed " + frame_text(placed) + ", shown " + frame_text(shown) + " on Space " +
                         std::to_string(w.space) + "\n";
            // Columns waiting at an edge show their slivers there, one over another.
            const Rect seen{{std::max(shown.min.x, d.visible.min.x), std::max(shown.min.y, d.visible.min.y)},
                            {std::min(shown.max.x, d.visible.max.x), std::min(shown.max.y, d.visible.max.y)}};
            if (w.space == d.space && layout::width_of(seen) > kSliver && layout::height_of(seen) > kSliver)
                on_screen.push_back({w.title, shown, *entity});
            break;
        }
    }
    for (std::size_t i = 0; i < on_screen.size(); ++i)
        for (std::size_t j = i + 1; j < on_screen.size(); ++j) {
            if (!overlaps(on_screen[i].frame, on_screen[j].frame)) continue;
            // Windows of a stack shown as tabs share one frame.
            bool tabs = false;
            for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(e.world()))
                if (const auto index = strip.index_of(on_screen[i].entity)) {
                    const auto other = strip.index_of(on_screen[j].entity);
                    tabs = tabs || (other && *other == *index && strip.is_tabbed_stack(strip.columns()[*index]));
                }
            if (!tabs)
                wrong += on_screen[i].title + " " + frame_text(on_screen[i].frame) + " covers " + on_screen[j].title +
                         " " + frame_text(on_screen[j].frame) + "\n";
        }
    return wrong;
}

// The desktop's current listing, for messages.
std::string listing(ConfiguredEngine& e) {
    std::string text;
    for (const sim::SimWindow& w : e.desktop.desktop->snapshot().windows)
        text += "  " + w.title + " " + frame_text(e.desktop.frame_of(w.id)) + " Space " + std::to_string(w.space) +
                (w.ordered_in ? "" : " (not shown)") + "\n";
    return text;
}

const char* const kTerminal = "zsh — 80×24";

// A stack shown as tabs, evened out while the windows still glide from the
// stacking: the layout gives every tab the column's height, and the resize
// toward half of it ends there instead of being taken up again every frame.
TEST(SettledFrames, ATabbedStackEvenedOutWhileItGlidesComesToRest) {
    ConfiguredEngine e;
    e.press("ctrl+alt+l");
    e.frames(30);
    e.press("ctrl+alt+s");
    e.frames(18);
    e.press("ctrl+alt+t");
    e.frames(5);
    e.press("ctrl+alt+0");
    EXPECT_TRUE(e.settle()) << "still resizing\n" << listing(e);
    EXPECT_EQ(e.shown("Start Page"), e.shown("Korvix — Documentation")) << listing(e);
    EXPECT_EQ(misdrawn(e), "");
}

// A column hanging off the display's left edge, narrowed by the user at its
// right edge: a display cuts a window only at its far edges, so the size is
// the user's, and the column keeps it when focus brings it into view.
TEST(SettledFrames, AUsersResizeOfAColumnHangingOffTheLeftEdgeIsKept) {
    ConfiguredEngine e;
    e.request("focus", R"({"direction":"last"})");
    ASSERT_TRUE(e.settle());
    const Rect before = e.shown(kTerminal);
    ASSERT_LT(before.min.x, 0) << listing(e);
    ASSERT_GT(before.max.x, 0) << listing(e);
    const std::int32_t narrower = layout::width_of(before) - 100;
    e.desktop.desktop->user_set_frame(
        e.id_of(kTerminal), {{double(before.min.x), double(before.min.y)}, {double(narrower), double(layout::height_of(before))}});
    ASSERT_TRUE(e.settle());
    EXPECT_EQ(layout::width_of(e.placed(kTerminal)), narrower) << "the model takes the user's width";
    e.request("focus", R"({"direction":"left"})");
    ASSERT_TRUE(e.settle());
    EXPECT_EQ(layout::width_of(e.shown(kTerminal)), narrower) << listing(e);
    EXPECT_EQ(misdrawn(e), "");
}

// Columns the display's right edge held short while they waited there, carried
// to hang off its left edge by sending a window away and back: each is sent
// its size again where the display leaves it room, so the strip shows no
// sliver of a column and no hole beside it.
TEST(SettledFrames, AColumnCarriedFromTheFarEdgeToTheNearOneShowsItsWidth) {
    ConfiguredEngine e;
    for (const char* chord : {"ctrl+alt+3", "ctrl+alt+cmd+shift+2", "ctrl+alt+cmd+shift+1"}) {
        e.press(chord);
        ASSERT_TRUE(e.settle()) << chord;
    }
    EXPECT_EQ(misdrawn(e), "") << listing(e);
}

// A vertical strip scrolled down: rows above the display, wholly or partly,
// cannot stand there on a Mac (a window's top stays below the menu bar), so
// they wait at the bottom edge as rows below it do, and rows coming into view
// from there show at their row's size.
TEST(SettledFrames, RowsAboveAVerticalStripsDisplayWaitAtItsBottomEdge) {
    ConfiguredEngine e;
    e.request("set-axis", R"({"axis":"vertical"})");
    ASSERT_TRUE(e.settle());
    for (const char* chord : {"ctrl+alt+4", "ctrl+alt+j", "ctrl+alt+1", "ctrl+alt+k"}) {
        e.press(chord);
        ASSERT_TRUE(e.settle()) << chord;
        EXPECT_EQ(misdrawn(e), "") << "after " << chord << "\n" << listing(e);
    }
}

// A second display to the right: windows waiting in a grid, or behind a layout
// focus, wait where no part of them shows on it, and stay on their own Space.
TEST(SettledFrames, WindowsWaitingInAFixedLayoutNeverShowOnTheDisplayBeside) {
    ConfiguredEngine e;
    sim::DisplaySpec beside;
    beside.bounds = {{1728, 0}, {2560, 1440}};
    e.desktop.desktop->add_display(beside);
    ASSERT_TRUE(e.settle());
    const auto on_first_display = [&] {
        std::string away;
        const macos::SpaceId first = shown_displays(e).front().space;
        for (const sim::SimWindow& w : e.desktop.desktop->snapshot().windows)
            if (w.space != first) away += w.title + " on Space " + std::to_string(w.space) + "\n";
        return away;
    };
    e.request("set-layout", R"({"mode":"grid","slots":2})");
    ASSERT_TRUE(e.settle());
    EXPECT_EQ(on_first_display(), "") << "in the grid\n" << listing(e);
    EXPECT_EQ(misdrawn(e), "");
    e.press("ctrl+alt+g");
    ASSERT_TRUE(e.settle());
    EXPECT_EQ(on_first_display(), "") << "behind the layout focus\n" << listing(e);
    EXPECT_EQ(misdrawn(e), "");
}

// A native tab opened in a column the display's edge holds short (not the
// focused one) joins that column at its width, in front, instead of taking a
// sliver column of its own; so does one opened in a column partly in view.
TEST(SettledFrames, ANewTabJoinsItsWindowsColumnAtTheColumnsWidth) {
    for (const char* title : {"Shopping", "Start Page"}) {
        ConfiguredEngine e;
        const ecs::Entity window = e.window(title);
        const std::int32_t width = e.world().get<model::Bounds>(window)->width;
        const macos::WindowId tab = e.desktop.desktop->add_tab(e.id_of(title), "New tab");
        ASSERT_TRUE(e.settle()) << title;
        const ecs::Entity tab_entity = e.window("New tab");
        std::size_t columns = 0;
        for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>>(e.world())) {
            columns = strip.columns().size();
            const auto index = strip.index_of(window);
            ASSERT_TRUE(index) << title;
            EXPECT_EQ(strip.columns()[*index].windows(), (std::vector<ecs::Entity>{tab_entity, window})) << title;
        }
        EXPECT_EQ(columns, 7u) << title;
        EXPECT_EQ(e.world().get<model::Bounds>(tab_entity)->width, width) << title;
        EXPECT_EQ(e.world().get<model::Bounds>(window)->width, width) << title;
        EXPECT_NE(tab, 0u);
        EXPECT_EQ(misdrawn(e), "") << title << "\n" << listing(e);
    }
}

// A window waiting past the first display's edge, moved by the user to the
// Space a second display shows: it stays there, in that Space's strip, and
// the first display's layout does not pull it back.
TEST(SettledFrames, AWindowMovedToTheSpaceOfAnotherDisplayStaysThere) {
    ConfiguredEngine e;
    sim::DisplaySpec beside;
    beside.bounds = {{1728, 0}, {1920, 1080}};
    const macos::DisplayId second = e.desktop.desktop->add_display(beside);
    ASSERT_TRUE(e.settle());
    macos::SpaceId space = 0;
    for (const sim::SimDisplay& d : e.desktop.desktop->snapshot().displays)
        if (d.id == second) space = d.current_space;
    const macos::WindowId finder = e.id_of("Recents");
    e.desktop.desktop->move_window_to_space(finder, space);
    ASSERT_TRUE(e.settle());
    for (const char* chord : {"ctrl+alt+l", "ctrl+alt+h"}) {
        e.press(chord);
        ASSERT_TRUE(e.settle()) << chord;
    }
    EXPECT_EQ(e.desktop.desktop->window(finder)->space, space) << listing(e);
    const ecs::Entity window = e.window("Recents");
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(e.world()))
        EXPECT_EQ(strip.contains(window), strip.id == space) << "the strip of Space " << strip.id;
    // The only column there: wholly on that display.
    Rect visible{};
    for (const ShownDisplay& d : shown_displays(e))
        if (d.id == second) visible = d.visible;
    const Rect shown = e.desktop.frame_of(finder);
    EXPECT_TRUE(shown.min.x >= visible.min.x && shown.min.y >= visible.min.y && shown.max.x <= visible.max.x &&
                shown.max.y <= visible.max.y)
        << listing(e);
    EXPECT_EQ(misdrawn(e), "") << listing(e);
}

}  // namespace
}  // namespace korvix_engine::testing
