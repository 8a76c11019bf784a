// The schedule skips a system without state of its own that no condition gates
// when nothing it reads changed since its last run; anything it reads that
// changes runs it again. The systems here count their runs by writing a Ran
// message (a writer is no input), so they capture nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

struct Note {
    int value = 0;
};
struct Ran {};
// A value whose contents live outside the world (a handle): never trusted to be unchanged.
struct Handle {
    static constexpr bool reaches_outside = true;
    int* target = nullptr;
};

// An app with one system; `frame()` runs one frame and answers whether the
// system ran in it.
struct Watched {
    App app;
    Entity first;

    template <class F>
    explicit Watched(F fn) {
        app.add_message<Note>();
        app.add_message<Ran>();
        app.insert_resource(Gate{});
        first = app.world().spawn(Position{1, 1}, Bounds{10, 10});
        app.world().spawn(Label{"other"});
        app.add_systems(Phase::Update, system("watcher", fn));
    }
    MessageId runs() const { return app.world().resource<Messages<Ran>>()->end_id(); }
    bool frame() {
        const MessageId before = runs();
        app.update();
        return runs() != before;
    }
};

void reader_of_everything(Query<Entity, Position> positions, std::optional<Res<Gate>> gate,
                          MessageReader<Note> notes, RemovedComponents<Bounds> removed, MessageWriter<Ran> ran,
                          Commands) {
    ran.write(Ran{});
    for (const Note& note : notes.read()) (void)note;
    for (Entity e : removed.read()) (void)e;
    (void)positions;
    (void)gate;
}

}  // namespace

TEST(InputSkip, AChangeToAnythingASystemReadsRunsItOnceMore) {
    struct Case {
        const char* what;
        std::function<void(Watched&)> act;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Watched&) {}, false},
        {"a component written", [](Watched& w) { w.app.world().get_mut<Position>(w.first)->x = 5; }, true},
        {"the same value set again", [](Watched& w) { w.app.world().get_mut<Position>(w.first).set_if_neq(Position{1, 1}); },
         false},
        {"a component added", [](Watched& w) { w.app.world().spawn(Position{2, 2}); }, true},
        {"a component removed", [](Watched& w) { w.app.world().remove<Position>(w.first); }, true},
        {"an entity despawned", [](Watched& w) { w.app.world().despawn(w.first); }, true},
        {"a resource written", [](Watched& w) { w.app.world().resource_mut<Gate>()->open = false; }, true},
        {"a resource replaced", [](Watched& w) { w.app.world().insert_resource(Gate{false}); }, true},
        {"a resource removed", [](Watched& w) { w.app.world().remove_resource<Gate>(); }, true},
        {"a message", [](Watched& w) { w.app.world().write_message(Note{1}); }, true},
        {"a removal it watches", [](Watched& w) { w.app.world().remove<Bounds>(w.first); }, true},
        {"a component it does not read", [](Watched& w) { w.app.world().spawn(Label{"new"}); }, false},
        {"a resource written around change detection",
         [](Watched& w) { w.app.world().resource_mut<Gate>().bypass_change_detection().open = false; }, false},
    };
    for (const Case& c : cases) {
        Watched w(reader_of_everything);
        EXPECT_TRUE(w.frame()) << c.what << ": the first frame always runs it";
        EXPECT_FALSE(w.frame()) << c.what << ": nothing changed";
        c.act(w);
        EXPECT_EQ(w.frame(), c.runs) << c.what;
        EXPECT_FALSE(w.frame()) << c.what << ": and not again";
    }
}

TEST(InputSkip, AQueryOverEveryEntityRunsOnASpawnOrDespawnOfABareEntity) {
    Watched w([](Query<Entity, Maybe<Label>>, MessageWriter<Ran> ran) { ran.write(Ran{}); });
    w.frame();
    EXPECT_FALSE(w.frame());
    const Entity bare = w.app.world().spawn();
    EXPECT_TRUE(w.frame());
    EXPECT_FALSE(w.frame());
    w.app.world().despawn(bare);
    EXPECT_TRUE(w.frame());
}

TEST(InputSkip, WhatTheWorldCannotTellIsNeverSkipped) {
    int target = 0;
    int captured_runs = 0;
    struct Case {
        const char* what;
        std::function<Entry()> entry;
    };
    const std::vector<Case> cases = {
        {"no input", [] { return system("s", [](Commands, MessageWriter<Ran> ran) { ran.write(Ran{}); }); }},
        {"the whole world", [] { return system("s", [](World& world) { world.write_message(Ran{}); }); }},
        {"a resource that reaches outside",
         [] {
             return system("s", [](Res<Handle>, Query<Position>, MessageWriter<Ran> ran) { ran.write(Ran{}); });
         }},
        {"a component that reaches outside",
         [] { return system("s", [](Query<Entity, Handle>, MessageWriter<Ran> ran) { ran.write(Ran{}); }); }},
        {"a lambda with state of its own",
         [&captured_runs] {
             return system("s", [&captured_runs](Query<Position>, MessageWriter<Ran> ran) {
                 ++captured_runs;
                 ran.write(Ran{});
             });
         }},
        {"a gated system whose inputs did not change",
         [] {
             return system("s", [](Query<Position>, MessageWriter<Ran> ran) { ran.write(Ran{}); })
                 .run_if([](Res<Gate> gate) { return gate->open; });
         }},
    };
    for (const Case& c : cases) {
        App app;
        app.insert_resource(Gate{});
        app.insert_resource(Handle{&target});
        app.world().spawn(Position{}, Handle{&target});
        app.add_message<Ran>();
        app.add_systems(Phase::Update, c.entry());
        for (int i = 0; i < 3; ++i) app.update();
        EXPECT_EQ(app.world().resource<Messages<Ran>>()->end_id(), 3u) << c.what;
    }
}

TEST(InputSkip, ReadersOfTheFrameTimeRunOnlyOnFramesWhereItMoved) {
    auto clock = std::make_shared<ManualClock>();
    App app;
    app.add_plugin(MinimalPlugins{clock, 1});
    app.add_message<Ran>();
    app.add_systems(Phase::Update, system("timed", [](Res<Time>, MessageWriter<Ran> ran) { ran.write(Ran{}); }));
    auto runs = [&app] { return app.world().resource<Messages<Ran>>()->end_id(); };
    app.update();
    app.update();
    EXPECT_EQ(runs(), 1u) << "the clock stood still";
    clock->advance(std::chrono::milliseconds(16));
    app.update();
    EXPECT_EQ(runs(), 2u);
    app.update();
    EXPECT_EQ(runs(), 3u) << "the step went back to zero: the time still changed";
    app.update();
    EXPECT_EQ(runs(), 3u);
}

// What a skipped run would have read is all there at the next run.
struct SkippedReaderLog {
    std::vector<int> notes;
    int changed = 0;
};

TEST(InputSkip, ASkippedReaderKeepsItsPlaceAndChangedFiltersCountFromItsLastRun) {
    App app;
    const Entity e = app.world().spawn(Position{});
    app.add_message<Note>();
    app.insert_resource(SkippedReaderLog{});
    app.add_systems(Phase::Update, system("reader", [](MessageReader<Note> reader,
                                                        Query<Entity, Changed<Position>> moved, ResMut<SkippedReaderLog> seen) {
                        for (const Note& note : reader.read()) seen->notes.push_back(note.value);
                        seen->changed += static_cast<int>(moved.count());
                    }));
    app.update();  // the first run sees the spawn
    app.update();
    app.world().write_message(Note{1});
    app.world().get_mut<Position>(e)->x = 3;
    app.world().write_message(Note{2});
    app.update();
    app.update();
    EXPECT_EQ(app.world().resource<SkippedReaderLog>()->notes, (std::vector<int>{1, 2}));
    EXPECT_EQ(app.world().resource<SkippedReaderLog>()->changed, 2) << "the spawn, then the write";
}

namespace {

struct Paused {};

// The Watched fixture with the system added as a ready entry.
struct WatchedEntry : Watched {
    explicit WatchedEntry(Entry entry) : Watched([](MessageWriter<Ran>) {}) {
        app.insert_resource(Handle{});
        app.world().spawn(Handle{});
        app.add_systems(Phase::Update, std::move(entry));
    }
    MessageId runs_of_entry() const { return runs(); }
};

void positions_reader(Query<Position>, MessageWriter<Ran> ran) { ran.write(Ran{}); }

}  // namespace

TEST(InputSkip, AGateLetsASystemThroughOnlyToTheSameSkipAsAnUngatedOne) {
    // A gate looks at state only: the gated system still waits for a change in
    // what it reads. Any other condition may stand for news the system does not
    // read (a timer, input), so it runs whenever that holds.
    struct Case {
        const char* what;
        std::function<void(App&)> act;
        bool gated_by_gate_runs;
        bool gated_by_condition_runs;
    };
    const std::vector<Case> cases = {
        {"nothing", [](App&) {}, false, true},
        {"what it reads changed", [](App& app) { app.world().spawn(Position{}); }, true, true},
        {"what the gate reads changed", [](App& app) { app.world().resource_mut<Gate>()->open = true; }, false, true},
    };
    auto gated = [](bool as_gate) {
        auto open = [](Res<Gate> gate) { return gate->open; };
        return as_gate ? system("s", positions_reader).run_if(gate("open", open))
                       : system("s", positions_reader).run_if(condition("open", open));
    };
    for (const Case& c : cases) {
        for (const bool as_gate : {true, false}) {
            Watched w([](MessageWriter<Ran>) {});
            w.app.add_systems(Phase::Update, gated(as_gate));
            w.app.update();
            const MessageId before = w.runs();
            w.app.update();
            c.act(w.app);
            w.app.update();
            const bool ran = w.runs() - before > (as_gate ? 0u : 1u);
            EXPECT_EQ(ran, as_gate ? c.gated_by_gate_runs : c.gated_by_condition_runs)
                << c.what << (as_gate ? " (gate)" : " (condition)");
        }
    }
}

TEST(InputSkip, WhatChangedWhileAGateWasShutRunsTheSystemWhenItOpens) {
    Watched w([](MessageWriter<Ran>) {});
    w.app.add_systems(Phase::Update, system("s", positions_reader).run_if(gate("open", [](Res<Gate> gate) {
                                         return gate->open;
                                     })));
    w.app.update();
    w.app.world().resource_mut<Gate>()->open = false;
    w.app.world().get_mut<Position>(w.first)->x = 7;
    EXPECT_FALSE(w.frame()) << "shut";
    EXPECT_FALSE(w.frame());
    w.app.world().resource_mut<Gate>()->open = true;
    EXPECT_TRUE(w.frame()) << "the write made while it was shut";
    EXPECT_FALSE(w.frame());
}

TEST(InputSkip, ASystemThatOnlyActsThroughHandlesRunsOnWorldChanges) {
    auto acting = [](Query<Entity, Handle>, Res<Handle>, MessageReader<Note> notes, MessageWriter<Ran> ran) {
        for (const Note& note : notes.read()) (void)note;
        ran.write(Ran{});
    };
    struct Case {
        const char* what;
        std::function<void(App&)> act;
        bool runs;
    };
    const std::vector<Case> cases = {
        {"nothing", [](App&) {}, false},
        {"a message", [](App& app) { app.world().write_message(Note{1}); }, true},
        {"a handle added", [](App& app) { app.world().spawn(Handle{}); }, true},
        {"the handle resource replaced", [](App& app) { app.world().insert_resource(Handle{}); }, true},
        {"something it does not read", [](App& app) { app.world().spawn(Position{}); }, false},
    };
    for (const Case& c : cases) {
        for (const bool in_group : {false, true}) {
            Entry entry = in_group ? group(system("s", acting)).acts_outside_on_changes()
                                   : system("s", acting).acts_outside_on_changes();
            WatchedEntry w(std::move(entry));
            EXPECT_TRUE(w.frame()) << c.what << ": the first frame always runs it";
            EXPECT_FALSE(w.frame()) << c.what;
            c.act(w.app);
            EXPECT_EQ(w.frame(), c.runs) << c.what << (in_group ? " (in a group)" : "");
        }
    }
    // Without the declaration the same system runs on every frame (WhatTheWorldCannotTellIsNeverSkipped).
    WatchedEntry plain(system("s", acting));
    plain.frame();
    EXPECT_TRUE(plain.frame());
}

TEST(InputSkip, TheWholeWorldStaysUntrackedEvenWhenActingOnChanges) {
    WatchedEntry w(system("s", [](World& world) { world.write_message(Ran{}); }).acts_outside_on_changes());
    w.frame();
    EXPECT_TRUE(w.frame());
}

namespace {

// A system with state of its own that says when it has work: a countdown of
// runs left, set by a Note.
struct Countdown {
    int left = 0;
    MessageId cursor = 0;
    bool has_work(World& world) const {
        return left > 0 || world.resource<Messages<Note>>()->end_id() > cursor;
    }
    void operator()(World& world) {
        MessageReader<Note> notes(*world.resource<Messages<Note>>(), cursor);
        for (const Note& note : notes.read()) left += note.value;
        if (left > 0) --left;
        world.write_message(Ran{});
    }
};

}  // namespace

TEST(InputSkip, ASystemThatSaysWhenItHasWorkRunsOnlyThen) {
    WatchedEntry w(system("countdown", Countdown{}));
    EXPECT_TRUE(w.frame()) << "the first run";
    EXPECT_FALSE(w.frame());
    w.app.world().write_message(Note{3});
    std::vector<bool> ran;
    for (int i = 0; i < 5; ++i) ran.push_back(w.frame());
    EXPECT_EQ(ran, (std::vector<bool>{true, true, true, false, false})) << "three runs for a note of 3";
}
