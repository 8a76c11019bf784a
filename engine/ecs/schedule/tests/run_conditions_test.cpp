/*
 * Exercises the engine's run conditions through real frames instead of calling them directly. A
 * test builds a Probe, which owns an app with one counting system gated by the conditions under
 * test, then changes resources, entities or input in that app's world and calls pass to advance a
 * manual clock, run a frame and learn whether the system ran. Conditions remember elapsed time,
 * messages already read and changes already seen, so the order and number of passes is part of
 * what is checked. Several tests open with a pass whose result is dropped, to use up the zero
 * first step or the initial change.
 */
#include "engine/ecs/schedule/run_conditions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::schedule {
namespace {

using namespace std::chrono_literals;
using model::Entity;

// One system gated by the conditions under test, on a manual frame clock.
class Probe {
public:
    // The fold below adds the conditions to a single system, so the probe runs only in a frame
    // where they all hold. Both systems capture this, so a Probe must stay at its address; tests
    // that need several keep them as locals and loop over pointers.
    template <class... Cs>
    explicit Probe(Cs... conditions) {
        // The app gets the same clock object that pass advances, so frame time depends on the test
        // alone and not on the machine's speed.
        app_.add_plugin(ecs::MinimalPlugins{clock_, 1});
        app_.add_message<platform::InputEvent>();
        // Input arrives during the frame, as forward_input_events writes it.
        app_.add_systems(ecs::Phase::PreUpdate,
                         ecs::system("input", [this](ecs::MessageWriter<platform::InputEvent> writer) {
                             // Each event is moved out and the list is then cleared, so one
                             // send_input gives exactly one message, written in the next frame's
                             // PreUpdate and thus ahead of the probe in Update.
                             for (auto& event : pending_input_) writer.write(platform::InputEvent{std::move(event)});
                             pending_input_.clear();
                         }));
        ecs::Entry probe = ecs::system("probe", [this] { ++runs_; });
        (probe.run_if(std::move(conditions)), ...);
        app_.add_systems(ecs::Phase::Update, std::move(probe));
    }
    // One frame of `step`; true when the probe ran.
    bool pass(ecs::Duration step = 16ms) {
        // The result is the difference in the counter across one update, so earlier runs don't
        // matter. The clock is advanced before the update because the frame takes its step from
        // it.
        const int before = runs_;
        clock_->advance(step);
        app_.update();
        return runs_ > before;
    }
    ecs::World& world() { return app_.world(); }
    // Delivered as InputEvent messages in the next frame.
    void send_input(platform::Event event) { pending_input_.push_back(std::move(event)); }

private:
    // Filled by the test and emptied by the input system. It is declared before app_, so it is
    // destroyed after the app whose system refers to it.
    std::vector<platform::Event> pending_input_;
    std::shared_ptr<ecs::ManualClock> clock_ = std::make_shared<ecs::ManualClock>();
    ecs::App app_;
    int runs_ = 0;
};

config::Config config_with(config::InnerConfig inner) { return config::Config(std::move(inner)); }

// Two probes with opposite conditions go through the same changes in separate worlds, so each
// state is checked from both sides: exactly one of them runs while the resource is present, and
// the other once it is removed.
TEST(RunConditions, InitializingFollowsTheResource) {
    Probe during(initializing());
    Probe after(not_initializing());
    for (Probe* p : {&during, &after}) p->world().insert_resource(model::Initializing{});
    EXPECT_TRUE(during.pass());
    EXPECT_FALSE(after.pass());
    for (Probe* p : {&during, &after}) p->world().remove_resource<model::Initializing>();
    EXPECT_FALSE(during.pass());
    EXPECT_TRUE(after.pass());
}

TEST(RunConditions, TimerIsFirstTrueOnePeriodAfterStart) {
    Probe probe(every(200ms));
    std::vector<bool> runs;
    // The first frame has a zero step; then 100 ms frames.
    for (int i = 0; i < 6; ++i) runs.push_back(probe.pass(100ms));
    // The time seen by the timer is 0, 100, 200, 300, 400 and 500 ms, so the 200 ms period
    // completes in the third and fifth frames only.
    EXPECT_EQ(runs, (std::vector<bool>{false, false, true, false, true, false}));
}

TEST(RunConditions, ALongFrameCompletesThePeriodOnce) {
    Probe probe(every(1s));
    probe.pass();
    // Five periods fit into this step, yet they give one run: the 16 ms frame after it finds
    // nothing left over to pay out.
    EXPECT_TRUE(probe.pass(5s));
    EXPECT_FALSE(probe.pass(16ms));
}

// reap_vanished_windows: its timer keeps running while the start-up scan holds
// the other condition false, so it may run as soon as the scan is over.
TEST(RunConditions, GatedTimerKeepsAdvancingWhileAnotherConditionIsFalse) {
    Probe probe(not_initializing(), every(1s));
    probe.world().insert_resource(model::Initializing{});
    probe.pass();
    EXPECT_FALSE(probe.pass(600ms));
    probe.world().remove_resource<model::Initializing>();
    // The 600 ms passed while the other condition was false and these 400 ms add up to the full
    // second. If evaluation stopped at the first false condition, the timer would hold only 400 ms
    // here and the probe would not run.
    EXPECT_TRUE(probe.pass(400ms));
}

// A reading of the on-screen list on the task pool that answers `ids` once the
// test lets it go.
class HeldOnScreenList {
public:
    explicit HeldOnScreenList(std::vector<platform::macos::WindowId> ids) : ids_(std::move(ids)) {}
    // The callable keeps a pointer to this object, so the object must outlive any read that uses
    // it. Each call blocks its thread until release, which is why it must not be run on the thread
    // that calls release.
    std::function<std::optional<std::vector<platform::macos::WindowId>>()> reader() {
        return [this]() -> std::optional<std::vector<platform::macos::WindowId>> {
            // Counted before the wait, so the test can tell that a read has begun while it is
            // still held.
            ++started_;
            std::unique_lock lock(mutex_);
            // The predicate covers both orders: a release that came before the wait lets the
            // reader through at once, and a spurious wake-up sends it back to waiting.
            released_signal_.wait(lock, [&] { return released_; });
            return ids_;
        };
    }
    // Opens the gate for good, since released_ is never set back; later reads return without
    // waiting.
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        released_signal_.notify_all();
    }
    int started() const { return started_; }

private:
    std::vector<platform::macos::WindowId> ids_;
    std::mutex mutex_;
    std::condition_variable released_signal_;
    bool released_ = false;
    // Atomic because the test thread polls it without taking the mutex.
    std::atomic<int> started_{0};
};

// The list is asked for when the second completes, off the main thread; the
// checks run in the first frame that finds the answer in, both on one reading,
// and the frames before go on without them.
TEST(RunConditions, OnScreenChecksWaitForTheirReadingWithoutHoldingFramesUp) {
    Probe reap(every_with_on_screen_list(1s));
    reap.world().init_resource<model::OnScreenWindows>();
    auto fake = std::make_unique<testing::FakeWindowManager>();
    // The reference is taken before ownership moves into the resource. Moving the pointer does not
    // move the fake itself, so the test can go on setting it up and reading its counters.
    testing::FakeWindowManager& window_manager = *fake;
    reap.world().insert_resource(model::WindowManager{std::move(fake)});
    HeldOnScreenList held({4, 5});
    window_manager.off_thread_reader = held.reader();

    reap.pass();
    EXPECT_FALSE(reap.pass(600ms));
    // 600 ms and 500 ms make 1100 ms, past the one second period, so only the unanswered read
    // keeps the probe from running.
    EXPECT_FALSE(reap.pass(500ms)) << "due, but the list is still being read";
    // Gives the pool thread a chance to enter the reader, so that the next frame really runs while
    // a read is in progress. The loop is bounded so a read that never starts fails the test and
    // does not hang it.
    for (int i = 0; i < 1000 && held.started() == 0; ++i) std::this_thread::yield();
    EXPECT_FALSE(reap.pass()) << "the frame goes on while the list is read";
    held.release();
    bool ran = false;
    // The answer arrives at an unknown moment, so frames are repeated until it is seen. Their step
    // is zero, so however many are needed, no second period can complete and start another read.
    for (int i = 0; i < 100000 && !ran; ++i) ran = reap.pass(0ms);
    EXPECT_TRUE(ran);
    EXPECT_EQ(held.started(), 1);
    EXPECT_EQ(window_manager.on_screen_reads, 0) << "nothing was read on the main thread";
    EXPECT_FALSE(reap.pass()) << "once per reading";
}

TEST(RunConditions, NoOnScreenListIsAskedForDuringStartUp) {
    Probe probe(every_with_on_screen_list(1s));
    probe.world().init_resource<model::OnScreenWindows>();
    auto fake = std::make_unique<testing::FakeWindowManager>();
    testing::FakeWindowManager& window_manager = *fake;
    window_manager.on_screen = std::vector<platform::macos::WindowId>{4};
    probe.world().insert_resource(model::WindowManager{std::move(fake)});
    probe.world().insert_resource(model::Initializing{});
    probe.pass();
    // The period completes here, but no read may be started while the start-up resource is
    // present.
    EXPECT_FALSE(probe.pass(1s));
    EXPECT_FALSE(probe.pass(0ms));
    EXPECT_EQ(window_manager.on_screen_reads, 0);
    probe.world().remove_resource<model::Initializing>();
    bool ran = false;
    // With zero steps no new time is added, so a run can only come from the second that completed
    // during start-up.
    for (int i = 0; i < 100000 && !ran; ++i) ran = probe.pass(0ms);
    EXPECT_TRUE(ran) << "the second that completed during start-up is owed";
    // One read serves however many frames the loop needed.
    EXPECT_EQ(window_manager.on_screen_reads, 1);
}

// The two conditions differ when the resource is missing: not_paused lets the system run, while
// service_ready holds it back until a state exists.
TEST(RunConditions, PauseFollowsTheServiceState) {
    Probe unpaused(not_paused());
    Probe ready(service_ready());
    EXPECT_TRUE(unpaused.pass()) << "no service state: nothing is paused";
    EXPECT_FALSE(ready.pass());
    for (Probe* p : {&unpaused, &ready}) p->world().insert_resource(testing::quiet_service_state());
    EXPECT_TRUE(unpaused.pass());
    EXPECT_TRUE(ready.pass());
    unpaused.world().resource_mut<service::ServiceState>()->paused = true;
    EXPECT_FALSE(unpaused.pass());
}

// A missing configuration gives each flag its default, and the defaults are opposite: native tabs
// count as on, reaping as off. The options are then set against those defaults to show that they
// are read.
TEST(RunConditions, ConfigurationFlags) {
    config::InnerConfig no_tabs;
    no_tabs.options.disable_native_tabs = true;
    config::InnerConfig reaping;
    reaping.options.reap_empty_workspaces = true;

    Probe tabs_default(native_tabs_enabled());
    EXPECT_TRUE(tabs_default.pass()) << "no configuration: native tabs are on";
    tabs_default.world().insert_resource(config::Config{});
    EXPECT_TRUE(tabs_default.pass()) << "native tabs on by default";
    Probe tabs_off(native_tabs_enabled());
    tabs_off.world().insert_resource(config_with(no_tabs));
    EXPECT_FALSE(tabs_off.pass());

    Probe reap_default(reap_empty_workspaces_enabled());
    EXPECT_FALSE(reap_default.pass()) << "no configuration: no reaping";
    Probe reap_on(reap_empty_workspaces_enabled());
    reap_on.world().insert_resource(config_with(reaping));
    EXPECT_TRUE(reap_on.pass());
}

TEST(RunConditions, DecorationsActive) {
    Probe none(decorations_active());
    EXPECT_FALSE(none.pass()) << "no configuration";

    Probe plain(decorations_active());
    plain.world().insert_resource(config::Config{});
    EXPECT_TRUE(plain.pass()) << "a new configuration counts as changed once";
    EXPECT_FALSE(plain.pass());
    plain.world().resource_mut<config::Config>().set_changed();
    EXPECT_TRUE(plain.pass()) << "a reload redraws even with dimming and borders off";

    config::InnerConfig dimmed;
    dimmed.options.dim_inactive_color = "#000000";
    Probe dim(decorations_active());
    dim.world().insert_resource(config_with(dimmed));
    // Uses up the one run that a newly inserted configuration gives, so the next pass shows
    // whether the dim colour alone keeps the condition true. The border cases below do the same.
    dim.pass();
    EXPECT_TRUE(dim.pass());

    // The decorations table wins over the older option.
    config::InnerConfig border_off;
    border_off.options.border_active_window = true;
    // The older option says true and the table says false, so a false result after the first pass
    // proves which one is used.
    border_off.decorations.emplace().active.emplace().border.emplace().enabled = false;
    Probe off(decorations_active());
    off.world().insert_resource(config_with(border_off));
    off.pass();
    EXPECT_FALSE(off.pass());

    config::InnerConfig border_on;
    border_on.options.border_active_window = true;
    Probe on(decorations_active());
    on.world().insert_resource(config_with(border_on));
    on.pass();
    EXPECT_TRUE(on.pass());
}

TEST(RunConditions, CommandsEnabledLooksAtTheActiveStrip) {
    struct Case {
        const char* name;
        core::LayoutMode mode;
        bool fixed_focus;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"scrolling strip", core::LayoutMode::Strip, false, true},
        {"grid", core::LayoutMode::Grid, false, false},
        {"columns", core::LayoutMode::Columns, false, false},
        {"scrolling strip with a fixed focus", core::LayoutMode::Strip, true, false},
    };
    for (const Case& c : cases) {
        // A new probe per case keeps the strips of earlier cases out of the world, so there is a
        // single active strip to look at.
        Probe probe(commands_enabled());
        EXPECT_TRUE(probe.pass()) << "no active strip";
        model::LayoutStrip strip = model::LayoutStrip::for_space(1);
        strip.layout_mode = c.mode;
        // The fixed part is present in all four cases, so the last case differs from the first
        // only by having a focus set in it.
        strip.fixed.emplace();
        if (c.fixed_focus) strip.fixed->focus = probe.world().spawn();
        probe.world().spawn(std::move(strip), model::ActiveWorkspaceMarker{});
        EXPECT_EQ(probe.pass(), c.expected) << c.name;
    }
}

TEST(RunConditions, EachInputPendingInstanceSeesEveryMessage) {
    // Each instance must keep its own reading position. If the two shared one, the first would
    // consume the message, the second would find none, and the probe would not run.
    Probe probe(input_pending(), input_pending());
    EXPECT_FALSE(probe.pass());
    probe.send_input(platform::events::TouchpadDown{});
    EXPECT_TRUE(probe.pass()) << "both instances saw the message";
    EXPECT_FALSE(probe.pass());
}

TEST(RunConditions, WindowDragPendingStopsAtTheFirstDrag) {
    Probe probe(window_drag_pending());
    probe.send_input(platform::events::TouchpadDown{});
    probe.send_input(platform::events::WindowDrag{});
    probe.send_input(platform::events::WindowDrag{});
    // This pass skips the touchpad event, reads the first drag and stops there. The second drag
    // stays unread for the next pass, after which a third finds nothing.
    EXPECT_TRUE(probe.pass());
    EXPECT_TRUE(probe.pass()) << "the second drag is read on the next pass";
    EXPECT_FALSE(probe.pass());
}

TEST(RunConditions, MissionControlHidden) {
    Probe probe(mission_control_hidden());
    EXPECT_TRUE(probe.pass()) << "nothing known about Mission Control: it is not showing";
    probe.world().insert_resource(model::MissionControlActive{});
    EXPECT_TRUE(probe.pass());
    probe.world().insert_resource(model::MissionControlActive{true});
    EXPECT_FALSE(probe.pass());
}

TEST(RunConditions, NoActiveSwipe) {
    Probe probe(no_active_swipe());
    Entity strip = probe.world().spawn(model::LayoutStrip::for_space(1), model::ActiveWorkspaceMarker{});
    EXPECT_TRUE(probe.pass());
    // Inserting the component again replaces the earlier value, so the same strip goes from
    // resting to swiping.
    probe.world().insert(strip, model::Scrolling{.is_swiping = false});
    EXPECT_TRUE(probe.pass());
    probe.world().insert(strip, model::Scrolling{.is_swiping = true});
    EXPECT_FALSE(probe.pass());
    probe.world().spawn(model::LayoutStrip::for_space(2), model::Scrolling{.is_swiping = true});
    // Two strips are now swiping but neither has the marker, so the condition finds no active
    // strip and holds.
    probe.world().remove<model::ActiveWorkspaceMarker>(strip);
    EXPECT_TRUE(probe.pass()) << "only the active strip counts";
}

TEST(RunConditions, FocusAndLayoutChangesAreReportedOnce) {
    Probe overlay(overlay_refresh_needed());
    Probe menu(menu_refresh_needed());
    std::vector<Probe*> probes = {&overlay, &menu};
    for (Probe* p : probes) p->world().insert_resource(config::Config{});
    overlay.world().insert_resource(model::UnmanagedFront{});
    // The resources just inserted count as changed; this frame uses that up, so later results come
    // only from the changes made below.
    for (Probe* p : probes) p->pass();  // settle
    for (Probe* p : probes) EXPECT_FALSE(p->pass());

    for (Probe* p : probes) p->world().spawn(model::Position{}, model::FocusedMarker{});
    for (Probe* p : probes) EXPECT_TRUE(p->pass());
    for (Probe* p : probes) EXPECT_FALSE(p->pass());

    // An inactive strip changing matters to the menu only.
    std::vector<Entity> strips;
    // The entities are stored in the order of probes, so index i in the despawn loop pairs each
    // strip with the world it belongs to.
    for (Probe* p : probes) strips.push_back(p->world().spawn(model::LayoutStrip::for_space(4)));
    EXPECT_FALSE(overlay.pass());
    EXPECT_TRUE(menu.pass());
    // And so does a strip going away.
    for (std::size_t i = 0; i < probes.size(); ++i) probes[i]->world().despawn(strips[i]);
    EXPECT_FALSE(overlay.pass());
    EXPECT_TRUE(menu.pass());
    EXPECT_FALSE(menu.pass());

    // A configuration change matters to the overlays only.
    for (Probe* p : probes) p->world().resource_mut<config::Config>().set_changed();
    EXPECT_TRUE(overlay.pass());
    EXPECT_FALSE(menu.pass());
    // So does an application without managed windows coming to the front.
    overlay.world().resource_mut<model::UnmanagedFront>()->in_front = true;
    EXPECT_TRUE(overlay.pass());
    EXPECT_FALSE(overlay.pass());
}

}  // namespace
}  // namespace korvix_engine::schedule
