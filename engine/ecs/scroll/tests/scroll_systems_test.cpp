// Gestures scroll the active strip through the engine's schedule on a virtual
// frame clock: wheel and pixel scrolling move it at once, finger swipes coast
// or, with snapping, spring onto a column, the offset stays in the viewport
// range, and vertical swipes ask for a row switch.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

#include "ecs/app.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::scroll {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace ev = platform::events;
using testing::frame_of;

// The swipe options a test may vary. An unset continuous leaves the choice to the configuration's
// default, which the viewport test below expects to be on.
struct Swipes {
    std::optional<std::uint64_t> fingers = 3;
    bool snap = false;
    std::optional<bool> continuous;
    core::CenterMode center = core::CenterMode::Never;
    config::SwipeGestureDirection direction = config::SwipeGestureDirection::Natural;
};

// One display 1440 × 900 with no menu bar (the usable area is the frame) and
// an active strip of three columns, 800, 800 and 600 wide, at 0, 800 and 1600.
struct ScrollFixture {
    // The members are built in this order: the model builder needs the schedule's world, and the
    // display and application need the builder.
    testing::EngineSchedule schedule;
    testing::ModelBuilder model{schedule.world()};
    layout::Entity display = model.display(1, {{0, 0}, {1440, 900}}, true, 0);
    layout::Entity app = model.application(5);
    std::vector<layout::Entity> windows;
    layout::Entity strip;
    std::vector<platform::Event> requeued;

    explicit ScrollFixture(Swipes swipes = {}) {
        // The configuration goes in before the first update, so the systems already find it there.
        configure(swipes);
        std::vector<layout::StripColumn> columns;
        const std::int32_t widths[] = {800, 800, 600};
        std::int32_t x = 0;
        for (std::int32_t width : widths) {
            layout::Entity w = model.window(app, 100 + std::int32_t(windows.size()), frame_of(x, 0, width, 900)).first;
            // A head's span needs a layout position as well as a frame; without this the strip
            // would have no viewport range.
            world().insert(w, LayoutPosition{x, 0});
            windows.push_back(w);
            columns.push_back(layout::StripColumn::single(w));
            x += width;
        }
        strip = model.strip(display, 7, 0, std::move(columns), true);
        // Keeps what the systems requeue, so a test can read the row commands that vertical swipes
        // send.
        schedule.app.add_observer("capture_requeued",
                                  [this](ecs::Trigger<RequeueEvent> e) { requeued.push_back(e->event); });
        schedule.app.update();  // the first frame has no step
    }

    ecs::World& world() { return schedule.world(); }

    void configure(const Swipes& s) {
        config::InnerConfig inner;
        inner.options.center_mode = s.center;
        config::SwipeOptions swipe;
        swipe.snap = s.snap;
        swipe.continuous = s.continuous;
        swipe.gesture = config::GestureOptions{s.fingers, s.direction, std::nullopt};
        inner.swipe = swipe;
        world().insert_resource(config::Config(std::move(inner)));
    }

    // The events are written and the clock moved before the update, so the frame sees its input
    // together with its step. A step of 0 ms delivers events without letting time pass.
    void frame(std::vector<platform::Event> events = {}, ecs::Duration step = 16ms) {
        for (auto& e : events) world().write_message(std::move(e));
        schedule.clock->advance(step);
        schedule.app.update();
    }
    std::int32_t offset() { return world().get<Position>(strip)->x; }
    // Null once the scroll has ended, which is how the tests tell a strip at rest.
    const Scrolling* scrolling() { return world().get<Scrolling>(strip); }
};

TEST(ScrollSystems, AWheelStepMovesTheStripAtOnceWithoutCoasting) {
    ScrollFixture f;
    f.frame({ev::Scroll{1}});
    // −0.35 · 0.030375 · 1440 ≈ −15.31, rounded on the way to Position.
    EXPECT_EQ(f.offset(), -15);
    ASSERT_NE(f.scrolling(), nullptr);
    EXPECT_EQ(f.scrolling()->velocity, 0);
    // The clamp writes its whole-number result back to Scrolling too, so the offset is −15 here
    // and not −15.31.
    EXPECT_EQ(f.scrolling()->offset, -15);
    // 50 ms after the last input the strip stops swiping and, without speed, stops scrolling.
    f.frame({}, 40ms);
    // 40 ms of silence is still within the limit; the next frame brings it to 60 ms and past it.
    EXPECT_NE(f.scrolling(), nullptr);
    f.frame({}, 20ms);
    EXPECT_EQ(f.scrolling(), nullptr);
    EXPECT_EQ(f.offset(), -15);
}

// Pixel deltas move the strip one to one, with neither the sensitivity nor the display width in
// play. Only the sign depends on the direction.
TEST(ScrollSystems, PixelScrollingFollowsTheDirectionFlag) {
    ScrollFixture natural;
    natural.frame({ev::PixelScroll{-12}});
    EXPECT_EQ(natural.offset(), -12);

    ScrollFixture reversed({.direction = config::SwipeGestureDirection::Reversed});
    reversed.frame({ev::PixelScroll{-12}});
    EXPECT_EQ(reversed.offset(), 12);
}

TEST(ScrollSystems, SwipesWithAnotherFingerCountOrWithoutOneMoveNothing) {
    for (std::optional<std::uint64_t> fingers : {std::optional<std::uint64_t>(4), std::optional<std::uint64_t>()}) {
        ScrollFixture f({.fingers = fingers});
        // The touch sets no Scrolling on a strip at rest, so the null check below also covers a
        // touch without an accepted swipe.
        f.frame({ev::TouchpadDown{}});
        f.frame({ev::Swipe{0.1, 3}, ev::Swipe{0.1, 3}});
        EXPECT_EQ(f.offset(), 0);
        EXPECT_EQ(f.scrolling(), nullptr);
    }
}

TEST(ScrollSystems, TheOffsetStaysInsideTheViewportRange) {
    // Continuous: from −1600 (last column at the near edge) to 1440 (first at the far edge).
    ScrollFixture f;
    // At about 15.31 points a unit this asks for roughly −6124, far beyond the limit.
    f.frame({ev::Scroll{400}});
    EXPECT_EQ(f.offset(), -1600);
    // The stored offset is clamped along with Position. If it kept the overshoot, a swipe back
    // would first have to work that off before the strip moved.
    EXPECT_EQ(f.scrolling()->offset, -1600);
    f.frame({ev::Scroll{-1000}});
    EXPECT_EQ(f.offset(), 1440);

    // Not continuous, wider than the display: −(2200 − 1440) … 0.
    ScrollFixture bounded({.continuous = false});
    bounded.frame({ev::Scroll{400}});
    EXPECT_EQ(bounded.offset(), -760);
    bounded.frame({ev::Scroll{-1000}});
    EXPECT_EQ(bounded.offset(), 0);
}

TEST(ScrollSystems, AFingerSwipeCoastsToAStopInsideTheRange) {
    ScrollFixture f;
    f.frame({ev::TouchpadDown{}});
    for (int i = 0; i < 5; ++i) f.frame({ev::Swipe{0.02, 3}});
    ASSERT_NE(f.scrolling(), nullptr);
    EXPECT_TRUE(f.scrolling()->is_swiping);
    const std::int32_t released = f.offset();
    EXPECT_LT(released, 0);
    // Speed and offset have opposite signs here, because the natural direction has the factor −1.
    EXPECT_GT(f.scrolling()->velocity, 0);

    int frames = 0;
    // The cap of 600 frames, 9.6 s at 16 ms, turns a strip that never stops into a failed test
    // instead of an endless loop.
    while (f.scrolling() && frames < 600) {
        f.frame();
        ++frames;
    }
    EXPECT_EQ(f.scrolling(), nullptr) << "still coasting after " << frames << " frames";
    EXPECT_LT(f.offset(), released);  // it glided on in the swipe's direction
    EXPECT_GE(f.offset(), -1600);
}

TEST(ScrollSystems, ASnappingSwipeSpringsOntoAColumnAndEndsThere) {
    ScrollFixture f({.snap = true});
    f.frame({ev::TouchpadDown{}});
    for (int i = 0; i < 4; ++i) f.frame({ev::Swipe{0.03, 3}});
    EXPECT_TRUE(f.world().has<FingerSwipe>(f.strip));
    // While the fingers are down the strip only follows them; the spring comes with the release.
    EXPECT_FALSE(f.world().has<layout::SpringSnap>(f.strip));
    f.frame({ev::TouchpadUp{}});
    ASSERT_TRUE(f.world().has<layout::SpringSnap>(f.strip));
    EXPECT_FALSE(f.world().has<FingerSwipe>(f.strip));
    const double target = f.world().get<layout::SpringSnap>(f.strip)->target;
    // With centring off a column rests with its start at the near edge, so the targets are the
    // negated column starts 0, 800 and 1600.
    EXPECT_TRUE(target == 0 || target == -800 || target == -1600) << target;

    int frames = 0;
    // The settled spring and Scrolling are removed together by swiping_timeout, so both are
    // checked after this loop.
    while (f.world().has<layout::SpringSnap>(f.strip) && frames < 600) {
        f.frame();
        ++frames;
    }
    EXPECT_FALSE(f.world().has<layout::SpringSnap>(f.strip));
    EXPECT_EQ(f.scrolling(), nullptr);
    // The strip must end exactly on the target, not merely close to it.
    EXPECT_EQ(f.offset(), target);
}

TEST(ScrollSystems, AReleaseAfterAPauseIgnoresTheOldSpeedAndSnapsToTheNearestColumn) {
    ScrollFixture f({.snap = true});
    f.frame({ev::TouchpadDown{}});
    // A fast swipe that ends near the second column's start.
    for (int i = 0; i < 3; ++i) f.frame({ev::Swipe{0.25, 3}}, 10ms);
    const double offset = f.scrolling()->offset;
    // 101 ms later the speed counts as gone: the landing is the offset itself.
    f.frame({}, 101ms);
    // The 0 ms step keeps the silence at 101 ms, too old for the speed but too short to release by
    // itself. It also gives the spring no time to move, so its velocity is still the one
    // release_swipe stored.
    f.frame({ev::TouchpadUp{}}, 0ms);
    ASSERT_TRUE(f.world().has<layout::SpringSnap>(f.strip));
    const double target = f.world().get<layout::SpringSnap>(f.strip)->target;
    // The chosen column must be at least as near to the offset as each of the three column starts.
    for (double other : {0.0, -800.0, -1600.0}) EXPECT_LE(std::abs(target - offset), std::abs(other - offset));
    EXPECT_EQ(f.world().get<layout::SpringSnap>(f.strip)->velocity, 0);
}

TEST(ScrollSystems, SilenceEndsASnappingSwipeWithoutATouchUp) {
    ScrollFixture f({.snap = true});
    f.frame({ev::TouchpadDown{}});
    f.frame({ev::Swipe{0.05, 3}});
    // A silence of exactly 600 ms does not release yet; the extra millisecond in the next frame
    // does.
    f.frame({}, 600ms);
    EXPECT_FALSE(f.world().has<layout::SpringSnap>(f.strip));
    f.frame({}, 1ms);
    EXPECT_TRUE(f.world().has<layout::SpringSnap>(f.strip));
}

TEST(ScrollSystems, ANewGestureCancelsARunningSnap) {
    ScrollFixture f({.snap = true});
    f.frame({ev::TouchpadDown{}});
    f.frame({ev::Swipe{0.2, 3}});
    f.frame({ev::TouchpadUp{}});
    ASSERT_TRUE(f.world().has<layout::SpringSnap>(f.strip));
    // The touch alone is enough, without any movement. Scrolling is still there during the snap,
    // so the strip is held in place with its speed at 0.
    f.frame({ev::TouchpadDown{}});
    EXPECT_FALSE(f.world().has<layout::SpringSnap>(f.strip));
    EXPECT_TRUE(f.scrolling()->is_swiping);
    EXPECT_EQ(f.scrolling()->velocity, 0);
}

TEST(ScrollSystems, FixedLayoutsPausedManagementAndMissionControlDoNotScroll) {
    ScrollFixture fixed;
    // A strip's layout follows the service's configuration, as every frame re-reads it.
    auto grid = testing::quiet_service_state();
    // The grid layout is refused inside swipe_gesture, which scrolls only strips in the Strip
    // layout mode.
    grid.configuration.layout_mode = core::LayoutMode::Grid;
    fixed.world().insert_resource(std::move(grid));
    fixed.frame({ev::Scroll{5}});
    EXPECT_EQ(fixed.scrolling(), nullptr);

    ScrollFixture paused;
    auto state = testing::quiet_service_state();
    // A paused service is stopped earlier, by the not_paused condition on the systems, so
    // swipe_gesture does not run at all.
    state.paused = true;
    paused.world().insert_resource(std::move(state));
    paused.frame({ev::Scroll{5}});
    EXPECT_EQ(paused.scrolling(), nullptr);

    ScrollFixture mission_control;
    mission_control.world().insert_resource(MissionControlActive{true});
    mission_control.frame({ev::Scroll{5}});
    EXPECT_EQ(mission_control.scrolling(), nullptr);
}

TEST(ScrollSystems, ManualOffsetGoesWhenAGestureScrollsTheStrip) {
    ScrollFixture f;
    // The marker is put on by hand; a single wheel step must take it off, as the offset now comes
    // from the gesture.
    f.world().insert(f.strip, ManualStripOffset{});
    f.frame({ev::Scroll{1}});
    EXPECT_FALSE(f.world().has<ManualStripOffset>(f.strip));
}

TEST(ScrollSystems, VerticalSwipesAskForOneRowSwitchPerGesture) {
    // Picks the directions of the virtual-row commands in the order they came and passes over
    // every other requeued event.
    auto virtual_commands = [](const std::vector<platform::Event>& events) {
        std::vector<types::Direction> directions;
        for (const auto& e : events) {
            const auto* command = e.get_if<ev::Command>();
            if (!command) continue;
            const auto* operation = command->command.window_operation();
            if (operation && operation->is<types::Operation::Virtual>())
                directions.push_back(operation->get_if<types::Operation::Virtual>()->direction);
        }
        return directions;
    };
    ScrollFixture f;
    // Six swipes add up to 1.2, yet they are one gesture and may ask for only one switch.
    for (int i = 0; i < 6; ++i) f.frame({ev::VerticalSwipe{0.2, 3}});
    EXPECT_EQ(virtual_commands(f.requeued), std::vector<types::Direction>{types::Direction::north()});
    // The pause separates the gestures; the swipes after it can ask for a switch again, this time
    // the other way.
    f.frame({}, 200ms);
    for (int i = 0; i < 3; ++i) f.frame({ev::VerticalSwipe{-0.2, 3}});
    // The tick follows the swipes without a pause and still gets its own command, since ticks do
    // not pass through the tracker.
    f.frame({ev::VerticalScrollTick{1}});
    EXPECT_EQ(virtual_commands(f.requeued),
              (std::vector<types::Direction>{types::Direction::north(), types::Direction::south(),
                                             types::Direction::north()}));
    // A horizontal strip does not scroll on vertical swipes.
    EXPECT_EQ(f.offset(), 0);
}

}  // namespace
}  // namespace korvix_engine::scroll
