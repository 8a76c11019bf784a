// What the command handlers and focus observers read of strips and windows:
// extents with pending resizes, the strip-relative far edge, floating windows
// on screen and the nearest in a direction, focus with verification, and the
// front tab of a tabbed stack.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ecs/command_queue.h"
#include "ecs/commands.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/manager/window_manager_api.h"

namespace korvix_engine::model {
namespace {

using testing::ModelFixture;

// A window server that knows which windows are in which Space, and nothing else.
class SpaceListing final : public manager::WindowManagerApi {
public:
    // Without a value the query fails; an empty vector would instead be a valid answer that the
    // Space holds no windows.
    std::optional<std::vector<platform::macos::WindowId>> listed;

    // The Space number is ignored, so the 7 and 1 passed in the tests below are arbitrary.
    platform::EngineResult<std::vector<platform::macos::WindowId>> windows_in_space(platform::macos::SpaceId) override {
        if (!listed) return korvix::fail(core::EngineError::generic("no answer"));
        return *listed;
    }
    platform::EngineResult<std::unique_ptr<manager::ApplicationApi>> new_application(const manager::ProcessApi&) override {
        return korvix::fail(core::EngineError::generic("unused"));
    }
    std::vector<platform::macos::WindowId> get_associated_windows(platform::macos::WindowId) override { return {}; }
    std::vector<manager::DisplaySpaces> present_displays() override { return {}; }
    platform::EngineResult<platform::macos::DisplayId> active_display_id() override {
        return korvix::fail(core::EngineError::generic("unused"));
    }
    platform::EngineResult<platform::macos::SpaceId> active_display_space(platform::macos::DisplayId) override {
        return korvix::fail(core::EngineError::generic("unused"));
    }
    bool is_fullscreen_space(platform::macos::DisplayId) override { return false; }
    void warp_mouse(std::int32_t, std::int32_t) override {}
    platform::EngineResult<manager::ApplicationWindows> existing_application_window_list(
        manager::ApplicationApi&, std::span<const platform::macos::SpaceId>, const config::Config&) override {
        return korvix::fail(core::EngineError::generic("unused"));
    }
    platform::EngineResult<platform::macos::WindowId> find_window_at_point(platform::macos::Point) override {
        return korvix::fail(core::EngineError::generic("unused"));
    }
    bool is_window_ordered_out(platform::macos::WindowId) override { return false; }
    platform::EngineStatus quit() override { return {}; }
    platform::EngineResult<std::unique_ptr<platform::ConfigFileWatcher>> watch_config_file(
        const std::filesystem::path&) override {
        return korvix::fail(core::EngineError::generic("unused"));
    }
    std::optional<platform::macos::Point> cursor_position() override { return std::nullopt; }
    void dim_windows(std::span<const platform::macos::WindowId>, float) override {}
    std::optional<std::vector<platform::macos::WindowId>> on_screen_window_ids() override { return std::nullopt; }
};

struct Lookups : ModelFixture {
    layout::Entity app = application(100);
    // Ids count up from 1 in order of creation, which lets a test list its windows by number.
    platform::macos::WindowId next_id = 1;

    // The far corner is origin plus size: {-3000, 24} with {800, 1000} ends at {-2200, 1024}. Each
    // call uses up one id, so adding a window in the middle of a test shifts the ids of those
    // after it.
    layout::Entity framed(layout::Point origin, layout::Size size) {
        return window(app, next_id++, layout::Rect{origin, {origin.x + size.width, origin.y + size.height}}).first;
    }
    // Half the 100 by 100 size is taken off so that the frame's midpoint is the given centre:
    // {200, 200} spans 150 to 250 on both axes.
    layout::Entity floating(layout::Point centre) {
        layout::Entity w = framed({centre.x - 50, centre.y - 50}, {100, 100});
        world.insert(w, model::Unmanaged{model::Unmanaged::Floating});
        return w;
    }
    void apply(ecs::CommandQueue& queue) { world.apply(queue); }
};

TEST(ColumnExtents, PendingResizesCountAndTheFarEdgeIsStripRelative) {
    Lookups m;
    // On screen the two columns span -3000 to -2200 and -2200 to -1600, far left of zero, so an
    // edge measured on screen could not pass for one measured within the strip.
    layout::Entity a = m.framed({-3000, 24}, {800, 1000});
    layout::Entity b = m.framed({-2200, 24}, {600, 1000});
    m.world.insert(a, model::LayoutPosition{0, 0});
    // b still has its 600 wide frame while a resize to 900 is pending, so the expected widths tell
    // which of the two was read.
    m.world.insert(b, model::LayoutPosition{800, 0}, model::ResizeMarker{900, 1000});
    // With a Position and no window behind it, this column has no frame; it stands between the
    // others to show that it is left out without cutting off b.
    layout::Entity unframed = m.world.spawn(model::Position{});
    layout::LayoutStrip strip;
    ASSERT_TRUE(strip
                    .replace_columns({layout::StripColumn::single(a), layout::StripColumn::single(unframed),
                                      layout::StripColumn::single(b)})
                    .ok());

    ColumnFrames frames(m.world);
    EXPECT_EQ(column_widths(strip, frames), (std::vector<layout::ColumnExtent>{{a, 800}, {b, 900}}));
    // However far the strip is scrolled, its far edge is where its last column ends within it.
    EXPECT_EQ(strip_far_edge(strip, frames), 1700);
    // An empty strip has no last column, so the answer is nullopt rather than 0. The 1700 above is
    // b's place at 800 plus its pending 900.
    EXPECT_EQ(strip_far_edge(layout::LayoutStrip{}, frames), std::nullopt);

    ecs::CommandQueue queue;
    ecs::Commands commands(m.world, queue);
    layout::Entity strip_entity = m.world.spawn(strip);
    queue_strip_widths(strip_entity, strip, frames, commands);
    // The extents are only queued until this point; the component appears on the strip entity once
    // the queue is applied.
    m.apply(queue);
    ASSERT_NE(m.world.get<model::ManualStripOffset>(strip_entity), nullptr);
    EXPECT_EQ(m.world.get<model::ManualStripOffset>(strip_entity)->column_extents,
              (std::vector<layout::ColumnExtent>{{a, 800}, {b, 900}}));
}

// The windows get the ids 1 to 6 in order of creation. Each one but the first fails a single
// condition, so an extra entity in the result tells which check broke.
TEST(FloatingCandidates, OnlyFloatingWindowsOfTheSpaceOverlappingTheRectangle) {
    Lookups m;
    layout::Entity in = m.floating({200, 200});
    layout::Entity tiled = m.framed({100, 100}, {100, 100});
    layout::Entity other_space = m.floating({300, 300});
    layout::Entity outside = m.floating({5000, 200});
    layout::Entity touching = m.framed({1000, 100}, {100, 100});  // its left edge is the rectangle's right edge
    m.world.insert(touching, model::Unmanaged{model::Unmanaged::Floating});
    layout::Entity minimised = m.floating({400, 400});
    // Replaces the Floating mark that floating() gave it, leaving a window that is unmanaged,
    // listed and inside the rectangle but not floating.
    m.world.insert(minimised, model::Unmanaged{model::Unmanaged::Minimized});
    (void)tiled;

    SpaceListing server;
    server.listed = std::vector<platform::macos::WindowId>{1, 2, 4, 5, 6};  // all but other_space
    (void)other_space;
    (void)outside;
    CandidateWindows windows(m.world);
    const layout::Rect rect{{0, 0}, {1000, 1000}};
    EXPECT_EQ(onscreen_window_candidates(windows, server, 7, rect), (std::vector<layout::Entity>{in}));
    // When the window server cannot list the Space, no window qualifies, instead of all of them.
    server.listed.reset();
    EXPECT_TRUE(onscreen_window_candidates(windows, server, 7, rect).empty());
}

TEST(FloatingCandidates, NearestInTheDirectionsConeWinsAndTiesGoToTheFirst) {
    Lookups m;
    layout::Entity from = m.floating({500, 500});
    // From {500, 500} this is 100 across and 100 down, exactly 45 degrees and about 141 away,
    // against 300 for the window straight ahead. The cone's edge counts as inside.
    layout::Entity edge = m.floating({600, 600});      // on the East cone's edge, nearer
    layout::Entity ahead = m.floating({800, 500});     // straight East, farther
    // One point more down than across, 101 against 100, is enough to leave the cone.
    layout::Entity outside = m.floating({600, 601});   // just outside the cone
    layout::Entity north_a = m.floating({500, 300});
    layout::Entity north_b = m.floating({500, 300});   // same place, later in query order
    (void)ahead;
    (void)outside;
    (void)north_b;

    SpaceListing server;
    server.listed = std::vector<platform::macos::WindowId>{1, 2, 3, 4, 5, 6};
    CandidateWindows windows(m.world);
    const layout::Rect rect{{0, 0}, {2000, 2000}};
    EXPECT_EQ(nearest_window_in_direction(types::Direction::east(), from, windows, server, 1, rect), edge);
    EXPECT_EQ(nearest_window_in_direction(types::Direction::north(), from, windows, server, 1, rect), north_a);
    // First is not a compass direction and has no cone to search, so there is no nearest window.
    EXPECT_EQ(nearest_window_in_direction(types::Direction::first(), from, windows, server, 1, rect), std::nullopt);
}

TEST(FocusWithTimeout, VerifiesUnlessTheWindowIsExcludedAndAlwaysFocuses) {
    for (bool excluded : {false, true}) {
        Lookups m;
        layout::Entity w = m.framed({0, 0}, {100, 100});
        ecs::CommandQueue queue;
        ecs::Commands commands(m.world, queue);
        // The excluded window is the very one being focused; it still gets the focus, but neither
        // the verification nor its time limit.
        focus_with_timeout(w, excluded ? std::optional(w) : std::nullopt, commands);
        m.apply(queue);
        EXPECT_TRUE(m.world.has<model::FocusedMarker>(w)) << excluded;
        EXPECT_EQ(m.world.has<model::VerifyFocus>(w), !excluded);
        EXPECT_EQ(m.world.has<model::Timeout>(w), !excluded);
    }
}

TEST(RefreshTabbedStack, TheFocusedTabComesToTheFrontAndItsStackIsSentAgain) {
    Lookups m;
    layout::Entity a = m.framed({0, 0}, {100, 100});
    layout::Entity b = m.framed({0, 0}, {100, 100});
    layout::Entity c = m.framed({0, 0}, {100, 100});
    layout::Entity lone = m.framed({0, 0}, {100, 100});
    layout::LayoutStrip strip;
    // The first column stacks the plain window a with a tab group of b and c; lone has a column of
    // its own.
    ASSERT_TRUE(strip
                    .replace_columns({layout::StripColumn::stack({layout::StackEntry::single(a), layout::StackEntry::tabs({b, c})}),
                                      layout::StripColumn::single(lone)},
                                     {a, b, c})
                    .ok());
    m.world.spawn(std::move(strip));
    // The mark starts on a, which is in the stack but not among the tabs, so its removal shows
    // that the whole stack is cleared and not just the group of b and c.
    m.world.insert(a, model::FrontTab{});

    ecs::Query<model::LayoutStrip> strips(m.world);
    TabWindowPositions positions(m.world);
    ecs::CommandQueue queue;
    ecs::Commands commands(m.world, queue);
    refresh_tabbed_stack(c, strips, positions, commands);
    refresh_tabbed_stack(lone, strips, positions, commands);  // not in a tabbed stack: nothing
    m.apply(queue);

    EXPECT_TRUE(m.world.has<model::FrontTab>(c));
    EXPECT_FALSE(m.world.has<model::FrontTab>(a));
    EXPECT_TRUE(m.world.has<model::ReshuffleAroundMarker>(c));
    // Bringing c forward sends the position of each window in the column again, a included, and
    // each starts with the full kVerifyAttempts.
    for (layout::Entity w : {a, b, c}) {
        ASSERT_NE(m.world.get<model::VerifyWindowPosition>(w), nullptr);
        EXPECT_EQ(m.world.get<model::VerifyWindowPosition>(w)->attempts, kVerifyAttempts);
    }
    EXPECT_FALSE(m.world.has<model::VerifyWindowPosition>(lone));
    EXPECT_FALSE(m.world.has<model::ReshuffleAroundMarker>(lone));
}

}  // namespace
}  // namespace korvix_engine::model
