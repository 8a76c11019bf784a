#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

// What one run of a reader saw of T. The Added/Changed queries answer from the
// column's newest ticks when they can; the reader checks them against every
// value's own ticks, so a write that reached a value but not its column fails here.
template <class T>
struct Report {
    std::vector<Entity> added, changed, removed;
};

template <class T>
auto report_into(Report<T>& out) {
    return [&out](Query<Entity, Added<T>> added, Query<Entity, Changed<T>> changed, Query<Entity, Ref<T>> all,
                  RemovedComponents<T> removed) {
        out = {};
        std::vector<Entity> every_added, every_changed;
        for (auto [e, value] : all) {
            if (value.is_added()) every_added.push_back(e);
            if (value.is_changed()) every_changed.push_back(e);
        }
        for (Entity e : added) out.added.push_back(e);
        for (Entity e : changed) out.changed.push_back(e);
        for (Entity e : removed.read()) out.removed.push_back(e);
        EXPECT_EQ(out.added, every_added);
        EXPECT_EQ(out.changed, every_changed);
    };
}

std::vector<Entity> only(Entity e, bool present) { return present ? std::vector<Entity>{e} : std::vector<Entity>{}; }

struct WriteCase {
    std::string name;
    std::function<void(Mut<Position>&, Commands&, Entity)> in_system;  // on the target, in a writer system
    std::function<void(World&, Entity)> between_frames;
    bool added = false, changed = false, removed = false;
};

}  // namespace

TEST(ColumnTicks, EveryKindOfWriteIsSeenExactlyAsItsValueTicksSay) {
    using M = Mut<Position>;
    const std::vector<WriteCase> cases = {
        {"write through Mut", [](M& p, Commands&, Entity) { p->x += 1; }, nullptr, false, true, false},
        {"read through get", [](M& p, Commands&, Entity) { (void)p.get().x; }, nullptr, false, false, false},
        {"set_if_neq, same value", [](M& p, Commands&, Entity) { p.set_if_neq(Position{p.get()}); }, nullptr, false,
         false, false},
        {"set_if_neq, new value", [](M& p, Commands&, Entity) { p.set_if_neq(Position{p.get().x + 1, 0}); },
         nullptr, false, true, false},
        {"bypass_change_detection", [](M& p, Commands&, Entity) { p.bypass_change_detection().x += 1; }, nullptr,
         false, false, false},
        {"replacing insert by command",
         [](M&, Commands& commands, Entity e) { commands.entity(e).insert(Position{9, 9}); }, nullptr, false, true,
         false},
        {"get_mut write", nullptr, [](World& world, Entity e) { world.get_mut<Position>(e)->y = 5; }, false, true,
         false},
        {"replacing insert", nullptr, [](World& world, Entity e) { world.insert(e, Position{3, 3}); }, false, true,
         false},
        {"remove", nullptr, [](World& world, Entity e) { world.remove<Position>(e); }, false, false, true},
        {"remove, then insert again", nullptr,
         [](World& world, Entity e) {
             world.remove<Position>(e);
             world.insert(e, Position{});
         },
         true, true, true},
        {"despawn", nullptr, [](World& world, Entity e) { world.despawn(e); }, false, false, true},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        App app;
        const Entity before = app.world().spawn(Position{1, 0});
        const Entity target = app.world().spawn(Position{2, 0});
        const Entity after = app.world().spawn(Position{3, 0});
        bool write = false;
        Report<Position> seen;
        app.add_systems(Phase::PreUpdate,
                        system("writer", [&](Query<Entity, Mut<Position>> positions, Commands commands) {
                            if (!write || !c.in_system) return;
                            for (auto [e, position] : positions)
                                if (e == target) c.in_system(position, commands, e);
                        }));
        app.add_systems(Phase::Update, system("reader", report_into(seen)));
        app.update();
        EXPECT_EQ(seen.changed, (std::vector<Entity>{before, target, after}));
        app.update();
        EXPECT_TRUE(seen.changed.empty());

        write = true;
        if (c.between_frames) c.between_frames(app.world(), target);
        app.update();
        write = false;
        EXPECT_EQ(seen.added, only(target, c.added));
        EXPECT_EQ(seen.changed, only(target, c.changed));
        EXPECT_EQ(seen.removed, only(target, c.removed));

        app.update();  // idle again
        EXPECT_TRUE(seen.added.empty());
        EXPECT_TRUE(seen.changed.empty());
        EXPECT_TRUE(seen.removed.empty());
    }
}

TEST(ColumnTicks, ReparentingMarksTheLinkAndBothParentsLists) {
    App app;
    World& world = app.world();
    const Entity old_parent = world.spawn();
    const Entity new_parent = world.spawn();
    const Entity stays = world.spawn(ChildOf{old_parent});
    const Entity moves = world.spawn(ChildOf{old_parent});
    Report<ChildOf> links;
    Report<Children> lists;
    app.add_systems(Phase::Update, system("links", report_into(links)), system("lists", report_into(lists)));
    app.update();
    app.update();
    ASSERT_TRUE(links.changed.empty());
    ASSERT_TRUE(lists.changed.empty());

    world.insert(moves, ChildOf{new_parent});
    app.update();
    EXPECT_EQ(links.changed, (std::vector<Entity>{moves}));
    EXPECT_TRUE(links.added.empty());
    EXPECT_EQ(lists.changed, (std::vector<Entity>{old_parent, new_parent}));
    EXPECT_EQ(lists.added, (std::vector<Entity>{new_parent}));

    world.despawn(stays);  // the old parent's list empties and goes
    app.update();
    EXPECT_EQ(links.removed, (std::vector<Entity>{stays}));
    EXPECT_EQ(lists.removed, (std::vector<Entity>{old_parent}));
    EXPECT_TRUE(lists.changed.empty());
}

TEST(ColumnTicks, NewestTicksOnlyMoveForwardAndKeepAddChangeAndRemoveApart) {
    Column<Position> column;
    const Entity a{0, 0}, b{1, 0};
    auto ticks = [&column] {
        const ColumnTicks& t = column.column_ticks();
        return std::vector<Tick>{t.added, t.changed, t.removed};
    };
    EXPECT_EQ(ticks(), (std::vector<Tick>{0, 0, 0}));

    column.insert(a, Position{}, 5);
    column.insert(b, Position{}, 7);
    EXPECT_EQ(ticks(), (std::vector<Tick>{7, 7, 0}));

    column.insert(a, Position{1, 1}, 9);  // a replacement is a change, not an add
    EXPECT_EQ(ticks(), (std::vector<Tick>{7, 9, 0}));

    // A run nested in a newer one can stamp an older tick afterwards: the value
    // takes it, the column keeps its newest.
    column.mark_changed(column.find(b), 8);
    EXPECT_EQ(column.ticks_at(column.find(b)).changed, 8u);
    EXPECT_EQ(ticks(), (std::vector<Tick>{7, 9, 0}));

    Mut<Position> value = column.mut_at(column.find(b), 0, 11);
    value.set_if_neq(Position{value.get()});
    value.bypass_change_detection().y = 4;
    EXPECT_EQ(ticks(), (std::vector<Tick>{7, 9, 0}));
    value->x = 2;
    EXPECT_EQ(ticks(), (std::vector<Tick>{7, 11, 0}));

    column.erase(a, 13);
    column.erase(a, 14);  // no longer there: nothing to record
    EXPECT_EQ(ticks(), (std::vector<Tick>{7, 11, 13}));
    EXPECT_TRUE(column.column_ticks().any_changed(10));
    EXPECT_FALSE(column.column_ticks().any_changed(11));
}
