// Focus reports into the model: which window ends up with FocusedMarker, what
// happens to its tab group, strip and focus history, how a front switch waits
// for its application, and which pass-through keys are published.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/app.h"
#include "ecs/hierarchy.h"
#include "ecs/schedule.h"
#include "engine/core/passthrough_keys.h"
#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/focus/focus_intake.h"
#include "engine/ecs/focus/focus_observers.h"
#include "engine/ecs/schedule/observer_directory.h"
#include "engine/ecs/tests/assembled_resources.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/platform/input_gates.h"

namespace korvix_engine::focus {
namespace {

using namespace std::chrono_literals;
using namespace model;
using testing::frame_of;
using testing::WindowFacts;
namespace events = platform::events;

// An application whose answers the test sets.
struct FocusAppFacts {
    macos::Pid pid = 0;
    bool frontmost = true;
    std::optional<macos::WindowId> focused;  // none: the question fails
    std::string bundle = "com.example.app";
};

// Reads its answers from the shared facts at each call, so a test can change them after the
// application has been handed to the world, even between two frames.
class FocusScriptedApplication final : public manager::ApplicationApi {
public:
    explicit FocusScriptedApplication(std::shared_ptr<FocusAppFacts> facts) : facts_(std::move(facts)) {}
    macos::Pid pid() const override { return facts_->pid; }
    // The low half of the serial number is the pid, the same mapping FocusScriptedProcess
    // reverses. An event naming Psn{0, 10} therefore means the application made with pid 10.
    macos::Psn psn() const override { return {0, std::uint32_t(facts_->pid)}; }
    std::optional<macos::ConnectionId> connection() const override { return std::nullopt; }
    // An empty answer becomes an error, which is how an application that cannot name its window
    // yet looks to the engine.
    manager::EngineResult<macos::WindowId> focused_window_id() const override {
        if (!facts_->focused) return korvix::fail(manager::EngineError::not_found("no focused window"));
        return *facts_->focused;
    }
    // This and the two window lists below find nothing: the tests make their window entities by
    // hand, so nothing is discovered through the application.
    std::unique_ptr<manager::WindowApi> focused_window(const config::Config&) const override { return nullptr; }
    std::vector<std::unique_ptr<manager::WindowApi>> window_list(const config::Config&) const override { return {}; }
    std::vector<macos::WindowId> window_ids() const override { return {}; }
    manager::EngineResult<bool> observe() override { return true; }
    manager::EngineResult<bool> observe_window(const manager::WindowApi&) override { return true; }
    void unobserve_window(const manager::WindowApi&) override {}
    bool is_frontmost() const override { return facts_->frontmost; }
    std::optional<std::string> bundle_id() const override { return facts_->bundle; }
    std::string name() const override { return "Scripted"; }

private:
    std::shared_ptr<FocusAppFacts> facts_;
};

// Stands for the process entity above an application. It is always ready and regular, so a front
// switch in these tests depends only on the application's answers.
class FocusScriptedProcess final : public manager::ProcessApi {
public:
    explicit FocusScriptedProcess(macos::Psn psn) : psn_(psn) {}
    bool is_regular() override { return true; }
    std::string name() const override { return "Scripted"; }
    macos::Pid pid() const override { return macos::Pid(psn_.low); }
    macos::Psn psn() const override { return psn_; }
    std::optional<macos::RunningApplication> application() const override { return std::nullopt; }
    bool ready() override { return true; }
    void set_policy_override(bool) override {}

private:
    macos::Psn psn_;
};

// A world with the focus intake systems, a manual clock and two records: how often FocusedMarker
// was added, and which events were asked to be sent again. Of the focus observers only
// maintain_focus_singleton is registered, so what the tests see of strips and history comes from
// the intake itself.
struct FocusModel {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    testing::ModelBuilder model{app.world()};
    std::vector<platform::Event> requeued;
    // Counts additions, not windows, so a marker that passed through several windows within one
    // frame would show up here.
    int markers_added = 0;

    FocusModel() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_message<platform::Event>();
        app.insert_resource(config::Config{});
        testing::insert_assembled_resources(app.world());
        app.add_systems(ecs::Phase::Update,
                        ecs::group(ecs::system("front_switch_trigger", front_switch_trigger),
                                   ecs::system("retry_front_switch", retry_front_switch),
                                   ecs::system("window_focused_trigger", window_focused_trigger),
                                   ecs::system("expire_component_timers", model::expire_component_timers)));
        schedule::observe(app, "maintain_focus_singleton", maintain_focus_singleton);
        app.add_observer("count", [this](ecs::OnAdd<FocusedMarker>) { ++markers_added; });
        // The event is recorded and not written back as a message. A test that wants the requeued
        // focus to take effect has to send it itself with `focus_events`.
        app.add_observer("requeue", [this](ecs::Trigger<RequeueEvent> t) { requeued.push_back(t->event); });
        app.update();
    }
    ecs::World& world() { return app.world(); }

    // Builds the pair the engine expects, an application entity as the child of its process
    // entity. It starts in front and unable to name a focused window; the returned facts change
    // that later.
    std::pair<Entity, std::shared_ptr<FocusAppFacts>> application(macos::Pid pid) {
        auto facts = std::make_shared<FocusAppFacts>();
        facts->pid = pid;
        Entity process = world().spawn(BProcess{std::make_unique<FocusScriptedProcess>(macos::Psn{0, std::uint32_t(pid)})});
        Entity app_entity =
            world().spawn(Application{std::make_unique<FocusScriptedApplication>(facts)}, ecs::ChildOf{process});
        return {app_entity, facts};
    }
    Entity window(Entity owner, macos::WindowId id) { return model.window(owner, id, frame_of(0, 0, 800, 600)).first; }

    // Writes all the reports before the one update, so a single frame reads them together and in
    // the order given.
    void focus_events(std::vector<macos::WindowId> ids, ecs::Duration step = 10ms) {
        for (macos::WindowId id : ids) world().write_message(platform::Event(events::WindowFocused{std::int32_t(id)}));
        clock->advance(step);
        app.update();
    }
    // Gives the first match only, so it cannot show that several windows are focused.
    std::optional<Entity> focused() { return ecs::Query<Entity, ecs::With<FocusedMarker>>(world()).first(); }
};

// Which window the application's own answer leads to.
TEST(WindowFocusedTrigger, TheFrontApplicationsOwnAnswerDecides) {
    struct Case {
        const char* name;
        bool frontmost;
        std::optional<int> reports;  // 1: the reported window, 2: its sibling, 3: another app's, 4: unknown
        std::optional<int> focused;  // which of 1..3 gets the marker; none: nobody
    };
    // The event names window 1 in each case; what varies is the application's state and answer.
    // Its own answer outranks the event when it names a sibling, a failed answer falls back to the
    // event, and an answer outside the application's known windows gives the focus to nobody.
    const std::vector<Case> cases = {
        {"background application", false, 1, std::nullopt},
        {"answers the same window", true, 1, 1},
        {"cannot answer", true, std::nullopt, 1},
        {"answers its other window", true, 2, 2},
        {"answers another application's window", true, 3, std::nullopt},
        {"answers a window the model does not know", true, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        FocusModel m;
        auto [app, facts] = m.application(10);
        auto [other_app, other_facts] = m.application(11);
        // Window ids run from 1 while the array starts at 0, hence the `- 1` where the expected
        // window is looked up.
        const Entity windows[] = {m.window(app, 1), m.window(app, 2), m.window(other_app, 3)};
        Entity display = m.model.display(1, frame_of(0, 0, 1440, 900), true);
        m.model.strip(display, 5, 0,
                      {layout::StripColumn::single(windows[0]), layout::StripColumn::single(windows[1]),
                       layout::StripColumn::single(windows[2])},
                      true);
        facts->frontmost = c.frontmost;
        // Left empty in the "cannot answer" case, so the question to the application fails.
        if (c.reports) facts->focused = macos::WindowId(*c.reports);
        // One key is published beforehand. The configuration has no rules, so a focus that is
        // taken replaces it with an empty list, while a focus that is ignored leaves it in place.
        core::passthrough_keys().store({core::PassthroughKey{7, {}}});
        m.focus_events({1});
        if (c.focused) {
            EXPECT_EQ(m.focused(), windows[*c.focused - 1]) << c.name;
        } else {
            EXPECT_FALSE(m.focused()) << c.name;
        }
        // Only a focus that was taken replaces the published keys (here with none).
        EXPECT_EQ(core::passthrough_keys().load()->empty(), c.frontmost && c.focused.has_value()) << c.name;
    }
    // The published keys belong to the process and not to the model, so they are cleared for the
    // tests that follow.
    core::passthrough_keys().store({});
}

TEST(WindowFocusedTrigger, AFocusedTabComesToTheFrontAndItsStripBecomesActive) {
    FocusModel m;
    auto [app, facts] = m.application(10);
    // With no answer from the application, the window named in the event is the one taken.
    facts->focused.reset();
    std::vector<Entity> tabs;
    for (macos::WindowId id = 1; id <= 4; ++id) tabs.push_back(m.window(app, id));
    Entity display = m.model.display(1, frame_of(0, 0, 1440, 900), true);
    // The active strip is empty and the tabs sit in the other one, so the focus has to move the
    // active marker as well.
    Entity active = m.model.strip(display, 5, 0, {}, true);
    Entity other = m.model.strip(display, 6, 0, {layout::StripColumn::tabs(tabs)}, false);
    m.focus_events({3});
    // The focused tab changes places with the first one: 1, 2, 3, 4 becomes 3, 2, 1, 4. Moving it
    // to the front and shifting the rest would have given 3, 1, 2, 4.
    EXPECT_EQ(m.world().get<LayoutStrip>(other)->columns().front().tab_windows(),
              (std::vector<Entity>{tabs[2], tabs[1], tabs[0], tabs[3]}));
    EXPECT_TRUE(m.world().has<ActiveWorkspaceMarker>(other));
    (void)active;
    const FocusHistory& history = *m.world().resource<FocusHistory>();
    // The history is keyed by the Space the strip belongs to, here 6. A tiled window fills only
    // the tiled entry and leaves the floating one empty.
    ASSERT_TRUE(history.strips.contains(6));
    EXPECT_EQ(history.strips.at(6).tiled, tabs[2]);
    EXPECT_FALSE(history.strips.at(6).floating);
}

TEST(WindowFocusedTrigger, SeveralReportsInOneFrameMoveTheMarkerOnceToTheLast) {
    FocusModel m;
    auto [app, facts] = m.application(10);
    facts->focused.reset();
    Entity display = m.model.display(1, frame_of(0, 0, 1440, 900), true);
    std::vector<layout::StripColumn> columns;
    std::vector<Entity> windows;
    for (macos::WindowId id = 1; id <= 3; ++id) {
        windows.push_back(m.window(app, id));
        columns.push_back(layout::StripColumn::single(windows.back()));
    }
    m.model.strip(display, 5, 0, std::move(columns), true);
    m.focus_events({1, 2, 3});
    EXPECT_EQ(m.focused(), windows[2]);
    // A single addition shows that windows 1 and 2 never carried the marker on the way to 3.
    // Otherwise the add observers would have run for each of them.
    EXPECT_EQ(m.markers_added, 1);

    // Focusing the focused window again asks for it to be scrolled into view.
    m.focus_events({3});
    // The marker stays where it is and is not inserted afresh, so the count does not rise and the
    // observers of a new focus do not run again.
    EXPECT_EQ(m.markers_added, 1);
    EXPECT_TRUE(m.world().has<EnsureVisibleMarker>(windows[2]));
}

TEST(WindowFocusedTrigger, AReportBeforeItsWindowIsHeldForTwoSeconds) {
    FocusModel m;
    // No window entity has id 99, so there is nothing to put the marker on.
    m.focus_events({99});
    auto stray = ecs::Query<Entity, StrayFocusEvent, Timeout>(m.world()).first();
    ASSERT_TRUE(stray);
    EXPECT_EQ(std::get<1>(*stray).window_id, 99);
    // This is the timer's full length, not the time left, so the 10 ms step of the frame does not
    // matter.
    EXPECT_EQ(std::get<2>(*stray).timer.duration(), ecs::Duration(2s));
}

TEST(WindowFocusedTrigger, AWindowOfAHiddenApplicationIsTakenBackBeforeItsFocus) {
    FocusModel m;
    auto [app, facts] = m.application(10);
    facts->focused.reset();
    Entity window = m.window(app, 1);
    // Hidden is one of the reasons a window can be unmanaged; it has to be lifted before the
    // window can take the focus.
    m.world().insert(window, Unmanaged{Unmanaged::Hidden});
    m.focus_events({1});
    EXPECT_FALSE(m.world().has<Unmanaged>(window));
    // The frame that takes the window back does not focus it too. The same report is requeued
    // instead, to be handled once the window is managed again.
    EXPECT_FALSE(m.focused());
    EXPECT_EQ(m.requeued, (std::vector<platform::Event>{events::WindowFocused{1}}));
}

TEST(UpdatePassthroughBindings, TheKeysOfEveryMatchingRuleArePublishedInOrder) {
    config::InnerConfig inner;
    config::WindowParams browser;
    browser.bundle_id = "com.example.browser";
    browser.parsed_passthrough = {{12, {}}, {13, {}}};
    // Without a bundle id this rule matches every application, so its keys are added to those of
    // the browser's own rule.
    config::WindowParams everything;
    everything.parsed_passthrough = {{12, {}}};
    config::WindowParams other;
    other.bundle_id = "com.example.other";
    other.parsed_passthrough = {{40, {}}};
    // The rules are listed by name, and their keys are expected in that order: 12 and 13 from "a",
    // then 12 from "b". Rule "c" names another application and adds nothing.
    inner.windows = {{"a", browser}, {"b", everything}, {"c", other}};
    const config::Config config(inner);

    auto facts = std::make_shared<FocusAppFacts>();
    facts->bundle = "com.example.browser";
    // Shares `facts` with the test, so changing the bundle below turns the same object into
    // another application.
    FocusScriptedApplication browser_app(facts);
    auto window_facts = std::make_shared<WindowFacts>();
    testing::FakeWindow window(window_facts);
    update_passthrough_bindings(window, browser_app, config);
    // Key 12 appears twice because the lists are joined as they are, without dropping duplicates.
    EXPECT_EQ(*core::passthrough_keys().load(), (core::PassthroughKeys{{12, {}}, {13, {}}, {12, {}}}));

    facts->bundle = "com.example.editor";
    // The keys from the call above are still published at this point, so an empty result shows
    // that they were replaced and not merely left unset.
    update_passthrough_bindings(window, browser_app, config::Config{});
    EXPECT_TRUE(core::passthrough_keys().load()->empty()) << "a window without such rules withdraws the keys";
}

TEST(FrontSwitch, AnApplicationThatCannotNameItsWindowYetIsAskedAgainForTwoSeconds) {
    struct Case {
        const char* name;
        int answers_after_frames;  // -1: never
        bool leaves_front;
        std::size_t focus_events;
    };
    for (const Case& c : std::vector<Case>{{"answers later", 3, false, 1},
                                           {"never answers", -1, false, 0},
                                           {"loses the front", 3, true, 0}}) {
        FocusModel m;
        auto [app, facts] = m.application(10);
        facts->focused.reset();
        // The switch is reported only once. Whatever happens in the later frames comes from the
        // retry the first one left behind.
        m.world().write_message(platform::Event(events::ApplicationFrontSwitched{macos::Psn{0, 10}}));
        // Forty frames of 100 ms run for twice the two seconds of retrying, so a retry that
        // outlived its time would still be found at the end.
        for (int frame = 0; frame < 40; ++frame) {  // 4 s
            // Set before the update of that frame: with 3, the first three updates fail and the
            // fourth, 400 ms in, gets the answer. The value -1 matches no frame.
            if (frame == c.answers_after_frames) facts->focused = 5;
            // The front is lost at frame 1, two frames before the answer would come, so the answer
            // at frame 3 must no longer lead to a focus.
            if (c.leaves_front && frame == 1) facts->frontmost = false;
            m.clock->advance(100ms);
            m.app.update();
        }
        // One event at most, although the application goes on answering in the remaining frames:
        // the first answer ends the retry.
        EXPECT_EQ(m.requeued.size(), c.focus_events) << c.name;
        // The retry entity is gone in all three cases, whether it was answered, ran out of time or
        // lost its application's place in front.
        EXPECT_TRUE((ecs::Query<Entity, RetryFrontSwitch>(m.world()).is_empty())) << c.name;
    }
}

// An application the engine keeps no window of coming to the front (Korvix
// itself) takes the keyboard from the managed windows until a focus lands on
// one again.
TEST(FrontSwitch, AnApplicationWithoutManagedWindowsInFrontIsNotedUntilAFocusLandsOnAManagedOne) {
    FocusModel m;
    auto [app, facts] = m.application(10);
    m.window(app, 5);
    // The application can name its window right away, so its front switch needs no retry.
    facts->focused = 5;
    // The key handling's gate says the same at every step.
    auto in_front = [&] {
        const bool noted = m.world().resource<UnmanagedFront>()->in_front;
        EXPECT_EQ(platform::input_gates().unmanaged_front.load(), noted);
        return noted;
    };
    // Updates without advancing the clock: the note has to change in the very frame that reads the
    // switch.
    auto switch_to = [&](std::uint32_t psn) {
        m.world().write_message(platform::Event(events::ApplicationFrontSwitched{macos::Psn{0, psn}}));
        m.app.update();
    };

    // No process entity was made for 99, so the switch cannot be traced to an application.
    switch_to(99);
    EXPECT_TRUE(in_front()) << "a process the engine does not know";
    // The switch finds window 5, but its focus event ends in the recorder and not in the queue.
    // The note therefore stays until the report is sent by hand below.
    switch_to(10);
    EXPECT_TRUE(in_front()) << "still, until the focus lands";
    m.focus_events({5});
    EXPECT_FALSE(in_front()) << "a focus on a managed window of the front application";

    // Korvix known as a process of its own (regular when the engine started).
    auto [korvix, korvix_facts] = m.application(20);
    korvix_facts->bundle = "com.korvix.mac";
    switch_to(20);
    EXPECT_TRUE(in_front()) << "the menu-bar application itself";
}

}  // namespace
}  // namespace korvix_engine::focus
