// The fixed grid and columns layouts and the layout focus, pass by pass, and
// the property that a pass leaves no slot empty and every window in one slot.

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <set>
#include <sstream>

#include "engine/layout/fixed_layout.h"
#include "engine/layout/tests/property.h"
#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;
using core::LayoutMode;

const Rect kDeskUsable{{0, 25}, {1512, 945}};  // 1512 × 920

// Plays the caller of fixed_layout_pass: it keeps the strip, the windows and the projection flag
// from one pass to the next, so a test can change one thing and run again. The defaults are an
// enabled display in grid mode with four slots and no gap.
struct Desk {
    LayoutStrip strip;
    std::map<std::uint32_t, FixedWindow> windows;
    bool projection = false;
    LayoutMode mode = LayoutMode::Grid;
    std::size_t slots = 4;
    std::int32_t gap = 0;
    Rect usable = kDeskUsable;
    bool enabled = true;
    bool parked = false;
    std::optional<std::uint32_t> keyboard;
    Rect display{};  // the display's whole frame, and the others beside it
    // A span does not own its displays, so the array behind it must outlive every pass of this
    // desk.
    std::span<const Rect> others;

    void add(std::uint32_t w, Size size = {700, 500}) {
        strip.append_window(win(w));
        windows[w] = FixedWindow{true, size, Point{0, 0}, std::nullopt, false};
    }

    // Runs one pass and applies its result the way the next pass expects to find it. Tests that
    // check a second pass depend on this, because frames, sizes, strip state and projection all
    // feed back in.
    FixedPassResult pass() {
        auto lookup = [&](Entity e) {
            auto it = windows.find(e.index);
            // A window that is in the strip but not in the map is reported as no longer existing.
            return it == windows.end() ? FixedWindow{false} : it->second;
        };
        FixedPassInput in;
        in.strip = &strip;
        in.mode = mode;
        in.slot_count = slots;
        in.gap = gap;
        in.display_enabled = enabled;
        in.usable = usable;
        in.display = display;
        in.other_displays = others;
        in.parked = parked;
        in.has_projection = projection;
        if (keyboard) in.keyboard_focus = win(*keyboard);
        FixedPassResult result = fixed_layout_pass(in, lookup);
        // The state is replaced only when the pass asks for it, so a pass that writes nothing
        // leaves the earlier state in place.
        if (result.write_strip) strip.fixed = result.state;
        // Keep leaves the flag as it was; of the other changes, Insert sets it and Remove clears
        // it.
        if (result.projection != ProjectionChange::Keep) projection = result.projection == ProjectionChange::Insert;
        for (const FixedFrame& f : result.frames) {
            windows[f.window.index].bounds = f.bounds;
            windows[f.window.index].position = f.position;
        }
        // Restored sizes go in after the frames, so they win for a window that is in both lists.
        for (const auto& [w, size] : result.restored_bounds) windows[w.index].bounds = size;
        return result;
    }

    // Reads the state without checking it, so a pass must have written one first.
    std::vector<std::vector<std::uint32_t>> slot_ids() const {
        std::vector<std::vector<std::uint32_t>> out;
        for (const auto& slot : strip.fixed->slots) out.push_back(ids(slot));
        return out;
    }
    // Throws for a window that was not added, and needs the window to have a position, which add()
    // gives it.
    Point position(std::uint32_t w) const { return *windows.at(w).position; }
    Size bounds(std::uint32_t w) const { return *windows.at(w).bounds; }
};

using Slots = std::vector<std::vector<std::uint32_t>>;
// 10 points in from the far corner of the usable area: 1512 - 10 and 945 - 10.
const Point kCorner{1502, 935};

TEST(FixedLayoutPass, GridGrowsSlotsWithWindows) {
    Desk desk;
    desk.add(1);
    desk.add(2);
    // Two windows split the width in half, 1512 / 2 = 756 each, at the full height of 920.
    auto result = desk.pass();
    EXPECT_TRUE(result.fixed_path);
    EXPECT_EQ(result.projection, ProjectionChange::Insert);
    EXPECT_TRUE(result.remove_scrolling);
    EXPECT_EQ(desk.slot_ids(), (Slots{{1}, {2}}));
    EXPECT_EQ(desk.position(1), (Point{0, 25}));
    EXPECT_EQ(desk.bounds(1), (Size{756, 920}));
    EXPECT_EQ(desk.position(2), (Point{756, 25}));

    desk.add(3);
    // The third window halves the right column only: 920 / 2 = 460, so it starts at 25 + 460 =
    // 485, and window 1 keeps the whole left side.
    desk.pass();
    EXPECT_EQ(desk.slot_ids(), (Slots{{1}, {2}, {3}}));
    EXPECT_EQ(desk.bounds(1), (Size{756, 920}));
    EXPECT_EQ(desk.position(2), (Point{756, 25}));
    EXPECT_EQ(desk.bounds(2), (Size{756, 460}));
    EXPECT_EQ(desk.position(3), (Point{756, 485}));
    EXPECT_EQ(desk.strip.fixed->tabbed, (std::vector<bool>{false, false, false}));

    // A pass that changes nothing writes nothing.
    EXPECT_FALSE(desk.pass().write_strip);
}

TEST(FixedLayoutPass, ExtraWindowsWaitInTheLastFocusedSlot) {
    Desk desk;
    for (std::uint32_t w = 1; w <= 4; ++w) desk.add(w);
    desk.keyboard = 3;
    desk.pass();
    // Slots count from zero, so window 3 sits in slot 2. The number outlives the keyboard focus,
    // which is cleared next, and decides where window 5 goes.
    EXPECT_EQ(desk.strip.fixed->last_slot, 2u);
    desk.keyboard.reset();
    // An odd size makes it visible that a waiting window is moved but not resized.
    desk.add(5, {321, 123});
    desk.pass();
    EXPECT_EQ(desk.slot_ids(), (Slots{{1}, {2}, {3, 5}, {4}}));
    EXPECT_EQ(desk.strip.fixed->tabbed, (std::vector<bool>{false, false, true, false}));
    // Slot 2 (bottom left) shows its selected window below the tab strip; 5 waits.
    EXPECT_EQ(desk.position(3), (Point{0, 485 + 28}));
    // The tab strip takes 28 points from the top of the slot, so the window starts 28 lower and is
    // 28 shorter, which keeps its lower edge in place.
    EXPECT_EQ(desk.bounds(3), (Size{756, 460 - 28}));
    EXPECT_EQ(desk.position(5), kCorner);
    EXPECT_EQ(desk.bounds(5), (Size{321, 123}));
}

TEST(FixedLayoutPass, MoreThanFourConfiguredSlotsActAsFour) {
    // There are never more than four slot rectangles, so there are never more
    // than four slots: a fifth window waits as a tab instead of getting no frame.
    Desk desk;
    desk.slots = 9;
    for (std::uint32_t w = 1; w <= 5; ++w) desk.add(w);
    auto result = desk.pass();
    EXPECT_EQ(desk.strip.fixed->capacity, 4u);
    // No window has had the keyboard focus, so the extra window joins the first slot.
    EXPECT_EQ(desk.slot_ids(), (Slots{{1, 5}, {2}, {3}, {4}}));
    EXPECT_EQ(result.frames.size(), 5u);
    EXPECT_EQ(desk.position(5), kCorner);
}

TEST(FixedLayoutPass, TheConfiguredGapSeparatesSlots) {
    Desk desk;
    desk.mode = LayoutMode::Columns;
    desk.slots = 2;
    desk.gap = 12;
    desk.add(1);
    desk.add(2);
    desk.pass();
    EXPECT_EQ(desk.position(1), (Point{0, 25}));
    // The gap comes off before the split: (1512 - 12) / 2 = 750, and the second column starts at
    // 750 + 12 = 762.
    EXPECT_EQ(desk.bounds(1), (Size{750, 920}));
    EXPECT_EQ(desk.position(2), (Point{762, 25}));
    // The stored rectangles are relative to the usable area: this one starts at y = 0 while the
    // window itself stands at y = 25.
    EXPECT_EQ(desk.strip.fixed->rects[1], (Rect{{762, 0}, {1512, 920}}));
}

TEST(FixedLayoutPass, SmallDisplaysLowerTheCapacity) {
    Desk desk;
    desk.usable = {{0, 0}, {500, 400}};  // quadrants 250 × 200 are too low; halves fit
    for (std::uint32_t w = 1; w <= 3; ++w) desk.add(w);
    desk.pass();
    EXPECT_EQ(desk.strip.fixed->capacity, 2u);
    EXPECT_EQ(desk.slot_ids(), (Slots{{1, 3}, {2}}));
    // The usable area starts at y = 0 here, so the 28 is the tab strip alone. It is there because
    // window 3 shares the slot.
    EXPECT_EQ(desk.position(1), (Point{0, 28}));
}

TEST(FixedLayoutPass, TabGroupsAreOneGroupAndStacksOneGroupPerRow) {
    Desk desk;
    // Two columns give three groups: the tabs 1 and 2, the single row 3, and the row holding tabs
    // 4 and 5.
    desk.strip = strip_of({tabs({1, 2}), stack({entry(3), tab_entry({4, 5})})});
    for (std::uint32_t w = 1; w <= 5; ++w) desk.windows[w] = FixedWindow{true, Size{600, 400}, Point{}, {}, false};
    desk.pass();
    EXPECT_EQ(desk.slot_ids(), (Slots{{1, 2}, {3}, {4, 5}}));
    // A slot with two windows is not marked as tabbed when they belong to one group; the flag is
    // for separate groups that share a slot, as with 3 and 5 in the test of extra windows.
    EXPECT_EQ(desk.strip.fixed->tabbed, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(desk.position(2), desk.position(1));  // tabs share the frame
    EXPECT_EQ(desk.bounds(2), desk.bounds(1));
}

TEST(FixedLayoutPass, OversizedWindowsAreDisplacedAndReturnWhenTheyFit) {
    Desk desk;
    desk.add(1);
    desk.add(2);
    desk.pass();
    desk.windows[2].minimum = Size{1000, 300};  // wider than either half
    desk.pass();
    // At 1000 wide, window 2 fits neither half of 756. It moves in with window 1, its own slot
    // goes away so that none stays empty, and it is remembered as displaced.
    EXPECT_EQ(desk.slot_ids(), (Slots{{1, 2}}));
    EXPECT_EQ(ids(desk.strip.fixed->displaced), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(desk.position(2), kCorner);

    // 400 fits into 756 again, so the next pass gives the window a slot of its own and clears the
    // displaced list.
    desk.windows[2].minimum = Size{400, 300};
    desk.pass();
    EXPECT_EQ(desk.slot_ids(), (Slots{{1}, {2}}));
    EXPECT_TRUE(desk.strip.fixed->displaced.empty());
}

TEST(FixedLayoutPass, ShownWindowsGrowToTheirMinimumSize) {
    Desk desk;
    desk.slots = 1;
    desk.add(1);
    desk.windows[1].minimum = Size{2000, 10};
    desk.pass();
    // Each axis takes the larger value: the width grows from 1512 to 2000, while a minimum height
    // of 10 leaves 920 alone. The window reaches past the usable area but is still shown, as it is
    // the only one.
    EXPECT_EQ(desk.bounds(1), (Size{2000, 920}));
}

TEST(FixedLayoutPass, FewerSlotsRebuildInColumnOrder) {
    Desk desk;
    for (std::uint32_t w = 1; w <= 4; ++w) desk.add(w);
    desk.keyboard = 4;
    desk.pass();
    desk.keyboard.reset();
    desk.slots = 2;
    desk.pass();
    // Windows 1 and 2 take the two slots that are left, and 3 and 4 join the second one.
    EXPECT_EQ(desk.slot_ids(), (Slots{{1}, {2, 3, 4}}));
    // Without keyboard focus a slot shows the first window it showed before.
    EXPECT_EQ(desk.strip.fixed->selected, (std::vector<Entity>{win(1), win(2)}));
}

TEST(FixedLayoutPass, LayoutFocusFillsTheAreaAndLeavingRestoresSizes) {
    Desk desk;
    desk.mode = LayoutMode::Strip;
    desk.add(1, {600, 500});
    desk.add(2, {700, 400});
    // The first pass gives a strip in the scroll layout an empty state once.
    auto first = desk.pass();
    EXPECT_FALSE(first.fixed_path);
    EXPECT_TRUE(first.write_strip);
    // The state is present but equal to a default one, and the next pass has nothing to write.
    EXPECT_EQ(desk.strip.fixed, FixedState{});
    EXPECT_FALSE(desk.pass().write_strip);

    // Set straight in the state; the next pass picks it up and takes the fixed path even though
    // the mode is still Strip.
    desk.strip.fixed->focus = win(2);
    desk.pass();
    EXPECT_TRUE(desk.projection);
    EXPECT_EQ(desk.position(2), (Point{0, 25}));
    EXPECT_EQ(desk.bounds(2), (Size{1512, 920}));
    EXPECT_EQ(desk.position(1), kCorner);

    desk.strip.fixed->focus.reset();
    auto leaving = desk.pass();
    EXPECT_FALSE(leaving.fixed_path);
    EXPECT_EQ(leaving.projection, ProjectionChange::Remove);
    // Leaving the focus gives back the sizes from before it: window 2 goes from 1512 × 920 to 700
    // × 400.
    EXPECT_EQ(desk.bounds(1), (Size{600, 500}));
    EXPECT_EQ(desk.bounds(2), (Size{700, 400}));
    EXPECT_FALSE(desk.strip.fixed->projected);
    // The sizes came back through restored_bounds. The other list, restore_saved_frames, is filled
    // when the display is disabled, as a later test shows.
    EXPECT_TRUE(leaving.restore_saved_frames.empty());
}

TEST(FixedLayoutPass, LayoutFocusFollowsTheKeyboardAndEndsWithItsWindow) {
    Desk desk;
    desk.add(1);
    desk.add(2);
    desk.pass();
    desk.strip.fixed->focus = win(1);
    // The keyboard focus moves to window 2, and the layout focus has to follow instead of holding
    // on to window 1.
    desk.keyboard = 2;
    desk.pass();
    EXPECT_EQ(desk.strip.fixed->focus, win(2));
    desk.strip.remove_window(win(2));
    desk.keyboard.reset();
    desk.pass();
    // With its window gone from the strip the layout focus ends; it does not pass on to window 1.
    EXPECT_EQ(desk.strip.fixed->focus, std::nullopt);
}

TEST(FixedLayoutPass, ParkedStripsKeepEveryWindowInTheCorner) {
    Desk desk;
    desk.parked = true;
    desk.add(1);
    desk.add(2);
    desk.pass();
    EXPECT_EQ(desk.position(1), kCorner);
    EXPECT_EQ(desk.position(2), kCorner);
    // Parking changes where the windows stand, not how large they are: they still get the size of
    // their slots.
    EXPECT_EQ(desk.bounds(1), (Size{756, 920}));
}

// A display to the right that reaches below this one: a window waiting at the
// lower-right corner would lie mostly on it (and join its Space), so it waits
// at the lower-left corner, 10 points in sight; so does every window of a
// parked strip, and disabling the display still hands them back.
TEST(FixedLayoutPass, WindowsWaitWhereNoDisplayBesideShowsThem) {
    const Rect right[] = {{{1512, 0}, {4072, 1440}}};
    // Three windows in two slots: the third waits.
    const auto desk_beside = [&](bool parked) {
        Desk desk;
        desk.display = {{0, 0}, {1512, 945}};
        // The array is a local of the test, so the span stays valid in the desks that the helper
        // returns by value.
        desk.others = right;
        desk.parked = parked;
        desk.slots = 2;
        desk.add(1, {600, 500});
        desk.add(2, {700, 400});
        desk.add(3, {800, 300});
        desk.pass();
        return desk;
    };
    for (const bool parked : {false, true}) {
        Desk desk = desk_beside(parked);
        // The left corner depends on the window's own width: at x = 10 - 800 = -790 its right edge
        // ends at 10.
        EXPECT_EQ(desk.position(3), (Point{10 - 800, 935})) << parked;
        if (parked) {
            // The slot's width of 756 counts here and not the 600 the window was added with,
            // because a parked strip still sizes its windows to their slots.
            EXPECT_EQ(desk.position(1), (Point{10 - 756, 935}));
        } else {
            EXPECT_EQ(desk.position(1), (Point{0, 25 + 28})) << "shown in its slot, under the tab strip";
        }
    }
    Desk desk = desk_beside(false);
    desk.enabled = false;
    // A window waiting at the lower left must be recognised as waiting just like one at the lower
    // right, or it would stay there.
    EXPECT_EQ(ids(desk.pass().restore_saved_frames), (std::vector<std::uint32_t>{3}));
}

TEST(FixedLayoutPass, DisablingTheDisplayHandsCornerWindowsBack) {
    Desk desk;
    desk.add(1, {600, 500});
    desk.add(2, {700, 400});
    desk.add(3, {800, 300});
    desk.slots = 2;
    desk.pass();
    EXPECT_EQ(desk.position(3), kCorner);
    desk.enabled = false;
    auto result = desk.pass();
    // Windows 1 and 2 were shown in their slots, so only the window that waited in the corner is
    // handed back.
    EXPECT_EQ(ids(result.restore_saved_frames), (std::vector<std::uint32_t>{3}));
    EXPECT_EQ(desk.bounds(3), (Size{800, 300}));
    EXPECT_EQ(result.projection, ProjectionChange::Remove);
}

TEST(FixedLayoutPass, UnmanagedAndVanishedWindowsKeepTheirFramesButHoldSlots) {
    Desk desk;
    desk.add(1);
    desk.add(2);
    desk.windows[2].excluded = true;
    desk.strip.append_window(win(3));  // no longer exists
    auto result = desk.pass();
    // Slots follow the strip and not what can be placed: the excluded window 2 and the missing
    // window 3 each hold one, yet only window 1 gets a frame.
    EXPECT_EQ(desk.slot_ids(), (Slots{{1}, {2}, {3}}));
    EXPECT_EQ(result.frames.size(), 1u);
}

// One random change made before a pass. What a and b mean depends on the kind: for 3 both are
// windows, for 6 they set the usable width and height, and for 7 a is the window and b the minimum
// width in steps of 150. The other kinds ignore b.
struct Step {
    int kind;  // 0 add, 1 remove, 2 stack, 3 tab, 4 slots, 5 mode, 6 focus, 7 minimum, 8 keyboard, 9 layout focus
    std::uint32_t a;
    std::uint32_t b;
};

std::string show_step(const Step& s) {
    std::ostringstream out;
    out << "kind " << s.kind << " a " << s.a << " b " << s.b;
    return out.str();
}

// Replays the steps on a fresh desk with a pass after each one, and returns a message for the
// first broken rule, or nothing when all of them hold.
std::optional<std::string> run_steps(const std::vector<Step>& steps) {
    Desk desk;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        switch (s.kind) {
            case 0: desk.add(s.a); break;
            case 1: desk.strip.remove_window(win(s.a)); break;
            // The outcome is ignored here and for tabs, since a random step may name a window that
            // is not in the strip.
            case 2: (void)desk.strip.stack(win(s.a), Side::Previous); break;
            case 3: (void)desk.strip.add_tab(win(s.a), win(s.b)); break;
            // The remainder can also be 0, so passes with no configured slot are tried too.
            case 4: desk.slots = s.a % 7; break;  // more than 4 counts as 4
            case 5: desk.mode = static_cast<LayoutMode>(s.a % 3); break;
            case 6: desk.usable = {{0, 0}, {static_cast<std::int32_t>(300 + s.a * 150), static_cast<std::int32_t>(300 + s.b * 80)}}; break;
            case 7:
                // Without the check, the index operator would create an entry for a window that
                // was not added.
                if (desk.windows.contains(s.a)) desk.windows[s.a].minimum = Size{static_cast<std::int32_t>(s.b * 150), 100};
                break;
            case 8: desk.keyboard = s.a; break;
            case 9:
                // There is no state to put the focus in until a pass has written one. The window
                // named may be missing from the strip.
                if (desk.strip.fixed) desk.strip.fixed->focus = win(s.a);
                break;
        }
        auto result = desk.pass();
        // In the scroll layout without a layout focus there are no slots to check.
        if (!result.fixed_path) continue;
        const FixedState& state = *desk.strip.fixed;
        // A multiset keeps duplicates, so a window held by two slots makes the comparison fail
        // just as a missing one does.
        std::multiset<Entity> slotted;
        for (const auto& slot : state.slots) {
            if (slot.empty()) return "an empty slot after step " + std::to_string(i);
            slotted.insert(slot.begin(), slot.end());
        }
        const auto windows = desk.strip.all_windows();
        const std::multiset<Entity> expected(windows.begin(), windows.end());
        if (slotted != expected) return "windows and slots differ after step " + std::to_string(i);
        for (const auto& group : fixed_window_groups(desk.strip)) {
            // Collects the slots in which any window of the group is found; exactly one means that
            // the group stayed together.
            std::set<std::size_t> homes;
            for (Entity w : group) {
                for (std::size_t k = 0; k < state.slots.size(); ++k) {
                    if (std::find(state.slots[k].begin(), state.slots[k].end(), w) != state.slots[k].end()) homes.insert(k);
                }
            }
            if (homes.size() != 1) return "a window group split over slots after step " + std::to_string(i);
        }
        // This has to come before the next loop, which reads selected by the slot's index.
        if (state.selected.size() != state.slots.size() || state.rects.size() != state.slots.size()) {
            return "selected or rects out of step with the slots after step " + std::to_string(i);
        }
        for (std::size_t k = 0; k < state.slots.size(); ++k) {
            if (std::find(state.slots[k].begin(), state.slots[k].end(), state.selected[k]) == state.slots[k].end()) {
                return "a selected window outside its slot after step " + std::to_string(i);
            }
        }
        // A capacity of 0 still allows one slot, because windows in the strip must have somewhere
        // to go.
        if (state.slots.size() > std::max<std::size_t>(state.capacity, 1)) {
            return "more slots than capacity after step " + std::to_string(i);
        }
    }
    return std::nullopt;
}

TEST(FixedLayoutProperties, EveryWindowInExactlyOneNonEmptySlot) {
    check_property<Step>(
        300,
        [](std::mt19937_64& rng) {
            std::uniform_int_distribution<int> kind(0, 9);
            // Eight window numbers over 40 steps make it likely that later steps hit windows that
            // earlier ones added.
            std::uniform_int_distribution<std::uint32_t> value(1, 8);
            std::vector<Step> steps(40);
            for (Step& s : steps) s = {kind(rng), value(rng), value(rng)};
            return steps;
        },
        run_steps, show_step);
}

}  // namespace
}  // namespace korvix_engine::layout
