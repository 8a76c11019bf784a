/*
 * Checks which writes the Added and Changed filters, and the ticks of resources and refs, report
 * to a system, and in which frame. Each system compares against its own last run, so the tests
 * vary what happens between two runs: a skipped run, a write later in the same frame, a deferred
 * spawn, a removal followed by an insert. Many tests run a first frame just to use up the news of
 * the initial spawn before the case of interest.
 */
#include <gtest/gtest.h>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

// What the reader system found since the last take(), in the order its queries visited the
// entities.
struct Seen {
    std::vector<Entity> added;
    std::vector<Entity> changed;
};

// A world with a writer system and a reader system; the reader can be gated off.
struct Frames {
    App app;
    Frames() {
        app.insert_resource(Gate{});
        app.insert_resource(Seen{});
        // The reader appends to Seen and never clears it, so findings pile up over frames until
        // take() empties it. The gate is a run condition: while it is closed the reader keeps the
        // tick of its last run.
        app.add_systems(
            Phase::Update,
            system("reader",
                   [](Query<Entity, Added<Position>> added, Query<Entity, Changed<Position>> changed,
                      ResMut<Seen> seen) {
                       for (Entity e : added) seen->added.push_back(e);
                       for (Entity e : changed) seen->changed.push_back(e);
                   })
                .run_if([](Res<Gate> gate) { return gate->open; }));
    }
    // Hands over the findings and starts an empty record. Replacing Seen also stamps a resource
    // the reader takes, so the reader runs in the next frame even if no Position changed, and an
    // empty result then comes from the filters themselves.
    Seen take() {
        Seen copy = app.world().resource<Seen>() ? *app.world().resource<Seen>() : Seen{};
        app.world().insert_resource(Seen{});
        return copy;
    }
};

}  // namespace

TEST(ChangeDetection, AddedAndChangedAreReportedOncePerReader) {
    Frames f;
    const Entity e = f.app.world().spawn(Position{});
    f.app.update();
    Seen first = f.take();
    EXPECT_EQ(first.added, (std::vector<Entity>{e}));
    EXPECT_EQ(first.changed, (std::vector<Entity>{e}));  // added counts as changed

    f.app.update();
    Seen quiet = f.take();
    EXPECT_TRUE(quiet.added.empty());
    EXPECT_TRUE(quiet.changed.empty());

    // Writing through get_mut moves the changed tick but not the added one, so the entity shows up
    // in one list only.
    f.app.world().get_mut<Position>(e)->x = 3;
    f.app.update();
    Seen changed = f.take();
    EXPECT_TRUE(changed.added.empty());
    EXPECT_EQ(changed.changed, (std::vector<Entity>{e}));
}

TEST(ChangeDetection, AReaderThatWasSkippedSeesEverythingSinceItLastRan) {
    Frames f;
    // This run gives the reader a last-run tick; the two gated frames below leave it where it is,
    // so both spawns are still newer than it when the gate opens.
    f.app.update();
    f.take();
    f.app.world().insert_resource(Gate{false});
    const Entity a = f.app.world().spawn(Position{});
    f.app.update();
    const Entity b = f.app.world().spawn(Position{});
    f.app.update();
    EXPECT_TRUE(f.take().added.empty());

    f.app.world().insert_resource(Gate{true});
    f.app.update();
    EXPECT_EQ(f.take().added, (std::vector<Entity>{a, b}));
}

TEST(ChangeDetection, SetIfNeqMarksOnlyRealChangesAndReadsDoNotMark) {
    Frames f;
    const Entity e = f.app.world().spawn(Position{1, 1});
    // Selects what the writer does in a frame. The writer captures it, so it is not skipped when
    // nothing in the world changed, and being in PreUpdate it acts before the reader looks.
    int write = 0;
    f.app.add_systems(Phase::PreUpdate, system("writer", [&write](Query<Mut<Position>> positions) {
                          for (Mut<Position> p : positions) {
                              const int x = p.get().x;  // reading does not mark
                              if (write == 1) p.set_if_neq(Position{x, 1});  // same value
                              if (write == 2) p.set_if_neq(Position{x + 1, 1});
                          }
                      }));
    f.app.update();
    f.take();

    // Step 0 only reads x; step 1 offers {1, 1} to a position that already is {1, 1}. Neither may
    // mark it. Step 2 below offers {2, 1}, which differs and does.
    for (int step : {0, 1}) {
        write = step;
        f.app.update();
        EXPECT_TRUE(f.take().changed.empty()) << "step " << step;
    }
    write = 2;
    f.app.update();
    EXPECT_EQ(f.take().changed, (std::vector<Entity>{e}));
}

TEST(ChangeDetection, WriterAfterReaderInAFrameIsSeenNextFrame) {
    App app;
    const Entity e = app.world().spawn(Position{});
    std::vector<int> seen_in_frame;
    int frame = 0;
    app.add_systems(Phase::Update,
                    chain(system("read", [&](Query<Entity, Changed<Position>> changed) {
                              if (!changed.is_empty()) seen_in_frame.push_back(frame);
                          }),
                          system("write", [&](Query<Mut<Position>> positions) {
                              if (frame == 1)
                                  for (auto p : positions) p->x = 1;
                          })));
    // The loop counter is the variable both systems capture. In frame 1 the reader runs before the
    // write and finds nothing; in frame 2 it finds that write; in frame 3 nothing is newer than
    // its last run.
    for (frame = 0; frame < 4; ++frame) app.update();
    EXPECT_EQ(seen_in_frame, (std::vector<int>{0, 2}));  // the spawn, then the write of frame 1
    (void)e;
}

TEST(ChangeDetection, ResourceTicksSeparateInsertFromReplace) {
    App app;
    std::vector<std::string> log;
    // The optional parameter lets the system run without the resource. A new value is also
    // changed, so is_added() has to be asked first.
    app.add_systems(Phase::Update, system("watch", [&](std::optional<Res<Label>> label) {
                        if (!label) return;
                        if (label->is_added()) log.push_back("added " + label->get().text);
                        else if (label->is_changed()) log.push_back("changed " + label->get().text);
                    }));
    app.world().insert_resource(Label{"a"});
    app.update();
    app.update();
    // Inserting over an existing value counts as a change, not an addition. Removing it first, as
    // done for "d" below, makes the next insert an addition, even though no frame ran in between.
    app.world().insert_resource(Label{"b"});
    app.update();
    app.world().resource_mut<Label>()->text = "c";
    app.update();
    app.world().remove_resource<Label>();
    app.world().insert_resource(Label{"d"});
    app.update();
    EXPECT_EQ(log, (std::vector<std::string>{"added a", "changed b", "changed c", "added d"}));
}

TEST(ChangeDetection, ComponentsInsertedByCommandsAreAddedForEveryLaterRun) {
    App app;
    std::vector<std::string> log;
    int frame = 0;
    // The spawn is applied after the spawner's run and before the next system in the chain. It is
    // therefore newer than the spawner's run of frame 0, and the spawner meets its own entity in
    // frame 1, while the other system has seen it in frame 0 already.
    app.add_systems(Phase::Update,
                    chain(system("spawner",
                                 [&](Commands commands, Query<Entity, Added<Position>> added) {
                                     if (!added.is_empty()) log.push_back("spawner sees " + std::to_string(frame));
                                     if (frame == 0) commands.spawn(Position{});
                                 }),
                          system("other", [&](Query<Entity, Added<Position>> added) {
                              if (!added.is_empty()) log.push_back("other sees " + std::to_string(frame));
                          })));
    for (frame = 0; frame < 3; ++frame) app.update();
    EXPECT_EQ(log, (std::vector<std::string>{"other sees 0", "spawner sees 1"}));
}

TEST(ChangeDetection, AnOptionalMarkerTellsWhenItWasAdded) {
    // "Skip a strip whose active marker arrived since this system last ran."
    App app;
    const Entity a = app.world().spawn(Position{}, Focused{});
    const Entity b = app.world().spawn(Position{});
    std::vector<std::string> log;
    // Maybe does not filter, so b is visited without the marker too, and the ref must be tested
    // for presence before its ticks are asked. When b gains the marker, a's has become old, since
    // it was there at the previous run.
    app.add_systems(Phase::Update, system("newly_focused", [&](Query<Entity, Maybe<Ref<Focused>>, With<Position>> q) {
                        for (auto [e, focused] : q)
                            log.push_back((e == a ? "a " : "b ") +
                                          std::string(!focused ? "none" : focused.is_added() ? "new" : "old"));
                    }));
    app.update();
    app.world().insert(b, Focused{});
    app.update();
    EXPECT_EQ(log, (std::vector<std::string>{"a new", "b none", "a old", "b new"}));
}
