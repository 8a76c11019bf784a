/*
 * Pins down how the live model is turned into the state a session file holds. Apart from the empty
 * world, the tests build displays, applications, windows and strips through the fixture, alter
 * single facts or components, and only then take the snapshot, since it shows the world as it is
 * at that call. Workspaces are mostly read back by id, and their columns by the variant kind they
 * were saved as. The width ratio is tested on the capture of a single window, which takes the
 * display width as an argument.
 */
#include "engine/ecs/session/session_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ecs/tests/model_fixture.h"

namespace korvix_engine::session {
namespace {

using ecs::Entity;
using formats::SavedColumn;
using formats::SavedWindow;
using layout::StackEntry;
using layout::StripColumn;
using testing::frame_of;
using testing::ModelFixture;

// 1440 wide, the divisor behind the width ratios expected of windows on this display.
constexpr layout::Rect kLaptop{{0, 0}, {1440, 900}};

// Returns the first workspace with the id, or null when there is none, so callers assert on it
// before use. The pointer leads into the given state, which must outlive it.
const formats::SavedWorkspace* workspace(const formats::OndrikState& state, std::uint64_t id) {
    for (const auto& w : state.workspaces)
        if (w.workspace_id == id) return &w;
    return nullptr;
}

TEST(SessionSnapshot, EmptyModel) {
    ecs::World world;
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
    const formats::OndrikState state = collect_saved_state(world, now);
    EXPECT_EQ(state.version, 2u);
    EXPECT_EQ(state.timestamp, 1'700'000'000u);
    EXPECT_FALSE(state.active_display_id);
    EXPECT_TRUE(state.displays.empty());
    EXPECT_TRUE(state.workspaces.empty());
    // A time five seconds before the epoch is saved as 0; it must not wrap round to a huge
    // unsigned number.
    EXPECT_EQ(collect_saved_state(world, std::chrono::system_clock::time_point(std::chrono::seconds(-5))).timestamp,
              0u)
        << "a clock before the epoch";
}

TEST(SessionSnapshot, WindowsAreCapturedWithTheirIdentityAndWidthRatio) {
    ModelFixture m;
    Entity display = m.display(1, kLaptop, true);
    Entity app = m.application(501, "com.example.editor");
    auto [half, half_facts] = m.window(app, 11, frame_of(0, 25, 720, 800));
    // 1000 wide on the 1440 wide display: 1000 / 1440 = 0.69444..., saved as 0.6944.
    auto [odd, odd_facts] = m.window(app, 12, frame_of(720, 25, 1000, 800));
    // The facts are changed after the window is made but before the snapshot. A missing title does
    // not cost the window its place in the strip.
    odd_facts->title.reset();  // unreadable texts are saved empty
    odd_facts->identifier = "doc-2";
    m.strip(display, 7, 0, {StripColumn::single(half), StripColumn::single(odd)}, true);

    const auto state = collect_saved_state(m.world);
    ASSERT_EQ(state.active_display_id, 1u);
    const auto* ws = workspace(state, 7);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->display_id, 1u);
    EXPECT_EQ(ws->active_virtual_index, 0u);
    ASSERT_EQ(ws->strips.size(), 1u);
    ASSERT_EQ(ws->strips[0].columns.size(), 2u);
    const SavedWindow& first = std::get<formats::SavedSingle>(ws->strips[0].columns[0]).window;
    EXPECT_EQ(first.window_id, 11);
    EXPECT_EQ(first.pid, 100);
    // The 501 given to the application comes back as the second half of the serial number; the pid
    // is a separate value.
    EXPECT_EQ(first.psn, (formats::ProcessSerialNumber{0, 501}));
    EXPECT_EQ(first.bundle_id, "com.example.editor");
    EXPECT_EQ(first.title, "Untitled");
    EXPECT_EQ(first.role, "AXWindow");
    EXPECT_EQ(first.width_ratio, 0.5);
    const SavedWindow& second = std::get<formats::SavedSingle>(ws->strips[0].columns[1]).window;
    EXPECT_EQ(second.title, "");
    EXPECT_EQ(second.identifier, "doc-2");
    EXPECT_EQ(second.width_ratio, 0.6944);
}

TEST(SessionSnapshot, WidthRatioOfAWindow) {
    struct Case {
        std::int32_t width;
        std::optional<std::int32_t> display_width;
        std::optional<double> ratio;
    };
    const Case cases[] = {
        {1200, 1728, 0.6944},
        {100, 3200, 0.0313},  // 312.5 rounds away from zero, not to even
        {2000, 1440, 1.3889},  // wider than its display: kept as it is
        {720, 0, std::nullopt},
        {720, -5, std::nullopt},
        {720, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ModelFixture m;
        Entity app = m.application(501);
        auto [window, facts] = m.window(app, 1, frame_of(0, 0, c.width, 100));
        const auto saved = capture_saved_window(m.world, window, c.display_width);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->width_ratio, c.ratio);
    }
    ModelFixture m;
    auto [window, facts] = m.window(m.application(501), 1, frame_of(0, 0, 720, 100));
    // The width is taken from Bounds, so without that component there is nothing to divide, even
    // with a valid display width of 1440.
    m.world.remove<model::Bounds>(window);
    EXPECT_EQ(capture_saved_window(m.world, window, 1440)->width_ratio, std::nullopt) << "no Bounds";
}

// Three ways for a window to become indescribable: its pid is missing, its application is gone, or
// the entity was never a window. Pruning works from the inside out: the window goes first, then a
// row or tab group left empty, then a column left empty.
TEST(SessionSnapshot, ColumnsLoseWindowsThatCanNoLongerBeDescribed) {
    ModelFixture m;
    Entity display = m.display(1, kLaptop);
    Entity app = m.application(501);
    auto [kept, kept_facts] = m.window(app, 1, frame_of(0, 0, 100, 100));
    auto [no_pid, no_pid_facts] = m.window(app, 2, frame_of(0, 0, 100, 100));
    no_pid_facts->pid.reset();
    Entity orphan_app = m.application(777);
    auto [orphan, orphan_facts] = m.window(orphan_app, 3, frame_of(0, 0, 100, 100));
    m.world.despawn(orphan_app);  // takes its window with it
    // Unlike the orphan, this entity is still alive when the snapshot is taken, so a check for
    // dead entities alone would not drop it.
    Entity gone = m.world.spawn(model::Position{});  // never a window
    auto [tab_a, ta] = m.window(app, 4, frame_of(0, 0, 100, 100));
    ta->pid.reset();
    auto [stacked, stacked_facts] = m.window(app, 5, frame_of(0, 0, 100, 100));
    stacked_facts->pid.reset();
    auto [full, full_facts] = m.window(app, 6, frame_of(0, 0, 100, 100));
    full_facts->pid.reset();

    // Of these three columns only the middle one survives, so it is found at index 0 below.
    m.strip(display, 9, 0,
            {
                StripColumn::tabs({no_pid, gone}),                                          // nothing left
                StripColumn::stack({StackEntry::single(kept), StackEntry::tabs({tab_a})}),  // one row left
                StripColumn::stack({StackEntry::single(orphan), StackEntry::single(stacked)}),  // nothing left
            });
    m.strip(display, 10, 0, {StripColumn::fullscren(full)});  // nothing left
    const auto state = collect_saved_state(m.world);
    const auto* full_screen = workspace(state, 10);
    ASSERT_NE(full_screen, nullptr);
    // Losing its only column does not remove the strip or its workspace.
    EXPECT_TRUE(full_screen->strips[0].columns.empty());
    const auto* ws = workspace(state, 9);
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->strips[0].columns.size(), 1u);
    // std::get throws if the column was saved as another kind, so this line also checks that it is
    // still a stack.
    const auto& stack = std::get<formats::SavedStack>(ws->strips[0].columns[0]);
    ASSERT_EQ(stack.rows.size(), 1u) << "a stack keeps its kind with one row left";
    EXPECT_EQ(std::get<formats::SavedSingle>(stack.rows[0]).window.window_id, 1);
}

TEST(SessionSnapshot, StripWithNothingCapturableStaysWithoutColumns) {
    ModelFixture m;
    Entity display = m.display(1, kLaptop);
    Entity lonely = m.world.spawn(model::Position{});
    m.strip(display, 5, 0, {StripColumn::single(lonely)});
    const auto state = collect_saved_state(m.world);
    const auto* ws = workspace(state, 5);
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->strips.size(), 1u);
    EXPECT_TRUE(ws->strips[0].columns.empty());
}

// The strips are made with index 1 before index 0 and must come out sorted by index. The active
// index follows the strip made with the true flag, and the display lists workspace 3 once although
// two strips share it.
TEST(SessionSnapshot, VirtualRowsOfOneWorkspace) {
    ModelFixture m;
    Entity display = m.display(1, kLaptop);
    m.strip(display, 3, 1, {}, true);
    m.strip(display, 3, 0, {});
    const auto state = collect_saved_state(m.world);
    ASSERT_EQ(state.workspaces.size(), 1u);
    const auto& ws = state.workspaces[0];
    ASSERT_EQ(ws.strips.size(), 2u);
    EXPECT_EQ(ws.strips[0].virtual_index, 0u);
    EXPECT_EQ(ws.strips[1].virtual_index, 1u);
    EXPECT_EQ(ws.active_virtual_index, 1u);
    ASSERT_EQ(state.displays.size(), 1u);
    EXPECT_EQ(state.displays[0].workspace_ids, (std::vector<std::uint64_t>{3}));
}

// Three strips share workspace 4: one without a display, then one on display 2, then one on
// display 1. The strip on display 2 comes before that on display 1 both by creation and by virtual
// index, so display 2 is the one recorded.
TEST(SessionSnapshot, StripsWithoutADisplay) {
    ModelFixture m;
    Entity a = m.display(1, kLaptop);
    Entity b = m.display(2, {{1440, 0}, {3360, 1080}});
    m.display(3, {{0, 900}, {100, 1000}});  // no strip under it
    Entity app = m.application(501);
    auto [w, facts] = m.window(app, 1, frame_of(0, 0, 720, 100));
    m.strip(std::nullopt, 4, 0, {StripColumn::single(w)});  // orphan first
    m.strip(b, 4, 1, {});
    m.strip(a, 4, 2, {});

    const auto state = collect_saved_state(m.world);
    EXPECT_FALSE(state.active_display_id) << "no display carries the marker";
    for (const auto& d : state.displays) EXPECT_FALSE(d.active);
    const auto* ws = workspace(state, 4);
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->display_id, 2u) << "the first strip of the id with a display supplies it";
    // The ratio goes by the strip's own display, not the one the workspace ends up with: 720 on
    // display 2, which is 1920 wide, would have given 0.375.
    const auto& orphan_window = std::get<formats::SavedSingle>(ws->strips[0].columns[0]).window;
    EXPECT_FALSE(orphan_window.width_ratio) << "no display: no width ratio";
    ASSERT_EQ(state.displays.size(), 3u);
    // The workspace records a single display, but each display with a strip of it still lists its
    // id.
    EXPECT_EQ(state.displays[0].workspace_ids, (std::vector<std::uint64_t>{4}));
    EXPECT_EQ(state.displays[1].workspace_ids, (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(state.displays[2].workspace_ids.empty());
}

// The saved top edge is the larger of menu bar and notch: 24 against 32 gives 32, and 24 with no
// notch gives 24. An override of 40 stands in for the 24 and exceeds the notch, giving 40. The
// bottom edge stays at 982.
TEST(SessionSnapshot, DisplayTopLeavesRoomForTheMenuBarOrNotch) {
    struct Case {
        std::uint32_t menubar;
        std::optional<std::uint32_t> override_height;
        std::uint32_t notch;
        std::int32_t min_y;
    };
    for (const Case& c : {Case{24, std::nullopt, 32, 32}, Case{24, 40, 32, 40}, Case{24, std::nullopt, 0, 24}}) {
        ModelFixture m;
        Entity d = m.display(1, {{0, 0}, {1512, 982}}, false, c.menubar, c.notch);
        m.world.get_mut<model::Display>(d)->menubar_height_override = c.override_height;
        const auto state = collect_saved_state(m.world);
        ASSERT_EQ(state.displays.size(), 1u);
        EXPECT_EQ(state.displays[0].bounds, (core::Rect{{0, c.min_y}, {1512, 982}}));
    }
}

}  // namespace
}  // namespace korvix_engine::session
