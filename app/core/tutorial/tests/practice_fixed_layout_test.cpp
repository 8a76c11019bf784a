/*
 * Tests the slot model in two ways. Small cases compare exact slot contents after building,
 * opening, closing, selecting and changing the capacity; where windows outnumber slots, the
 * expected grouping follows from which slot had the focus last. A randomised run then applies long
 * mixes of the same operations and checks after each step that windows, slots, focus and lastSlot
 * still agree.
 */
#include "app/core/tutorial/practice_fixed_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace korvix_app::tutorial {
namespace {

using Slot = PracticeFixedLayout::Slot;
using Ids = std::vector<std::int64_t>;

std::vector<Ids> slotWindows(const PracticeFixedLayout& p) {
    std::vector<Ids> out;
    for (const Slot& s : p.slots()) out.push_back(s.windows);
    return out;
}

TEST(PracticeFixedLayout, ConstructionClampsAndFillsTheSlots) {
    const PracticeFixedLayout start(4, 4);
    EXPECT_EQ(slotWindows(start), (std::vector<Ids>{{0}, {1}, {2}, {3}}));
    EXPECT_EQ(start.focused(), 0);
    EXPECT_EQ(start.nextID(), 4);
    EXPECT_EQ(start.lastSlot(), 0);

    // Cut to eight windows in four slots; 4 to 7 join slot 0, where lastSlot starts.
    const PracticeFixedLayout many(12, 9);
    EXPECT_EQ(many.capacity(), 4);
    EXPECT_EQ(slotWindows(many), (std::vector<Ids>{{0, 4, 5, 6, 7}, {1}, {2}, {3}}));
    EXPECT_EQ(many.slots()[0].selected, 0);

    PracticeFixedLayout none(-3, 0);
    EXPECT_EQ(none.capacity(), 1);
    EXPECT_TRUE(none.windows().empty());
    EXPECT_EQ(none.focused(), std::nullopt);

    PracticeFixedLayout empty(0, 3);
    EXPECT_EQ(empty.nextID(), 0);
    empty.open();
    EXPECT_EQ(slotWindows(empty), (std::vector<Ids>{{0}}));
    EXPECT_EQ(empty.focused(), 0);
}

TEST(PracticeFixedLayout, CapacityGathersTheRestNearTheFocus) {
    PracticeFixedLayout p(4, 4);
    // Redistributing fills [0] and [1], then sends 2 and 3 to slot min(2 - 1, 0) = 0.
    p.setCapacity(2);
    EXPECT_EQ(slotWindows(p), (std::vector<Ids>{{0, 2, 3}, {1}}));
    EXPECT_EQ(p.focused(), 0);

    PracticeFixedLayout q(4, 4);
    // Sets lastSlot to 3, which a capacity of two cuts to 1, so the rest gathers in the second
    // slot.
    q.select(3);
    q.setCapacity(2);
    EXPECT_EQ(slotWindows(q), (std::vector<Ids>{{0}, {1, 2, 3}}));
    EXPECT_EQ(q.slots()[1].selected, 3);

    PracticeFixedLayout r(4, 4);
    r.setCapacity(3);
    EXPECT_EQ(slotWindows(r), (std::vector<Ids>{{0, 3}, {1}, {2}}));
    const PracticeFixedLayout before = r;
    r.setCapacity(3);
    EXPECT_EQ(r, before);
}

TEST(PracticeFixedLayout, OpeningClosingAndFocus) {
    PracticeFixedLayout p(4, 4);
    // Makes slot 2 the one that takes the fifth window.
    p.select(2);
    p.open();
    EXPECT_EQ(slotWindows(p), (std::vector<Ids>{{0}, {1}, {2, 4}, {3}}));
    EXPECT_EQ(p.focused(), 4);
    EXPECT_EQ(p.slots()[2].selected, 4);

    PracticeFixedLayout full(8, 4);
    // At the limit open returns before taking an id, so nextID stays 8.
    full.open();
    EXPECT_EQ(full.nextID(), 8);
    EXPECT_EQ(full.windows().size(), 8u);

    PracticeFixedLayout two(4, 4);
    two.setCapacity(2);  // [0, 2, 3], [1]
    two.select(1);
    // Empties slot 1, which disappears while the capacity stays 2; the open below therefore gets a
    // free slot.
    two.close();
    EXPECT_EQ(slotWindows(two), (std::vector<Ids>{{0, 2, 3}}));
    EXPECT_EQ(two.capacity(), 2);
    EXPECT_EQ(two.focused(), 2);  // now at the closed window's place in opening order
    two.open();
    EXPECT_EQ(slotWindows(two), (std::vector<Ids>{{0, 2, 3}, {4}}));

    PracticeFixedLayout last(3, 4);
    last.select(2);
    // Its place, index 2, no longer exists, so the focus falls to index 1.
    last.close();
    EXPECT_EQ(last.focused(), 1);
    PracticeFixedLayout only(1, 4);
    only.close();
    EXPECT_TRUE(only.slots().empty());
    EXPECT_EQ(only.focused(), std::nullopt);
    only.close();  // nothing focused: nothing happens
    EXPECT_TRUE(only.windows().empty());

    PracticeFixedLayout cycle(3, 2);  // [0, 2], [1]
    cycle.select(2);
    cycle.focusNext();
    EXPECT_EQ(cycle.focused(), 1);
    cycle.focusNext();
    EXPECT_EQ(cycle.focused(), 2);  // the first slot's shown window, not its other tab
}

TEST(PracticeFixedLayout, LayoutFocus) {
    PracticeFixedLayout none(0, 4);
    none.toggleFocus();
    EXPECT_FALSE(none.focusExpanded());

    PracticeFixedLayout p(4, 4);
    p.toggleFocus();
    EXPECT_TRUE(p.focusExpanded());
    // Opening and moving on keep layout focus; closing leaves it.
    p.open();
    p.focusNext();
    EXPECT_TRUE(p.focusExpanded());
    p.close();
    EXPECT_FALSE(p.focusExpanded());
}

TEST(PracticeFixedLayout, RedistributingKeepsTheShownWindows) {
    PracticeFixedLayout p(4, 4);
    p.select(3);
    p.open();  // [0], [1], [2], [3, 4] with 4 shown
    p.select(1);
    // The old selections 0, 1, 2 and 4 all land in one slot; the focus is asked before them.
    p.setCapacity(1);  // everything in one slot: the focused window wins
    EXPECT_EQ(p.slots()[0].selected, 1);

    PracticeFixedLayout q(4, 4);
    q.select(2);
    q.open();  // [0], [1], [2, 4], [3]
    q.select(0);
    q.setCapacity(2);  // [0, 2, 3, 4], [1]
    EXPECT_EQ(slotWindows(q), (std::vector<Ids>{{0, 2, 3, 4}, {1}}));
    EXPECT_EQ(q.slots()[0].selected, 0);
}

void expectInvariants(const PracticeFixedLayout& p) {
    std::multiset<std::int64_t> inSlots;
    for (const Slot& s : p.slots()) {
        ASSERT_FALSE(s.windows.empty());
        ASSERT_NE(std::find(s.windows.begin(), s.windows.end(), s.selected), s.windows.end());
        inSlots.insert(s.windows.begin(), s.windows.end());
    }
    // Compared as multisets, so a window sitting in two slots fails as surely as one in none.
    ASSERT_EQ(inSlots, (std::multiset<std::int64_t>(p.windows().begin(), p.windows().end())));
    ASSERT_LE(static_cast<std::int64_t>(p.slots().size()), p.capacity());
    ASSERT_LE(p.windows().size(), 8u);
    if (p.focused()) {
        bool shown = false;
        for (const Slot& s : p.slots()) shown = shown || s.selected == *p.focused();
        ASSERT_TRUE(shown);
    }
    ASSERT_GE(p.lastSlot(), 0);
    // reconcile picks the overflow slot from lastSlot, so it must stay within the slots, or be 0
    // when there are none.
    ASSERT_LE(p.lastSlot(), std::max<std::int64_t>(0, static_cast<std::int64_t>(p.slots().size()) - 1));
}

TEST(PracticeFixedLayout, EveryOperationKeepsTheInvariants) {
    // A fixed seed repeats the same sequence on each run.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        // Counts reach 9 and capacities 0 and 5, so the constructor's clamping is covered too.
        PracticeFixedLayout p(random() % 10, random() % 6);
        expectInvariants(p);
        for (int step = 0; step < 80; ++step) {
            switch (random() % 6) {
                case 0: p.open(); break;
                case 1: p.close(); break;
                // Ids up to 11 include ones no slot holds, which select must ignore.
                case 2: p.select(static_cast<std::int64_t>(random() % 12)); break;
                case 3: p.focusNext(); break;
                case 4: p.toggleFocus(); break;
                case 5: p.setCapacity(static_cast<std::int64_t>(random() % 6)); break;
            }
            expectInvariants(p);
            // A failed ASSERT leaves just the helper, so the loop has to stop itself.
            if (HasFatalFailure()) return;
        }
    }
}

}  // namespace
}  // namespace korvix_app::tutorial
