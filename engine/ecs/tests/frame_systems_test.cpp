// The small per-frame systems the schedule relies on before the subsystems'
// bodies arrive: component timers and input forwarding.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/component_timers.h"
#include "engine/ecs/input_forwarding.h"

namespace korvix_engine::startup {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace ev = platform::events;

// Drives the expiry system by a clock the test moves by hand, so a timeout ends at an exact
// millisecond and not by wall time.
struct TimerApp {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    TimerApp() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_systems(ecs::Phase::Update, ecs::system("expire_component_timers", expire_component_timers));
        app.update();  // the first frame has no step
    }
    void frame(ecs::Duration step) {
        // The clock moves before the update, so the step counts in the frame it is passed to.
        clock->advance(step);
        app.update();
    }
};

TEST(ComponentTimers, ATimeoutWithoutAnActionDespawnsItsEntity) {
    TimerApp t;
    Entity flash = t.app.world().spawn(FlashMessage{"Tabs on"}, Timeout(1s));
    t.frame(600ms);
    EXPECT_TRUE(t.app.world().is_alive(flash));
    // 600 ms + 400 ms makes exactly the 1 s of the timeout: reaching the duration is enough, it
    // need not be passed.
    t.frame(400ms);
    EXPECT_FALSE(t.app.world().is_alive(flash));
}

TEST(ComponentTimers, AnActionRunsOnceAndRemovesWhatItGuards) {
    TimerApp t;
    int expiries = 0;
    Entity window = t.app.world().spawn(Position{});
    t.app.world().insert(window, VerifyFocus{}, Timeout(300ms, [&](ecs::Commands& commands, Entity e) {
                                                     ++expiries;
                                                     // With an action set, the entity is not despawned,
                                                     // so the action itself removes the timer along with
                                                     // the marker it guards. The checks below rely on
                                                     // that: both are gone at 300 ms while the window
                                                     // lives on.
                                                     commands.entity(e).try_remove<VerifyFocus, Timeout>();
                                                 }));
    t.frame(299ms);
    EXPECT_TRUE(t.app.world().has<VerifyFocus>(window));
    t.frame(1ms);
    EXPECT_FALSE(t.app.world().has<VerifyFocus>(window));
    EXPECT_FALSE(t.app.world().has<Timeout>(window));
    EXPECT_TRUE(t.app.world().is_alive(window));
    EXPECT_EQ(expiries, 1);
}

TEST(ComponentTimers, AnEndedTimeoutThatStaysDoesNotFireAgain) {
    TimerApp t;
    int expiries = 0;
    t.app.world().spawn(Timeout(100ms, [&](ecs::Commands&, Entity) { ++expiries; }));
    // The first frame ends the timeout and the other four run on to 500 ms with it still attached;
    // one expiry shows that the end is acted on once, not on each later frame.
    for (int i = 0; i < 5; ++i) t.frame(100ms);
    EXPECT_EQ(expiries, 1);
}

TEST(InputForwarding, TheTwelveInputVariantsAreCopiedInOrder) {
    ecs::App app;
    app.add_message<platform::Event>();
    app.add_message<platform::InputEvent>();
    std::vector<platform::InputEvent> seen;
    app.add_systems(ecs::Phase::PreUpdate, ecs::system("forward_input_events", forward_input_events));
    app.add_systems(ecs::Phase::Update,
                    ecs::system("read", [&](ecs::MessageReader<platform::InputEvent> input) {
                        for (const auto& e : input.read()) seen.push_back(e);
                    }));
    const std::vector<platform::Event> inputs = {
        ev::MouseDown{}, ev::MouseUp{},       ev::MouseDragged{},       ev::MouseMoved{},
        ev::Swipe{},     ev::VerticalSwipe{}, ev::VerticalScrollTick{}, ev::Scroll{},
        ev::PixelScroll{}, ev::WindowDrag{},  ev::TouchpadDown{},       ev::TouchpadUp{}};
    // Events that are not input surround each input event, so the queue holds 1 + 12 * 2 = 25
    // events, of which 12 must pass.
    app.world().write_message(platform::Event(ev::WindowFocused{3}));
    for (const auto& e : inputs) {
        app.world().write_message(e);
        app.world().write_message(platform::Event(ev::SpaceChanged{}));
    }
    app.update();
    // A wrong count stops the test here, before the loop could index past the end of `seen`.
    ASSERT_EQ(seen.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(seen[i].event, inputs[i]) << i;
}

}  // namespace
}  // namespace korvix_engine::startup
