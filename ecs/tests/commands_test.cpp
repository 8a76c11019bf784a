#include <gtest/gtest.h>

#include <stdexcept>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

// Runs one system once, applying its commands afterwards, like the schedule does.
template <class F>
void run_once(App& app, F fn) {
    app.add_systems(Phase::Update, system("under_test", std::move(fn)));
    app.update();
}

}  // namespace

TEST(Commands, AreDeferredUntilTheSystemEndsAndAppliedInOrder) {
    App app;
    const Entity e = app.world().spawn(Position{1, 1});
    bool visible_during_run = true;
    run_once(app, [&](Commands commands, Query<Position, With<Bounds>> sized) {
        commands.entity(e).insert(Bounds{1, 1});
        commands.entity(e).insert(Position{2, 2}, Bounds{2, 2});
        commands.entity(e).remove<Bounds>();
        commands.entity(e).insert(Bounds{3, 3});
        commands.queue([e](World& world) { world.get_mut<Bounds>(e)->width += 10; });
        visible_during_run = !sized.is_empty();
    });
    EXPECT_FALSE(visible_during_run);
    EXPECT_EQ(*app.world().get<Position>(e), (Position{2, 2}));
    EXPECT_EQ(*app.world().get<Bounds>(e), (Bounds{13, 3}));
}

TEST(Commands, SpawnedIdsAreUsableInTheSameRun) {
    App app;
    Entity spawned, child;
    run_once(app, [&](Commands commands) {
        spawned = commands.spawn(Position{5, 5}).id();
        commands.entity(spawned).insert(Label{"strip"});
        child = commands.spawn(Label{"window"}, ChildOf{spawned}).id();
    });
    EXPECT_NE(spawned, child);
    EXPECT_EQ(app.world().get<Label>(spawned)->text, "strip");
    EXPECT_EQ(app.world().get<Children>(spawned)->list(), (std::vector<Entity>{child}));
}

TEST(Commands, TryFormsIgnoreDeadEntitiesAndPlainFormsReportThem) {
    App app;
    ErrorLog errors;
    errors.attach(app.world());
    const Entity gone = app.world().spawn(Position{});
    const Entity dies_later = app.world().spawn(Position{});
    app.world().despawn(gone);

    run_once(app, [&](Commands commands) {
        commands.entity(dies_later).despawn();  // applied first: later commands meet a dead entity
        commands.entity(dies_later).try_insert(Focused{});
        commands.entity(gone).try_insert(Focused{});
        commands.entity(gone).try_remove<Position>();
        commands.entity(gone).try_despawn();
        commands.trigger_targets(Label{"nobody"}, gone);
        EXPECT_TRUE(errors.lines.empty());
        commands.entity(gone).insert(Focused{});
        commands.entity(gone).remove<Position>();
        commands.entity(dies_later).despawn();
    });
    EXPECT_EQ(errors.lines.size(), 3u);
    EXPECT_EQ(app.world().entity_count(), 0u);
}

TEST(Commands, ResourceCommandsApplyAfterTheRun) {
    App app;
    app.world().insert_resource(Focused{});
    bool present_during_run = false;
    run_once(app, [&](Commands commands, std::optional<Res<Focused>> marker) {
        commands.remove_resource<Focused>();
        commands.insert_resource(Label{"set"});
        present_during_run = marker.has_value();
    });
    EXPECT_TRUE(present_during_run);
    EXPECT_FALSE(app.world().has_resource<Focused>());
    EXPECT_EQ(app.world().resource<Label>()->text, "set");
}

TEST(Commands, AThrowingSystemOrObserverLeavesTheWorldWorking) {
    struct Ping {
        bool fail = false;
    };
    App app;
    World& world = app.world();
    const Entity target = world.spawn();
    // The first observer's commands are pending when the second one throws.
    app.add_observer("mark", [](Trigger<Ping> ping, Commands commands) {
        commands.entity(ping.target()).insert(Focused{});
    });
    app.add_observer("fail", [](Trigger<Ping> ping) {
        if (ping->fail) throw std::runtime_error("observer failed");
    });
    EXPECT_THROW(world.trigger_targets(Ping{true}, target), std::runtime_error);
    world.spawn(Position{});  // the next operation applies nothing left from the failed one
    EXPECT_FALSE(world.has<Focused>(target));
    world.trigger_targets(Ping{}, target);  // observer commands still flush afterwards
    EXPECT_TRUE(world.has<Focused>(target));

    int frame = 0, applied = 0;
    app.add_systems(Phase::Update, system("fails_in_frame_0", [&](Commands commands) {
                        if (frame > 0) return;
                        commands.queue([&applied](World&) { ++applied; });
                        throw std::runtime_error("system failed");
                    }));
    EXPECT_THROW(app.update(), std::runtime_error);
    frame = 1;
    app.update();
    EXPECT_EQ(applied, 0);  // the failed run's commands are not applied after a later run
}
