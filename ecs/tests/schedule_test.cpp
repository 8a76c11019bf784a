/*
 * Checks how an App orders its systems, reports schedules it cannot build and evaluates run
 * conditions. Tests register systems with ordering constraints, then either build with finish()
 * and inspect the result or call update() to run frames. What ran is observed through a journal or
 * counters captured by reference, so these must outlive the updates. Conditions are counted as
 * well as the systems they gate, because how often a condition is evaluated is part of the
 * behaviour.
 */
#include <gtest/gtest.h>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

// A system that appends its name to a shared journal.
Entry logged(Journal& journal, const std::string& name) {
    // The name is copied into the closure, since the parameter is gone by the time the system
    // runs; the journal is shared by reference.
    return system(name, [&journal, name] { journal.lines.push_back(name); });
}

// A condition that counts its evaluations and returns a fixed answer.
auto counted(int& evaluations, bool answer) {
    return [&evaluations, answer] {
        // Counted whatever the answer is, so a condition that was never asked can be told from one
        // that said no.
        ++evaluations;
        return answer;
    };
}

// Holds no data; only its presence as a resource matters.
struct Paused {};

}  // namespace

TEST(Schedule, StartupRunsOnceThenThePhasesInOrderEveryFrame) {
    App app;
    Journal journal;
    // Registered out of order on purpose.
    app.add_systems(Phase::Last, logged(journal, "last"));
    app.add_systems(Phase::Update, logged(journal, "update"));
    app.add_systems(Phase::Startup, logged(journal, "startup"));
    app.add_systems(Phase::PostUpdate, logged(journal, "post"));
    app.add_systems(Phase::First, logged(journal, "first"));
    app.add_systems(Phase::PreUpdate, logged(journal, "pre"));
    app.update();
    // The second frame adds the five phases but no startup, which gives 6 + 5 = 11 lines.
    app.update();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"startup", "first", "pre", "update", "post", "last", "first",
                                                       "pre", "update", "post", "last"}));
}

TEST(Schedule, ConstraintsAcrossPluginsAndGroupsGiveOneDeterministicOrder) {
    App app;
    Journal journal;
    auto input_plugin = [&](App& a) {
        a.add_systems(Phase::PreUpdate, logged(journal, "pump_events"),
                      group(logged(journal, "window_creation_event"), logged(journal, "forward_input_events"))
                          .after("pump_events"));
    };
    auto display_plugin = [&](App& a) {
        // Refers to "pump_events", which the other plugin registers later. Names are therefore
        // resolved when the schedule is built, not when a system is added.
        a.add_systems(Phase::PreUpdate,
                      chain(logged(journal, "display_change_handler"), logged(journal, "debounce_display_changes"))
                          .after("pump_events"),
                      logged(journal, "find_orphaned_workspaces").after("debounce_display_changes"),
                      logged(journal, "early").before("pump_events"));
    };
    app.add_plugins(display_plugin, input_plugin);
    // Builds the order without running a system, so the journal is still empty when update() is
    // called below.
    ASSERT_TRUE(app.finish().ok());
    // "early" must precede "pump_events", and the remaining systems wait for it. Where no
    // constraint decides, the result follows registration: the display plugin was added first, so
    // its systems come before the two window and input ones.
    const std::vector<std::string> expected{"early",
                                            "pump_events",
                                            "display_change_handler",
                                            "debounce_display_changes",
                                            "find_orphaned_workspaces",
                                            "window_creation_event",
                                            "forward_input_events"};
    EXPECT_EQ(app.system_order(Phase::PreUpdate), expected);
    app.update();
    EXPECT_EQ(journal.lines, expected);
}

TEST(Schedule, ChainedEntriesSeeThePreviousEntrysCommands) {
    App app;
    std::size_t seen = 0;
    // The spawn is only queued as a command. Chaining has it applied before "count" runs,
    // otherwise the count would be 0.
    app.add_systems(Phase::Update, chain(system("spawn", [](Commands c) { c.spawn(Position{}); }),
                                         system("count", [&](Query<Position> q) { seen = q.count(); })));
    app.update();
    EXPECT_EQ(seen, 1u);
}

TEST(Schedule, BuildErrorsNameTheProblem) {
    struct Case {
        const char* what;
        std::function<void(App&)> setup;
        const char* message;
    };
    const Case cases[] = {
        {"cycle",
         [](App& a) {
             // The arrows in the message run from the earlier system to the later one. "free"
             // takes no part in the cycle and must not be named.
             a.add_systems(Phase::Update, system("a", [] {}).after("c"), system("b", [] {}).after("a"),
                           system("c", [] {}).after("b"), system("free", [] {}));
         },
         "Update: ordering cycle: a -> b -> c -> a"},
        {"unknown",
         [](App& a) { a.add_systems(Phase::Update, system("a", [] {}).before("typo")); },
         "Update: 'a' is ordered before 'typo', which is not a registered system"},
        {"duplicate",
         [](App& a) {
             // The two registrations are in different phases, so a name has to be unique across
             // the whole application.
             a.add_systems(Phase::Update, system("same", [] {}));
             a.add_systems(Phase::Last, system("same", [] {}));
         },
         "system 'same' is registered more than once"},
    };
    // Each case gets a fresh App, so the systems of one cannot cause an error in the next.
    for (const Case& c : cases) {
        App app;
        c.setup(app);
        auto built = app.finish();
        ASSERT_FALSE(built.ok()) << c.what;
        EXPECT_EQ(built.error().message, c.message) << c.what;
    }
}

TEST(Schedule, AnUnbuildableScheduleStopsTheApplication) {
    App app;
    ErrorLog errors;
    // Attached before run() so that the build error is captured; exactly one line is expected.
    errors.attach(app.world());
    app.add_systems(Phase::Update, system("a", [] {}).after("missing"));
    // The failed build is returned as exit code 1.
    EXPECT_EQ(app.run(), 1);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("missing"), std::string::npos);
}

TEST(Schedule, ConstraintsOnSystemsOfAnotherPhaseAreIgnored) {
    App app;
    app.add_systems(Phase::PreUpdate, system("pump_events", [] {}));
    // The name exists, only in another phase, so this is accepted where an unknown name is an
    // error. PreUpdate comes before Update anyway.
    app.add_systems(Phase::Update, system("layout", [] {}).after("pump_events"));
    EXPECT_TRUE(app.finish().ok());
}

TEST(Schedule, DumpListsEachPhaseWithConditions) {
    App app;
    // In the dump the group's condition comes before the system's own, although it is attached
    // last. Phases without systems are not listed.
    app.add_systems(Phase::PostUpdate,
                    group(system("update_overlays", [] {}).run_if(condition("overlay_refresh_needed", [] {
                        return true;
                    }))).run_if(resource_absent<Unmanaged>()),
                    system("show_flash_messages", [] {}).after("update_overlays"));
    ASSERT_TRUE(app.finish().ok());
    EXPECT_EQ(app.describe_schedule(),
              "PostUpdate:\n"
              "  update_overlays  if resource_absent<ecs_test::Unmanaged>, overlay_refresh_needed\n"
              "  show_flash_messages\n");
}

TEST(RunConditions, AreAllEvaluatedOnEveryPassWithoutShortCircuit) {
    App app;
    int outer = 0, first = 0, second = 0, runs = 0;
    // The group already says no, yet both inner conditions are still asked in each of the two
    // updates. A condition that keeps a count or a message cursor would otherwise fall behind.
    app.add_systems(Phase::Update, group(system("gated", [&] { ++runs; })
                                             .run_if(counted(first, false))
                                             .run_if(counted(second, true)))
                                       .run_if(counted(outer, false)));
    app.update();
    app.update();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
}

TEST(RunConditions, AGroupConditionIsEvaluatedOncePerPassForAllItsSystems) {
    App app;
    int evaluations = 0, runs = 0;
    // The chain shares one answer per pass: two updates make 2 evaluations but 2 x 3 = 6 runs.
    app.add_systems(Phase::Update,
                    chain(system("a", [&] { ++runs; }), system("b", [&] { ++runs; }), system("c", [&] { ++runs; }))
                        .run_if(counted(evaluations, true)));
    app.update();
    app.update();
    EXPECT_EQ(evaluations, 2);
    EXPECT_EQ(runs, 6);
}

TEST(RunConditions, EachAttachmentIsItsOwnInstance) {
    App app;
    app.add_message<int>();
    // A message-cursor condition used twice: each use sees every message.
    auto pending = condition("input_pending", [](MessageReader<int> reader) { return !reader.read().empty(); });
    // A local-state condition used twice: each use counts on its own.
    auto every_other = [](Local<int> passes) { return (*passes)++ % 2 == 0; };
    int a = 0, b = 0, c = 0, d = 0;
    app.add_systems(Phase::Update, system("a", [&] { ++a; }).run_if(pending),
                    system("b", [&] { ++b; }).run_if(pending), system("c", [&] { ++c; }).run_if(every_other),
                    system("d", [&] { ++d; }).run_if(every_other));
    // Written once before three frames. Each cursor moves past it in the first, so the condition
    // is false in the later two.
    app.world().write_message(1);
    app.update();
    app.update();
    app.update();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(d, 2);
}

TEST(RunConditions, MissingInputsMakeAConditionFalseAndAMissingResourceSkipsASystem) {
    App app;
    int gated = 0, needs = 0, optional = 0;
    // In the first frame Label is missing: the condition counts as false, "needs" is skipped and
    // only "optional" runs. After the insert all three run, which gives 1, 1 and 2.
    app.add_systems(Phase::Update,
                    system("gated", [&] { ++gated; }).run_if([](Res<Label> label) { return !label->text.empty(); }),
                    system("needs", [&](ResMut<Label>) { ++needs; }),
                    system("optional", [&](std::optional<Res<Label>>) { ++optional; }));
    app.update();
    app.world().insert_resource(Label{"x"});
    app.update();
    EXPECT_EQ(gated, 1);
    EXPECT_EQ(needs, 1);
    EXPECT_EQ(optional, 2);
}

TEST(RunConditions, BuiltInsForResourcePresence) {
    App app;
    int present = 0, absent = 0;
    // Presence is checked again on every pass: absent in the first frame, present in the next two.
    app.add_systems(Phase::Update, system("present", [&] { ++present; }).run_if(resource_exists<Paused>()),
                    system("absent", [&] { ++absent; }).run_if(resource_absent<Paused>()));
    app.update();
    app.world().insert_resource(Paused{});
    app.update();
    app.update();
    EXPECT_EQ(present, 2);
    EXPECT_EQ(absent, 1);
}
