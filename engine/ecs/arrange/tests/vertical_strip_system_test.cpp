// The vertical strip layout on hand-built models: rows down the display,
// keeping the focused window in view only when focus or membership changed,
// parking, and the states in which it does nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/arrange/vertical_strip_system.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {
namespace {

using namespace std::chrono_literals;
using testing::ModelBuilder;

// A display whose usable rectangle is x 0 … 1,512 and y 25 … 945 (920 tall).
struct VerticalFixture {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Built from app's world, so app has to stay declared before it: members are initialised in
    // the order of declaration.
    ModelBuilder model{app.world()};
    layout::Entity display;
    layout::Entity application;
    platform::macos::WindowId next_id = 1;

    VerticalFixture() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        // The layout returns at once when Config or ServiceState is absent, so both must be in the
        // world before the first frame.
        app.insert_resource(config::Config{});
        testing::insert_assembled_resources(app.world());
        // No system that plays animations is added, so a queued move stays on its window as a
        // RepositionMarker and the window's Position does not change between frames.
        app.add_systems(ecs::Phase::PostUpdate,
                        ecs::system("vertical_strip_layout", static_cast<void (*)(ecs::World&)>(vertical_strip_layout)));
        // The top 25 points are not usable, which leaves 945 − 25 = 920. Half of that, 460, is the
        // row thickness in the tests that set no preference.
        display = model.display(1, layout::Rect{{0, 0}, {1512, 945}}, true, 25);
        application = model.application(100);
    }
    ecs::World& world() { return app.world(); }
    // Each window starts at (0, 25), the usable top left corner, so a window whose place turns out
    // to be there gets no move.
    layout::Entity window(std::int32_t width, std::int32_t height) {
        return model.window(application, next_id++, layout::Rect{{0, 25}, {width, 25 + height}}).first;
    }
    // The offset is the strip's y on the display, and a row's top is the offset plus its layout y.
    // The default of 25 puts the first row at the usable top.
    layout::Entity strip(std::vector<layout::StripColumn> columns, std::int32_t offset = 25) {
        layout::Entity s = model.strip(display, 7, 0, std::move(columns), true);
        world().insert(s, model::Position{0, offset}, model::VerticalStrip{});
        return s;
    }
    void frame() {
        clock->advance(16ms);
        app.update();
    }
    // Reads through the pointer unchecked, so the entity must already have the component; a window
    // has it once its strip has been laid out.
    layout::Point layout_position(layout::Entity e) {
        auto lp = *world().get<model::LayoutPosition>(e);
        return {lp.x, lp.y};
    }
    layout::Size bounds(layout::Entity e) {
        auto b = *world().get<model::Bounds>(e);
        return {b.width, b.height};
    }
    // An empty result means that no move is queued, which is how the tests tell a window left in
    // place from one sent somewhere.
    std::optional<layout::Point> target(layout::Entity e) {
        const auto* marker = world().get<model::RepositionMarker>(e);
        if (!marker) return std::nullopt;
        return layout::Point{marker->x, marker->y};
    }
    std::int32_t offset(layout::Entity strip) { return world().get<model::Position>(strip)->y; }
};

TEST(VerticalStripLayout, RowsRunDownTheDisplayAndStackedWindowsShareARow) {
    VerticalFixture f;
    layout::Entity a = f.window(1000, 300);
    layout::Entity b = f.window(700, 300);
    layout::Entity c = f.window(900, 300);
    layout::Entity s = f.strip({layout::StripColumn::single(a), layout::StripColumn::stack({layout::StackEntry::single(b), layout::StackEntry::single(c)})});
    f.frame();

    EXPECT_EQ(f.layout_position(a), (layout::Point{0, 0}));
    // A window alone in its row is stretched to the full usable width, while its own width of
    // 1,000 survives in the preference checked below.
    EXPECT_EQ(f.bounds(a), (layout::Size{1512, 460}));
    EXPECT_EQ(f.target(a), std::nullopt);  // already at (0, 25)
    EXPECT_EQ(f.layout_position(b), (layout::Point{0, 460}));
    EXPECT_EQ(f.bounds(b), (layout::Size{700, 460}));
    EXPECT_EQ(f.layout_position(c), (layout::Point{700, 460}));
    // The stacked windows ask for 700 + 900 = 1,600, more than the row has. b keeps its 700 and c
    // gets the rest, 1,512 − 700 = 812.
    EXPECT_EQ(f.bounds(c), (layout::Size{812, 460}));
    // c's row begins at 460 in the strip, and the offset of 25 brings that to 485 on the display.
    EXPECT_EQ(f.target(c), (layout::Point{700, 485}));
    // Windows without a preference get one: their width, and half the usable height.
    EXPECT_EQ(*f.world().get<model::PreferredDimensions>(a), (model::PreferredDimensions{1000, 460, false}));
    EXPECT_EQ(f.offset(s), 25);
    ASSERT_NE(f.world().get<model::VerticalLayoutState>(s), nullptr);
    // The windows are recorded row by row, and within a row from left to right. The next frame's
    // layout receives this record as its previous state.
    EXPECT_EQ(f.world().get<model::VerticalLayoutState>(s)->windows, (std::vector<layout::Entity>{a, b, c}));
}

TEST(VerticalStripLayout, RowThicknessHonoursPreferenceFloorAndTheLeastRow) {
    struct Case {
        std::int32_t preferred;
        std::optional<std::int32_t> floor;
        std::int32_t row;
    };
    // A preference of 150 is raised to the least row of 200, a floor of 600 wins over the
    // preference of 150, and 300 needs no correction.
    for (const Case& c : {Case{150, std::nullopt, 200}, Case{150, 600, 600}, Case{300, std::nullopt, 300}}) {
        VerticalFixture f;
        layout::Entity a = f.window(800, 300);
        layout::Entity b = f.window(800, 300);
        f.world().insert(a, model::PreferredDimensions{800, c.preferred, false});
        if (c.floor) f.world().insert(a, model::HeightFloor{*c.floor});
        f.strip({layout::StripColumn::single(a), layout::StripColumn::single(b)});
        f.frame();
        // The thickness of a's row is read from b, whose row starts where a's ends.
        EXPECT_EQ(f.layout_position(b), (layout::Point{0, c.row})) << c.preferred;
    }
}

TEST(VerticalStripLayout, FocusChangesScrollJustEnoughAndAUsersScrollIsLeftAlone) {
    VerticalFixture f;
    layout::Entity a = f.window(800, 300);
    layout::Entity b = f.window(800, 300);
    layout::Entity c = f.window(800, 300);
    layout::Entity s = f.strip({layout::StripColumn::single(a), layout::StripColumn::single(b), layout::StripColumn::single(c)});
    // This frame records the layout with nothing focused, so that the focus set next counts as a
    // change.
    f.frame();
    EXPECT_EQ(f.offset(s), 25);

    // c's row is 920 … 1,380: its bottom is brought to the usable bottom (945).
    f.world().insert(c, model::FocusedMarker{});
    f.frame();
    EXPECT_EQ(f.offset(s), 945 - 1380);
    // c's layout y of 920 plus the new offset of −435 gives 485, the same as 945 − 460.
    EXPECT_EQ(f.target(c), (layout::Point{0, 945 - 460}));

    // Same focus, same windows: a scroll by the user stays.
    f.world().get_mut<model::Position>(s).set_if_neq(model::Position{0, -100});
    f.frame();
    EXPECT_EQ(f.offset(s), -100);
}

TEST(VerticalStripLayout, RowsOffTheDisplayWaitAtItsBottomEdge) {
    VerticalFixture f;
    std::vector<layout::Entity> rows;
    std::vector<layout::StripColumn> columns;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(f.window(800, 300));
        columns.push_back(layout::StripColumn::single(rows.back()));
    }
    // Rows start at 0, 460, 920, 1,380 and 1,840; the strip is scrolled up by 625.
    layout::Entity s = f.strip(std::move(columns), -600);
    f.frame();
    // A Mac keeps a window's top below the menu bar: rows above the display,
    // wholly or partly, wait at its bottom edge as rows below it do.
    EXPECT_EQ(f.target(rows[0]), (layout::Point{0, 945 - 10}));  // wholly above
    EXPECT_EQ(f.target(rows[1]), (layout::Point{0, 945 - 10}));  // partly above
    EXPECT_EQ(f.target(rows[2]), (layout::Point{0, 320}));       // in view: where it is
    EXPECT_EQ(f.target(rows[4]), (layout::Point{0, 945 - 10}));  // starts below the display

    // A row that is not shown parks every window at the bottom edge.
    f.world().insert(s, model::PreviousStripPosition{});
    f.world().get_mut<model::Position>(s).set_if_neq(model::Position{0, 25});
    f.frame();
    for (layout::Entity w : rows) EXPECT_EQ(f.target(w), (layout::Point{0, 935}));
}

TEST(VerticalStripLayout, DoesNothingWhilePausedStartingUpOrOnADisabledDisplay) {
    enum class State { Paused, Initializing, DisabledDisplay };
    for (State state : {State::Paused, State::Initializing, State::DisabledDisplay}) {
        VerticalFixture f;
        layout::Entity a = f.window(800, 300);
        f.strip({layout::StripColumn::single(a)});
        // Points at the resource inside the world, so the changes below are what the system reads
        // in the next frame.
        auto* service = &*f.world().resource_mut<service::ServiceState>();
        if (state == State::Paused) service->paused = true;
        if (state == State::Initializing) f.world().insert_resource(model::Initializing{});
        // The fixture's display has id 1, so a list holding only 2 leaves it disabled.
        if (state == State::DisabledDisplay) service->configuration.enabled_displays = {2};
        f.frame();
        // The size is still the one the window was created with; a layout would have made it 1,512
        // wide.
        EXPECT_EQ(f.bounds(a), (layout::Size{800, 300})) << int(state);
        // A layout also stores a preference for a window without one, so its absence shows that
        // nothing was written.
        EXPECT_FALSE(f.world().has<model::PreferredDimensions>(a)) << int(state);
    }
}

TEST(VerticalStripLayout, HorizontalAndFixedStripsAreNotTouched) {
    VerticalFixture f;
    layout::Entity a = f.window(800, 300);
    layout::Entity s = f.strip({layout::StripColumn::single(a)});
    // The strip now carries both VerticalStrip and FixedProjection, and the fixed layout takes
    // precedence.
    f.world().insert(s, model::FixedProjection{});
    layout::Entity b = f.window(800, 300);
    // Built through the model directly, because the fixture's own strip() would add VerticalStrip.
    f.model.strip(f.display, 8, 0, {layout::StripColumn::single(b)});
    f.frame();
    EXPECT_EQ(f.bounds(a), (layout::Size{800, 300}));
    EXPECT_EQ(f.bounds(b), (layout::Size{800, 300}));
}

}  // namespace
}  // namespace korvix_engine::arrange
