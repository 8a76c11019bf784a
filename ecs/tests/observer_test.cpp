/*
 * Checks observers: callbacks that run when a component is added or removed, or when an event is
 * triggered. Most of what they see is recorded as lines in a log captured by reference, and the
 * order of those lines is what the tests assert. Some tests act on a bare World, others let
 * systems in an App queue commands, where observers queue further commands of their own and the
 * nesting order matters.
 */
#include <gtest/gtest.h>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

struct FocusRequest {
    bool raise = false;
};
// Carries its own depth so that the observer which triggers it again knows when to stop.
struct Ping {
    int depth = 0;
};

}  // namespace

TEST(Observers, OnAddFiresOnlyWhenTheComponentWasAbsent) {
    World world;
    std::vector<std::string> log;
    add_observer(world, "on_position", [&](OnAdd<Position> added, Query<Position, Bounds> whole) {
        // The whole bundle is in place when the observer runs.
        auto found = whole.get(added.entity());
        log.push_back(found ? "with bounds " + std::to_string(std::get<1>(*found).width) : "alone");
    });
    // Both components arrive in one spawn, so the observer of Position can already read a width of
    // 7.
    const Entity e = world.spawn(Position{}, Bounds{7, 0});
    world.insert(e, Position{1, 1});  // replaces: no new addition
    world.remove<Position>(e);
    // Position was absent again, so this counts as an addition. Bounds was never removed, hence
    // the second line also says 7. The replacing insert above left no line.
    world.insert(e, Position{});
    EXPECT_EQ(log, (std::vector<std::string>{"with bounds 7", "with bounds 7"}));
}

TEST(Observers, OnRemoveRunsOnRemovalAndDespawnWhileTheEntityIsReadable) {
    World world;
    Journal journal;
    add_observer(world, "window_gone",
                 [&](OnRemove<Label> removed, Query<Label, Maybe<Position>> labels, Query<ChildOf> links) {
                     auto label = labels.get(removed.entity());
                     // Guards the dereference below. A fatal assertion returns from the lambda
                     // only, which works because the lambda returns void.
                     ASSERT_TRUE(label);
                     auto [text, position] = *label;
                     // Null for an entity without a parent, such as "process" and "loose".
                     const ChildOf* link = links.get(removed.entity());
                     journal.lines.push_back(text.text + (position ? " with position" : "") +
                                             (link && world.is_alive(link->parent) ? " under a live parent" : ""));
                 });
    const Entity process = world.spawn(Label{"process"});
    const Entity app = world.spawn(Label{"app"}, ChildOf{process});
    world.spawn(Label{"window 1"}, Position{}, ChildOf{app});
    world.spawn(Label{"window 2"}, ChildOf{app});
    const Entity loose = world.spawn(Label{"loose"}, Position{});

    // Only the Label goes; the entity lives on with its Position.
    world.remove<Label>(loose);
    // Takes the whole tree down, children before their parent: window 1, window 2, app, then
    // process. That is why each child still finds its parent alive.
    world.despawn(process);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"loose with position", "window 1 with position under a live parent",
                                                       "window 2 under a live parent", "app under a live parent",
                                                       "process"}));
}

TEST(Observers, EventsReachObserversInRegistrationOrderWithTheirTarget) {
    World world;
    Journal journal;
    add_observer(world, "first", [&](Trigger<FocusRequest> request) {
        // A global trigger has no target, so has_target() is checked before target() is used.
        journal.lines.push_back("first " + (request.has_target() ? request.target().to_string() : "global") +
                                (request->raise ? " raise" : ""));
    });
    add_observer(world, "second", [&](Trigger<FocusRequest>) { journal.lines.push_back("second"); });
    const Entity window = world.spawn();
    world.trigger(FocusRequest{});
    world.trigger_targets(FocusRequest{true}, window);
    world.despawn(window);
    // The two triggers above each leave one line per observer, four in all, and this one adds
    // none.
    world.trigger_targets(FocusRequest{true}, window);  // dead target: nothing
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"first global", "second", "first " + window.to_string() + " raise", "second"}));
}

TEST(Observers, ChainsOfObserverCommandsFinishBeforeTheNextSystem) {
    App app;
    Journal journal;
    // Ping(n) triggers Ping(n+1) up to depth 2 and inserts a marker at the deepest.
    app.add_observer("echo", [&](Trigger<Ping> ping, Commands commands) {
        journal.lines.push_back("ping " + std::to_string(ping->depth));
        if (ping->depth < 2) {
            // Queued ahead of the closure below, so the nested ping and everything it queues
            // finish first. Ping 0 leads to ping 1, then ping 2, and the "after" lines unwind from
            // the deepest: after ping 2, then after ping 1.
            commands.trigger_targets(Ping{ping->depth + 1}, ping.target());
            // The depth is copied because the closure runs later, when this observer has already
            // returned.
            commands.queue([&journal, depth = ping->depth](World&) {
                journal.lines.push_back("after ping " + std::to_string(depth + 1));
            });
        } else {
            commands.entity(ping.target()).insert(Focused{});
        }
    });
    app.add_observer("focus_added", [&](OnAdd<Focused>) { journal.lines.push_back("focused"); });
    const Entity target = app.world().spawn();
    app.add_systems(Phase::Update,
                    system("start", [&](Commands commands) {
                        commands.trigger_targets(Ping{0}, target);
                        // Comes second in the system's own queue, so it waits for the whole chain
                        // started by the first command.
                        commands.queue([&](World&) { journal.lines.push_back("start's next command"); });
                    }),
                    system("next", [&](Query<Entity, With<Focused>> focused) {
                        journal.lines.push_back(focused.is_empty() ? "next: not focused" : "next: focused");
                    }).after("start"));
    app.update();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"ping 0", "ping 1", "ping 2", "focused", "after ping 2",
                                                       "after ping 1", "start's next command", "next: focused"}));
}

TEST(Observers, SingletonMarkerMovesAndTheLoserIsNotified) {
    App app;
    Journal journal;
    // Removals go through commands, so the set being iterated does not change under the loop. The
    // entity just added is spared, which makes the newest one win.
    app.add_observer("keep_one_focused", [](OnAdd<Focused> added, Query<Entity, With<Focused>> focused,
                                            Commands commands) {
        for (Entity e : focused)
            if (e != added.entity()) commands.entity(e).remove<Focused>();
    });
    app.add_observer("focus_lost", [&](OnRemove<Focused> lost, Query<Label> labels) {
        // Every entity focused in this test has a Label, and only Focused is being removed, so the
        // lookup finds it.
        journal.lines.push_back("lost " + labels.get(lost.entity())->text);
    });
    const Entity a = app.world().spawn(Label{"a"}, Focused{});
    const Entity b = app.world().spawn(Label{"b"});
    const Entity c = app.world().spawn(Label{"c"});
    app.add_systems(Phase::Update, system("focus_two", [&](Commands commands) {
                        // The observer's commands for b are applied before c is inserted: b pushes
                        // out a, then c pushes out b.
                        commands.entity(b).insert(Focused{});
                        commands.entity(c).insert(Focused{});
                    }));
    app.update();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"lost a", "lost b"}));
    using FocusedEntities = Query<Entity, With<Focused>>;
    // single() gives a value only for exactly one match, so this also proves that no second marker
    // is left.
    EXPECT_EQ(FocusedEntities(app.world()).single().value(), c);
    EXPECT_FALSE(app.world().has<Focused>(a));
}

TEST(Observers, AnObserverWhoseResourceIsMissingIsSkipped) {
    World world;
    int calls = 0;
    add_observer(world, "needs_label", [&](Trigger<Ping>, Res<Label>) { ++calls; });
    // Skipped for want of the resource and not replayed once it exists, so only the later trigger
    // counts.
    world.trigger(Ping{});
    world.insert_resource(Label{});
    world.trigger(Ping{});
    EXPECT_EQ(calls, 1);
}
