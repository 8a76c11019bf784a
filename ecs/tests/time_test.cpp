/*
 * Checks Time, Timer and on_timer against exact durations, with a hand-moved clock or direct steps
 * in place of real time. The first two tests watch Time alone, the third ticks Timer values
 * through a table, and the last runs a whole App on a shared clock. Where a clock is used, it is
 * moved first and the update follows, because a step is the difference between two readings.
 */
#include <gtest/gtest.h>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace std::chrono_literals;

TEST(Time, StepsFollowTheClockAndAreCappedAtTenSeconds) {
    auto clock = std::make_shared<ManualClock>(100s);
    Time time(clock);
    time.update();
    EXPECT_EQ(time.delta(), 0s);  // the first frame has no step

    const struct {
        Duration frame, expected;
    } cases[] = {{16ms, 16ms}, {5s, 5s}, {30s, 10s}, {0s, 0s}};
    Duration elapsed = 0s;
    for (const auto& c : cases) {
        clock->advance(c.frame);
        time.update();
        elapsed += c.expected;
        EXPECT_EQ(time.delta(), c.expected) << c.frame.count();
        EXPECT_EQ(time.elapsed(), elapsed);
    }
    clock->set(50s);  // a clock that went backwards gives no step
    time.update();
    EXPECT_EQ(time.delta(), 0s);
}

TEST(Time, ElapsedWrapsEveryHour) {
    Time time(std::make_shared<ManualClock>());
    // One call adds at most 10 s, so passing the hour takes 361 of them; 3610 % 3600 leaves 10.
    for (int i = 0; i < 361; ++i) time.advance(10s);
    EXPECT_EQ(time.elapsed(), 3610s);
    EXPECT_EQ(time.elapsed_wrapped(), 10s);
    EXPECT_DOUBLE_EQ(time.elapsed_seconds_wrapped(), 10.0);
}

TEST(Timer, OnceAndRepeatingTicks) {
    struct Step {
        Duration tick;
        bool finished, just_finished;
        std::uint32_t times;
    };
    struct Case {
        const char* name;
        Timer timer;
        std::vector<Step> steps;
    };
    // The repeating timer carries its remainder: 400 ms, then 1100 completes one period and leaves
    // 100, then 300, then 2800 completes two. The one-shot timer stays finished, but its count
    // drops back to 0 on the next tick.
    const std::vector<Case> cases = {
        {"once", Timer(1s, TimerMode::Once),
         {{400ms, false, false, 0}, {700ms, true, true, 1}, {1s, true, false, 0}}},
        {"repeating", Timer(1s, TimerMode::Repeating),
         {{400ms, false, false, 0}, {700ms, true, true, 1}, {200ms, false, false, 0}, {2500ms, true, true, 2}}},
        {"repeating zero", Timer(0s, TimerMode::Repeating), {{0s, true, true, 1}, {5s, true, true, 1}}},
        {"once zero", Timer(0s, TimerMode::Once), {{0s, true, true, 1}, {0s, true, false, 0}}},
    };
    // Copied, because tick changes the timer and the table is const.
    for (Case c : cases) {
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            c.timer.tick(s.tick);
            EXPECT_EQ(c.timer.finished(), s.finished) << c.name << " step " << i;
            EXPECT_EQ(c.timer.just_finished(), s.just_finished) << c.name << " step " << i;
            EXPECT_EQ(c.timer.times_finished_this_tick(), s.times) << c.name << " step " << i;
        }
    }
    Timer repeating(1s, TimerMode::Repeating);
    repeating.tick(2500ms);
    EXPECT_EQ(repeating.elapsed(), 500ms);
    repeating.reset();
    EXPECT_EQ(repeating.elapsed(), 0s);
}

TEST(OnTimer, IsTrueOnThePassThatCompletesAPeriodAndEachUseHasItsOwnTimer) {
    auto clock = std::make_shared<ManualClock>();
    App app;
    app.add_plugin(MinimalPlugins{clock});
    std::vector<int> fast, slow;
    // Declared outside the loop because the lambdas read it by reference.
    int frame = 0;
    auto every_second = on_timer(1s);
    app.add_systems(Phase::Update, system("fast", [&] { fast.push_back(frame); }).run_if(every_second),
                    system("slow", [&] { slow.push_back(frame); }).run_if(every_second).run_if(condition(
                        "late", [&] { return frame >= 4; })));
    // Frames: 0 (zero step), then 0.4 s each, then one long frame of 30 s (capped at 10).
    for (frame = 0; frame < 8; ++frame) {
        // The timer holds 1.2 s at frame 3 and keeps 0.2, reaches 1.0 at frame 5 and keeps 0, then
        // goes from 0.4 to 10.4 at frame 7. Ten periods end there, yet the condition lets the
        // system run once.
        if (frame > 0) clock->advance(frame == 7 ? 30s : 400ms);
        app.update();
    }
    EXPECT_EQ(fast, (std::vector<int>{3, 5, 7}));  // 1.2 s, 2.0 s, then the long frame once
    EXPECT_EQ(slow, (std::vector<int>{5, 7}));     // its timer advanced while it was gated off
}
