// The vertical strip layout: row thickness, side-by-side stacks, keeping the
// focused row in view, and parking rows off the display.

#include <gtest/gtest.h>

#include <map>

#include "engine/layout/tests/strip_fixture.h"
#include "engine/layout/vertical_layout.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;

const Rect kRowsUsable{{0, 25}, {1512, 945}};  // H = 920

struct Rows {
    LayoutStrip strip;
    std::map<std::uint32_t, VerticalWindow> windows;
    std::optional<VerticalLayoutState> state;
    Rect display{};  // the display's whole frame, and the others beside it
    std::span<const Rect> others;

    VerticalLayoutResult layout(std::int32_t offset, std::optional<std::uint32_t> focused = std::nullopt,
                                bool shown = true) {
        auto lookup = [&](Entity e) -> std::optional<VerticalWindow> {
            auto it = windows.find(e.index);
            if (it == windows.end()) return std::nullopt;
            return it->second;
        };
        VerticalLayoutInput in;
        in.strip = &strip;
        in.usable = kRowsUsable;
        in.display = display;
        in.other_displays = others;
        in.offset = offset;
        in.shown = shown;
        in.previous = state ? &*state : nullptr;
        if (focused) in.focused = win(*focused);
        auto result = vertical_strip_layout(in, lookup);
        for (const auto& [w, preferred] : result.added_preferred) windows[w.index].preferred = preferred;
        state = result.state;
        return result;
    }
};

std::map<std::uint32_t, VerticalFrame> by_window(const VerticalLayoutResult& result) {
    std::map<std::uint32_t, VerticalFrame> out;
    for (const auto& f : result.frames) out[f.window.index] = f;
    return out;
}

TEST(VerticalStripLayout, RowsStackDownwardsAtHalfTheHeight) {
    Rows rows;
    rows.strip = strip_of({single(1), single(2)});
    rows.windows[1] = {Size{900, 300}, std::nullopt, 0};
    rows.windows[2] = {Size{700, 300}, std::nullopt, 0};
    auto result = rows.layout(25);
    auto frames = by_window(result);
    EXPECT_EQ(frames[1].layout_position, (Point{0, 0}));
    EXPECT_EQ(frames[2].layout_position, (Point{0, 460}));
    EXPECT_EQ(frames[1].bounds, (Size{1512, 460}));
    EXPECT_EQ(frames[1].position, (Point{0, 25}));
    EXPECT_EQ(frames[2].position, (Point{0, 485}));
    EXPECT_EQ(result.offset, 25);
    ASSERT_EQ(result.added_preferred.size(), 2u);
    EXPECT_EQ(result.added_preferred[0].second, (PreferredExtents{900, 460}));
}

// A row is no thicker than the display is tall (920), as a Mac keeps a window
// no taller; only a floor the application sets above that wins.
TEST(VerticalStripLayout, RowThicknessHonoursPreferenceFloorAndMinimumWithinTheDisplay) {
    struct Case {
        std::optional<std::int32_t> preferred;
        std::int32_t floor;
        std::int32_t thickness;
    };
    for (Case c : {Case{150, 0, 200}, Case{150, 600, 600}, Case{500, 0, 500}, Case{1380, 0, 920},
                   Case{1380, 1000, 1000}}) {
        Rows rows;
        rows.strip = strip_of({single(1), single(2)});
        rows.windows[1] = {Size{900, 300}, PreferredExtents{std::nullopt, c.preferred}, c.floor};
        rows.windows[2] = {Size{900, 300}, PreferredExtents{}, 0};
        auto frames = by_window(rows.layout(25));
        EXPECT_EQ(frames[2].layout_position.y, c.thickness);
        EXPECT_EQ(frames[2].bounds.height, 460);  // no preferred height: half the display
    }
}

TEST(VerticalStripLayout, StackedWindowsShareTheRowSideBySide) {
    Rows rows;
    rows.strip = strip_of({stack({entry(1), entry(2)})});
    rows.windows[1] = {Size{700, 300}, PreferredExtents{}, 0};
    rows.windows[2] = {Size{900, 300}, PreferredExtents{}, 0};
    auto frames = by_window(rows.layout(25));
    EXPECT_EQ(frames[1].bounds.width, 700);
    EXPECT_EQ(frames[2].bounds.width, 812);
    EXPECT_EQ(frames[2].layout_position, (Point{700, 0}));

    ASSERT_EQ(rows.strip.toggle_tabbed_stack(win(1)), true);
    auto tabbed = by_window(rows.layout(25));
    EXPECT_EQ(tabbed[1].layout_position, (Point{0, 28}));
    EXPECT_EQ(tabbed[2].layout_position, (Point{0, 28}));
    EXPECT_EQ(tabbed[2].bounds, (Size{1512, 460 - 28}));
}

TEST(VerticalStripLayout, ScrollsOnlyWhenFocusOrMembershipChanged) {
    Rows rows;
    rows.strip = strip_of({single(1), single(2), single(3)});
    for (std::uint32_t w = 1; w <= 3; ++w) rows.windows[w] = {Size{900, 300}, PreferredExtents{}, 0};
    rows.layout(25, 1);
    // Focus moves to the third row (920 … 1380): its bottom meets the usable bottom.
    auto moved = rows.layout(25, 3);
    EXPECT_EQ(moved.offset, 945 - 1380);
    // The user scrolls elsewhere; with focus and membership unchanged it stays.
    EXPECT_EQ(rows.layout(-100, 3).offset, -100);
    // Back up to the first row: its top meets the usable top.
    EXPECT_EQ(rows.layout(-600, 1).offset, 25);
}

// A row scrolled off the display waits at its bottom edge with 10 points in
// sight, whichever side it left by: a Mac keeps a window's top below the menu
// bar, so a row above the display, wholly or partly, would come down over the
// rows in view. The rows in view stay where they are.
TEST(VerticalStripLayout, RowsOffTheDisplayWaitAtItsBottomEdge) {
    Rows rows;
    rows.strip = strip_of({single(1), single(2), single(3), single(4)});
    for (std::uint32_t w = 1; w <= 4; ++w) rows.windows[w] = {Size{900, 300}, PreferredExtents{}, 0};
    auto frames = by_window(rows.layout(-475));
    EXPECT_EQ(frames[1].position.y, 935) << "wholly above";
    EXPECT_EQ(frames[2].position.y, 935) << "partly above";
    EXPECT_EQ(frames[3].position.y, -475 + 920) << "in view";
    EXPECT_EQ(frames[4].position.y, 905) << "partly below: in view, cut by the display's bottom edge";
    auto top = by_window(rows.layout(25));
    EXPECT_EQ(top[1].position.y, 25) << "at the top edge: in view";
    EXPECT_EQ(top[3].position.y, 935) << "starts at the display's bottom edge";

    auto hidden = by_window(rows.layout(25, std::nullopt, /*shown=*/false));
    for (const auto& [w, frame] : hidden) EXPECT_EQ(frame.position.y, 935) << w;
}

// With a display below, the bottom edge shows on it: a parked row waits at
// the right edge beside the usable top instead, with 10 points in sight.
TEST(VerticalStripLayout, ARowParkedWhereAnotherDisplayWouldShowItWaitsBesideIt) {
    Rows rows;
    rows.strip = strip_of({single(1), single(2), single(3)});
    for (std::uint32_t w = 1; w <= 3; ++w) rows.windows[w] = {Size{900, 300}, PreferredExtents{}, 0};
    const Rect below[] = {{{0, 945}, {1512, 1845}}};
    rows.display = {{0, 0}, {1512, 945}};
    rows.others = below;
    auto frames = by_window(rows.layout(25));
    EXPECT_EQ(frames[1].position, (Point{0, 25})) << "in view";
    EXPECT_EQ(frames[3].position, (Point{1502, 25})) << "below the display";
    rows.others = {};
    EXPECT_EQ(by_window(rows.layout(25))[3].position, (Point{0, 935})) << "no display below";
}

}  // namespace
}  // namespace korvix_engine::layout
