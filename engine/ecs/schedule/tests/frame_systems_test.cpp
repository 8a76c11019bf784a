// The small per-frame systems the schedule relies on before the subsystems'
// bodies arrive: component timers and input forwarding.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/schedule/input_forwarding.h"
#include "engine/formats/tests/log_capture.h"

namespace korvix_engine::schedule {
namespace {

using namespace std::chrono_literals;
using namespace model;
using ecs::World;
namespace ev = platform::events;

// An app with one system under test and a clock the test moves by hand; the app shares the clock,
// so an advance shows up in its next update.
struct TimerApp {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    TimerApp() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_systems(ecs::Phase::Update, ecs::system("expire_component_timers", model::expire_component_timers));
        app.update();  // the first frame has no step
    }
    void frame(ecs::Duration step) {
        // The clock moves first, so the update that follows sees the whole step.
        clock->advance(step);
        app.update();
    }
};

// A Timeout that runs out is dealt with on the frame after, so that whatever
// could still end its state in time has had its turn.
TEST(ComponentTimers, ATimeoutWithoutAnActionDespawnsItsEntityTheFrameAfterItRanOut) {
    TimerApp t;
    Entity flash = t.app.world().spawn(FlashMessage{"Tabs on"}, Timeout(1s));
    t.frame(600ms);
    // 600 ms and 400 ms add up to exactly the 1 s of the Timeout: it has run out here but the
    // entity is still there, and the next frame despawns it however short its step.
    t.frame(400ms);
    EXPECT_TRUE(t.app.world().is_alive(flash)) << "ran out in this frame";
    t.frame(1ms);
    EXPECT_FALSE(t.app.world().is_alive(flash));
}

TEST(ComponentTimers, AnActionRunsOnceAndRemovesWhatItGuards) {
    TimerApp t;
    int expiries = 0;
    Entity window = t.app.world().spawn(Position{});
    // The action takes the place of the default despawn, so it has to remove the Timeout itself
    // along with the marker; the entity lives on without both.
    t.app.world().insert(window, VerifyFocus{}, Timeout(300ms, [&](ecs::Commands& commands, Entity e) {
                                                     ++expiries;
                                                     commands.entity(e).try_remove<VerifyFocus, Timeout>();
                                                 }));
    t.frame(300ms);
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
    Entity kept = t.app.world().spawn(Timeout(100ms, [&](ecs::Commands&, Entity) { ++expiries; }));
    // The time runs out in the first frame and the action runs in the second, which leaves three
    // more frames in which a Timeout still in place could fire again.
    for (int i = 0; i < 5; ++i) t.frame(100ms);
    EXPECT_EQ(expiries, 1);
    EXPECT_TRUE(t.app.world().is_alive(kept)) << "an action that keeps the entity is not followed by a despawn";
}

// The message is logged once when the time runs out, whatever ends the
// entity then, and never when the state ends in time.
TEST(ComponentTimers, AMessageIsLoggedOnlyByATimeoutThatRanOut) {
    testing_support::LogCapture log;
    // The messages come out at debug level, below spdlog's default of info, so the level is
    // lowered for the run and put back before the last checks.
    spdlog::set_level(spdlog::level::debug);
    TimerApp t;
    t.app.add_systems(ecs::Phase::Update, ecs::system("clear_fresh_timeouts", model::clear_fresh_timeouts));
    World& w = t.app.world();
    Entity late = w.spawn(FreshMarker{}, Timeout::with_message(5s, "late ran out"));
    Entity ready = w.spawn(FreshMarker{}, Timeout::with_message(5s, "ready ran out"), BProcess{});
    Entity hooked = w.spawn(VerifyFocus{}, Timeout::with_message(5s, "hooked ran out"));
    // with_message is given only a time and a text here, so the action goes in afterwards; it ends
    // the state but keeps the entity, and the message is logged all the same.
    w.get_mut<Timeout>(hooked)->on_expiry = [](ecs::Commands& commands, Entity e) {
        commands.entity(e).try_remove<VerifyFocus, Timeout>();
    };
    Entity gone = w.spawn(Timeout::with_message(5s, "gone ran out"));
    t.frame(2s);
    w.remove<FreshMarker>(ready);  // became ready in time
    w.despawn(gone);
    t.frame(1s);
    EXPECT_FALSE(w.has<Timeout>(ready));
    EXPECT_TRUE(w.is_alive(ready));
    // 3 s have passed so far and these frames reach 7 s: the 5 s run out in the second of them,
    // the third deals with late and hooked, and the fourth shows that nothing is logged twice.
    for (int i = 0; i < 4; ++i) t.frame(1s);
    spdlog::set_level(spdlog::level::info);
    EXPECT_FALSE(w.is_alive(late));
    EXPECT_TRUE(w.is_alive(hooked));
    EXPECT_FALSE(w.has<VerifyFocus>(hooked));
    std::vector<std::string> messages;
    for (const std::string& line : log.lines())
        if (line.find("ran out") != std::string::npos) messages.push_back(line);
    EXPECT_EQ(messages, (std::vector<std::string>{"debug: late ran out", "debug: hooked ran out"}));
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
    app.world().write_message(platform::Event(ev::WindowFocused{3}));
    // 25 events go in, the 12 inputs each followed by a SpaceChanged and one WindowFocused in
    // front, and just the 12 may come out.
    for (const auto& e : inputs) {
        app.world().write_message(e);
        app.world().write_message(platform::Event(ev::SpaceChanged{}));
    }
    app.update();
    // A failed size check ends the test here, before the loop indexes seen.
    ASSERT_EQ(seen.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) EXPECT_EQ(seen[i].event, inputs[i]) << i;
}

}  // namespace
}  // namespace korvix_engine::schedule
