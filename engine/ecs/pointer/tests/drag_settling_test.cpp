// Settling windows dragged by hand, on a hand-built model: which drops count,
// which size is kept, where a column lands and how fixed-layout slots swap.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "engine/ecs/pointer/drag_settling.h"
#include "engine/ecs/tests/model_fixture.h"

namespace korvix_engine::pointer {
namespace {

using namespace model;
using testing::frame_of;
using testing::WindowFacts;

// Columns A B C D, 400 wide, side by side on a 1600 x 900 display.
struct Dropping : testing::ModelFixture {
    Entity display_entity = display(1, frame_of(0, 0, 1600, 900), true, 0);
    Entity app = application(100);
    std::vector<Entity> windows;
    std::vector<std::shared_ptr<WindowFacts>> facts;
    Entity strip_entity;

    Dropping() {
        std::vector<layout::StripColumn> columns;
        for (int i = 0; i < 4; ++i) {
            auto [w, f] = window(app, 1 + i, frame_of(400 * i, 0, 400, 900));
            windows.push_back(w);
            facts.push_back(f);
            columns.push_back(layout::StripColumn::single(w));
        }
        strip_entity = strip(display_entity, 7, 0, std::move(columns), true);
    }
    // The user moved window `i` by (dx, dy) and resized it by (dw, dh), then let
    // go before its application told of any of it: the cached frame is where
    // the drag began.
    void drop(int i, int dx, int dy = 0, int dw = 0, int dh = 0) {
        const layout::Rect f = facts[i]->frame;
        owned_world.insert(windows[i], ManualDrag{f.min});
        facts[i]->actual = {{f.min.x + dx, f.min.y + dy}, {f.max.x + dx + dw, f.max.y + dy + dh}};
        settle_dragged_window(owned_world);
    }
    LayoutStrip& layout_strip() { return owned_world.get_mut<LayoutStrip>(strip_entity).bypass_change_detection(); }
    std::string order() {
        std::string names;
        for (Entity head : layout_strip().column_heads())
            for (int i = 0; i < 4; ++i)
                if (windows[i] == head) names += char('A' + i);
        return names;
    }
};

TEST(SettleDrag, SixteenPointsCarryTheColumnAndFifteenDoNot) {
    struct Case {
        const char* name;
        int window, dx, dy;
        std::string order;
        bool reshuffled;
    };
    const Case cases[] = {
        {"15 points right of where it was", 1, 15, 0, "ABCD", false},
        {"15 points down and right", 1, 15, -15, "ABCD", false},
        {"16 points, still nearest its own place", 1, 16, 0, "ABCD", true},
        {"B's centre between C's and D's", 1, 550, 0, "ACBD", true},
        {"B's centre on C's: not past it", 1, 400, 0, "ABCD", true},
        {"B past the last centre", 1, 900, 0, "ACDB", true},
        {"D before the first centre", 3, -1300, 0, "DABC", true},
        {"D between A and B", 3, -1100, 0, "ADBC", true},
        {"moved only down: the centre along the axis decides", 2, 0, 200, "ABCD", true},
    };
    for (const Case& c : cases) {
        Dropping d;
        d.drop(c.window, c.dx, c.dy);
        EXPECT_EQ(d.order(), c.order) << c.name;
        EXPECT_EQ(d.owned_world.has<ReshuffleAroundMarker>(d.windows[c.window]), c.reshuffled) << c.name;
        EXPECT_FALSE(d.owned_world.has<ManualDrag>(d.windows[c.window])) << c.name;
    }
}

TEST(SettleDrag, AVerticalStripOrdersByHeight) {
    Dropping d;
    d.layout_strip().axis = core::LayoutAxis::Vertical;
    for (int i = 0; i < 4; ++i) d.facts[i]->frame = frame_of(0, 200 * i, 1600, 200);
    d.drop(0, 0, 450);  // A's centre from 100 to 550: past B's and C's
    EXPECT_EQ(d.order(), "BCAD");
}

TEST(SettleDrag, KeepsAHandResizeBeyondTwoPointsUnlessAResizeIsPending) {
    struct Case {
        const char* name;
        int dw, dh;
        bool resize_pending;
        Bounds bounds;
    };
    const Case cases[] = {
        {"two points wider", 2, 0, false, {400, 900}},
        {"three points wider", 3, 0, false, {403, 900}},
        {"three points shorter", 0, -3, false, {400, 897}},
        {"resize pending", 30, 0, true, {400, 900}},
    };
    for (const Case& c : cases) {
        Dropping d;
        if (c.resize_pending) d.owned_world.insert(d.windows[1], ResizeMarker{380, 900});
        d.drop(1, 0, 0, c.dw, c.dh);
        EXPECT_EQ(*d.owned_world.get<Bounds>(d.windows[1]), c.bounds) << c.name;
    }
}

TEST(SettleDrag, AFloatingWindowOnlyGetsItsSize) {
    Dropping d;
    auto [floating, facts] = d.window(d.app, 9, frame_of(100, 100, 300, 200));
    d.owned_world.insert(floating, ManualDrag{{100, 100}}, Unmanaged{Unmanaged::Floating});
    facts->actual = frame_of(700, 300, 320, 200);
    settle_dragged_window(d.owned_world);
    EXPECT_EQ(*d.owned_world.get<Bounds>(floating), (Bounds{320, 200}));
    EXPECT_EQ(*d.owned_world.get<Position>(floating), (Position{700, 300}));
    EXPECT_FALSE(d.owned_world.has<ReshuffleAroundMarker>(floating));
    EXPECT_EQ(d.order(), "ABCD");
}

// Where the model has the dropped window once it is let go: where the window
// says it is, as its moves still on their way would have it, so laying out the
// strip again puts it back in its place. A move the layout aimed at the window
// while it was held (it never reached the screen) gives way to a carrying drop.
TEST(SettleDrag, TheModelHasTheWindowWhereItWasLetGo) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> read_x;  // none: the window cannot be read
        std::optional<RepositionMarker> aimed;  // a move of the engine's, pending at the drop
        std::string order;
        Position position;
        bool aim_kept;
    };
    const Case cases[] = {
        {"read from the window", 950, std::nullopt, "ACBD", {950, 0}, false},
        {"unreadable: its last known frame", std::nullopt, std::nullopt, "ABCD", {400, 0}, false},
        {"carried away from a move aimed at its slot", 950, RepositionMarker{500, 0}, "ACBD", {950, 0}, false},
        {"pressed without being carried, the move goes on", 410, RepositionMarker{500, 0}, "ABCD", {400, 0}, true},
    };
    for (const Case& c : cases) {
        Dropping d;
        if (c.aimed) d.owned_world.insert(d.windows[1], *c.aimed);
        d.owned_world.insert(d.windows[1], ManualDrag{{400, 0}});
        d.facts[1]->actual = c.read_x ? std::optional(frame_of(*c.read_x, 0, 400, 900)) : std::nullopt;
        settle_dragged_window(d.owned_world);
        EXPECT_EQ(d.order(), c.order) << c.name;
        EXPECT_EQ(*d.owned_world.get<Position>(d.windows[1]), c.position) << c.name;
        EXPECT_EQ(d.owned_world.has<RepositionMarker>(d.windows[1]), c.aim_kept) << c.name;
    }
}

// A grid of two slots side by side, A in the left one and B in the right one.
struct GridDropping : Dropping {
    GridDropping() {
        LayoutStrip& s = layout_strip();
        s.layout_mode = core::LayoutMode::Grid;
        s.fixed.emplace();
        s.fixed->slots = {{windows[0], windows[2]}, {windows[1]}};
        s.fixed->selected = {windows[0], windows[1]};
        s.fixed->rects = {frame_of(0, 0, 800, 900), frame_of(800, 0, 800, 900)};
        facts[0]->frame = frame_of(0, 0, 800, 900);
    }
};

TEST(SettleDrag, AGridWindowDroppedOnAnotherSlotSwapsTheSlots) {
    GridDropping d;
    d.drop(0, 700);  // A's centre at 1100: the right slot
    const layout::FixedState& fixed = *d.layout_strip().fixed;
    EXPECT_EQ(fixed.slots, (std::vector<std::vector<Entity>>{{d.windows[1]}, {d.windows[0], d.windows[2]}}));
    EXPECT_EQ(fixed.selected, (std::vector<Entity>{d.windows[1], d.windows[0]}));
    EXPECT_FALSE(d.owned_world.has<ReshuffleAroundMarker>(d.windows[0]));
}

TEST(SettleDrag, AGridDropOnItsOwnSlotOutsideEverySlotOrInFocusModeChangesNothing) {
    struct Case {
        const char* name;
        int dx, dy;
        bool focus_mode;
    };
    const Case cases[] = {
        {"its own slot", 100, 0, false},
        {"below every slot", 0, 1000, false},
        {"the layout shows one window", 700, 0, true},
    };
    for (const Case& c : cases) {
        GridDropping d;
        if (c.focus_mode) d.layout_strip().fixed->focus = d.windows[1];
        const layout::FixedState before = *d.layout_strip().fixed;
        d.drop(0, c.dx, c.dy);
        EXPECT_EQ(*d.layout_strip().fixed, before) << c.name;
    }
}

}  // namespace
}  // namespace korvix_engine::pointer
