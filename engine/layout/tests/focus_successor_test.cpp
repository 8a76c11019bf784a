// The window that takes the focus over when the focused one leaves a strip,
// and where a returning window's column goes.

#include "engine/layout/focus_successor.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using testing::entry;
using testing::single;
using testing::stack;
using testing::strip_of;
using testing::win;

// Column heads with the edges the layout gives them; a head left out has no frame.
struct HeadEdges {
    // Each pair holds the near and far edge along the strip, not a position and a width: {800,
    // 1000} has its centre at 900.
    std::map<Entity, std::pair<std::int32_t, std::int32_t>> edges;
    // A missing head reaches the tested functions as nullopt rather than as a zero-width span,
    // which would wrongly have a centre at 0.
    std::optional<std::pair<std::int32_t, std::int32_t>> operator()(Entity head) const {
        auto found = edges.find(head);
        if (found == edges.end()) return std::nullopt;
        return found->second;
    }
};

// Gives one column per window in list order, so a window's place in the list is its column index.
// InsertionByCentre counts on that.
LayoutStrip strip_of_singles(std::initializer_list<Entity> windows) {
    LayoutStrip strip = LayoutStrip::for_space(7);
    for (Entity e : windows) strip.append_window(e);
    return strip;
}

TEST(FocusSuccessor, TakesTheHeadNearestTheDisplayCentre) {
    // Centres 100, 900 and 1700 on a display spanning 0 .. 1920 (reference 960).
    const Entity a = win(1), b = win(2), c = win(3);
    const HeadEdges known{{{a, {0, 200}}, {b, {800, 1000}}, {c, {1600, 1800}}}};
    const LayoutStrip strip = strip_of_singles({a, b, c});
    // The leaving window is still in the strip when the question is asked and must be passed over.
    // Here b is 60 from the reference and c is 740.
    EXPECT_EQ(focus_successor(strip, a, 960, known), b);
    // a is 860 away and c 740.
    EXPECT_EQ(focus_successor(strip, b, 960, known), c);
    EXPECT_EQ(focus_successor(strip, b, 900, known), a) << "equal distance: the earlier head";
    EXPECT_EQ(focus_successor(strip, b, 1500, known), c);

    const HeadEdges unknown;
    EXPECT_EQ(focus_successor(strip, a, 960, unknown), b) << "no edges known: the first other head";
    EXPECT_EQ(focus_successor(strip_of_singles({a}), a, 960, unknown), std::nullopt);
}

TEST(FocusSuccessor, StaysInsideATabbedStackAndNeverLeavesATabGroup) {
    const Entity top = win(1), bottom = win(2), other = win(3);
    const HeadEdges edges{{{top, {0, 100}}, {bottom, {0, 100}}, {other, {900, 1000}}}};
    // The second argument lists the windows of the tabbed stack; without it the stack would be an
    // ordinary one.
    LayoutStrip strip = strip_of({stack({entry(1), entry(2)}), single(3)}, {1, 2});
    EXPECT_EQ(focus_successor(strip, top, 960, edges), bottom) << "the next entry";
    EXPECT_EQ(focus_successor(strip, bottom, 960, edges), top) << "the last entry: the previous one";

    // The toggle returns the new state, so false means the stack is now untabbed. The next check
    // depends on it.
    ASSERT_EQ(strip.toggle_tabbed_stack(top), false);
    // The centre of other is 950, 10 from the reference, while top is 910 away: sharing a column
    // no longer gives top any preference.
    EXPECT_EQ(focus_successor(strip, bottom, 960, edges), other) << "an untabbed stack: by the columns";

    const Entity tab_a = win(4);
    const LayoutStrip tabs = strip_of({testing::tabs({4, 5}), single(3)});
    // Window 3 has known edges close to the reference, yet it is not offered: a tab group yields
    // no successor at all.
    EXPECT_EQ(focus_successor(tabs, tab_a, 960, edges), std::nullopt);
}

TEST(InsertionByCentre, GoesBeforeTheFirstHeadRightOfTheWindowCentre) {
    const Entity a = win(1), unread = win(2), c = win(3);
    const HeadEdges edges{{{a, {0, 200}}, {c, {1600, 1800}}}};
    const LayoutStrip strip = strip_of_singles({a, unread, c});
    EXPECT_EQ(insertion_by_centre(strip, 50, edges), 0u);
    // The centre of a is 100, which is not right of 100, and the next readable head is c at index
    // 2. The window therefore lands after the unread column.
    EXPECT_EQ(insertion_by_centre(strip, 100, edges), 2u) << "equal centres do not count; unread heads are skipped";
    // No head lies further right, so the result is the column count, which means appending.
    EXPECT_EQ(insertion_by_centre(strip, 1700, edges), 3u);
}

TEST(CentreBetween, RoundsTowardZeroWithoutOverflow) {
    struct Case {
        std::int32_t low, high, expected;
    };
    // The last two rows break a plain 32-bit calculation: the sum INT32_MAX - 1 + INT32_MAX does
    // not fit, and neither does the difference INT32_MAX - INT32_MIN.
    const Case cases[] = {{0, 1920, 960}, {0, 201, 100}, {-3, 0, -1}, {INT32_MAX - 1, INT32_MAX, INT32_MAX - 1},
                          {INT32_MIN, INT32_MAX, 0}};
    for (const Case& c : cases) EXPECT_EQ(centre_between(c.low, c.high), c.expected) << c.low << " .. " << c.high;
}

}  // namespace
}  // namespace korvix_engine::layout
