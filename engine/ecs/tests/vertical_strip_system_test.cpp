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
#include "engine/ecs/vertical_strip_system.h"
#include "engine/service/service_state.h"

namespace korvix_engine::layout {
namespace {

using namespace std::chrono_literals;
using model::testing::ModelBuilder;

// A display whose usable rectangle is x 0 … 1,512 and y 25 … 945 (920 tall).
struct VerticalFixture {
    // Shared with the plugin below, so advancing it here moves the time the app sees.
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Built from app.world(), so it has to be declared after app: members are initialised in
    // declaration order.
    ModelBuilder model{app.world()};
    Entity display;
    Entity application;
    platform::macos::WindowId next_id = 1;

    VerticalFixture() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.insert_resource(config::Config{});
        app.insert_resource(startup::testing::quiet_service_state());
        // The cast names the overload that takes the world, which ecs::system could not choose
        // from the bare function name.
        app.add_systems(ecs::Phase::PostUpdate,
                        ecs::system("vertical_strip_layout", static_cast<void (*)(ecs::World&)>(vertical_strip_layout)));
        display = model.display(1, Rect{{0, 0}, {1512, 945}}, true, 25);
        application = model.application(100);
    }
    ecs::World& world() { return app.world(); }
    // Each window gets its own id and starts at the top left of the usable area, (0, 25). The
    // first row of an unscrolled strip therefore needs no move.
    Entity window(std::int32_t width, std::int32_t height) {
        return model.window(application, next_id++, Rect{{0, 25}, {width, 25 + height}}).first;
    }
    // The offset is the strip's y on the display, and a window's target y is this offset plus its
    // layout y. With 25, the first row starts at the usable top.
    Entity strip(std::vector<StripColumn> columns, std::int32_t offset = 25) {
        Entity s = model.strip(display, 7, 0, std::move(columns), true);
        world().insert(s, model::Position{0, offset}, model::VerticalStrip{});
        return s;
    }
    void frame() {
        clock->advance(16ms);
        app.update();
    }
    // Dereferences without a check, so the entity must have been laid out by a frame first.
    Point layout_position(Entity e) {
        auto lp = *world().get<model::LayoutPosition>(e);
        return {lp.x, lp.y};
    }
    Size bounds(Entity e) {
        auto b = *world().get<model::Bounds>(e);
        return {b.width, b.height};
    }
    // An empty result means that no move was requested for the window.
    std::optional<Point> target(Entity e) {
        const auto* marker = world().get<model::RepositionMarker>(e);
        if (!marker) return std::nullopt;
        return Point{marker->x, marker->y};
    }
    std::int32_t offset(Entity strip) { return world().get<model::Position>(strip)->y; }
};

TEST(VerticalStripLayout, RowsRunDownTheDisplayAndStackedWindowsShareARow) {
    VerticalFixture f;
    Entity a = f.window(1000, 300);
    Entity b = f.window(700, 300);
    Entity c = f.window(900, 300);
    // Two rows: a alone, then b and c side by side. Each row is 460 thick, half of the usable 920.
    Entity s = f.strip({StripColumn::single(a), StripColumn::stack({StackEntry::single(b), StackEntry::single(c)})});
    f.frame();

    EXPECT_EQ(f.layout_position(a), (Point{0, 0}));
    // A window alone in its row fills the whole width of 1,512, although its preferred width stays
    // 1,000.
    EXPECT_EQ(f.bounds(a), (Size{1512, 460}));
    EXPECT_EQ(f.target(a), std::nullopt);  // already at (0, 25)
    EXPECT_EQ(f.layout_position(b), (Point{0, 460}));
    EXPECT_EQ(f.bounds(b), (Size{700, 460}));
    EXPECT_EQ(f.layout_position(c), (Point{700, 460}));
    // The last window of the row takes what is left: 1,512 − 700 = 812.
    EXPECT_EQ(f.bounds(c), (Size{812, 460}));
    // Layout y 460 plus the strip offset 25 gives 485.
    EXPECT_EQ(f.target(c), (Point{700, 485}));
    // Windows without a preference get one: their width, and half the usable height.
    EXPECT_EQ(*f.world().get<model::PreferredDimensions>(a), (model::PreferredDimensions{1000, 460, false}));
    EXPECT_EQ(f.offset(s), 25);
    ASSERT_NE(f.world().get<model::VerticalLayoutState>(s), nullptr);
    // Windows are listed row by row, and stacked ones in stack order.
    EXPECT_EQ(f.world().get<model::VerticalLayoutState>(s)->windows, (std::vector<Entity>{a, b, c}));
}

TEST(VerticalStripLayout, RowThicknessHonoursPreferenceFloorAndTheLeastRow) {
    struct Case {
        std::int32_t preferred;
        std::optional<std::int32_t> floor;
        std::int32_t row;
    };
    // A preference of 150 is raised to the least row of 200, a floor of 600 wins over both, and a
    // preference of 300 is kept as it is.
    for (const Case& c : {Case{150, std::nullopt, 200}, Case{150, 600, 600}, Case{300, std::nullopt, 300}}) {
        VerticalFixture f;
        Entity a = f.window(800, 300);
        Entity b = f.window(800, 300);
        f.world().insert(a, model::PreferredDimensions{800, c.preferred, false});
        if (c.floor) f.world().insert(a, model::HeightFloor{*c.floor});
        f.strip({StripColumn::single(a), StripColumn::single(b)});
        f.frame();
        // b is in the second row, so its layout y equals the thickness of a's row.
        EXPECT_EQ(f.layout_position(b), (Point{0, c.row})) << c.preferred;
    }
}

TEST(VerticalStripLayout, FocusChangesScrollJustEnoughAndAUsersScrollIsLeftAlone) {
    VerticalFixture f;
    Entity a = f.window(800, 300);
    Entity b = f.window(800, 300);
    Entity c = f.window(800, 300);
    Entity s = f.strip({StripColumn::single(a), StripColumn::single(b), StripColumn::single(c)});
    f.frame();
    EXPECT_EQ(f.offset(s), 25);

    // c's row is 920 … 1,380: its bottom is brought to the usable bottom (945).
    f.world().insert(c, model::FocusedMarker{});
    f.frame();
    // The offset becomes −435, which puts c's top at 920 − 435 = 485, exactly one row above the
    // usable bottom.
    EXPECT_EQ(f.offset(s), 945 - 1380);
    EXPECT_EQ(f.target(c), (Point{0, 945 - 460}));

    // Same focus, same windows: a scroll by the user stays.
    f.world().get_mut<model::Position>(s).set_if_neq(model::Position{0, -100});
    f.frame();
    EXPECT_EQ(f.offset(s), -100);
}

TEST(VerticalStripLayout, RowsOffTheDisplayKeepTenPointsVisible) {
    VerticalFixture f;
    std::vector<Entity> rows;
    std::vector<StripColumn> columns;
    for (int i = 0; i < 5; ++i) {
        rows.push_back(f.window(800, 300));
        columns.push_back(StripColumn::single(rows.back()));
    }
    // Rows start at 0, 460, 920, 1,380 and 1,840; the strip is scrolled up by 625.
    Entity s = f.strip(std::move(columns), -600);
    f.frame();
    // The row runs from −600 to −140, wholly above the usable top at 25.
    EXPECT_EQ(f.target(rows[0]), (Point{0, 25 + 10 - 460}));  // wholly above: its lowest 10 points show
    // 460 − 600 = −140, so the row covers −140 … 320 and is not clamped.
    EXPECT_EQ(f.target(rows[1]), (Point{0, -140}));            // partly visible: where it is
    // 1,840 − 600 = 1,240 lies past 945, so the row is held at 935.
    EXPECT_EQ(f.target(rows[4]), (Point{0, 945 - 10}));        // starts below the display

    // A row that is not shown parks every window at the bottom edge.
    f.world().insert(s, model::PreviousStripPosition{});
    // At offset 25 the first two rows would fit on the display, so their parking can only come
    // from the marker, not from the scroll position.
    f.world().get_mut<model::Position>(s).set_if_neq(model::Position{0, 25});
    f.frame();
    for (Entity w : rows) EXPECT_EQ(f.target(w), (Point{0, 935}));
}

TEST(VerticalStripLayout, DoesNothingWhilePausedStartingUpOrOnADisabledDisplay) {
    enum class State { Paused, Initializing, DisabledDisplay };
    for (State state : {State::Paused, State::Initializing, State::DisabledDisplay}) {
        VerticalFixture f;
        Entity a = f.window(800, 300);
        f.strip({StripColumn::single(a)});
        auto* service = &*f.world().resource_mut<service::ServiceState>();
        if (state == State::Paused) service->paused = true;
        if (state == State::Initializing) f.world().insert_resource(model::Initializing{});
        // The fixture's display has id 1, so a list holding only 2 leaves it out.
        if (state == State::DisabledDisplay) service->configuration.enabled_displays = {2};
        f.frame();
        // Had the layout run, the window would be 1,512 wide and would have been given a
        // preference.
        EXPECT_EQ(f.bounds(a), (Size{800, 300})) << int(state);
        EXPECT_FALSE(f.world().has<model::PreferredDimensions>(a)) << int(state);
    }
}

TEST(VerticalStripLayout, HorizontalAndFixedStripsAreNotTouched) {
    VerticalFixture f;
    Entity a = f.window(800, 300);
    Entity s = f.strip({StripColumn::single(a)});
    f.world().insert(s, model::FixedProjection{});
    Entity b = f.window(800, 300);
    // Built through the model directly, not through f.strip, so this strip gets no VerticalStrip
    // marker.
    f.model.strip(f.display, 8, 0, {StripColumn::single(b)});
    f.frame();
    EXPECT_EQ(f.bounds(a), (Size{800, 300}));
    EXPECT_EQ(f.bounds(b), (Size{800, 300}));
}

}  // namespace
}  // namespace korvix_engine::layout
