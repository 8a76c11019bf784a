/*
 * Pins down which entities a query selects, in what order it visits them and how it hands out
 * their components. Queries are built straight on a World or received as system parameters in an
 * App. Mix supplies a fixed population for the selection and lookup tests, while the others spawn
 * their own. The later tests hold a pointer across an iteration, or remove components during one,
 * because both break easily when storage is reordered at the wrong moment.
 */
#include <gtest/gtest.h>

#include <set>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

namespace {

// Collects the entities in the order the query visits them. A query made only of filters yields a
// bare Entity, others a tuple, in which Entity must be the first term.
template <class Q>
std::vector<Entity> entities_of(const Q& query) {
    std::vector<Entity> out;
    for (auto item : query) {
        // Has to be decided at compile time, since std::get does not compile for a bare Entity.
        if constexpr (std::is_same_v<decltype(item), Entity>) {
            out.push_back(item);
        } else {
            out.push_back(std::get<0>(item));
        }
    }
    return out;
}

// a: Position            b: Position, Bounds     c: Bounds
// d: Position, Focused   e: Position, Bounds, Unmanaged
struct Mix {
    // Must stay the first member: members are initialised in declaration order and the entities
    // below are spawned through it. The letters also follow spawn order, which the expected lists
    // rely on.
    World world;
    Entity a = world.spawn(Position{1, 0});
    Entity b = world.spawn(Position{2, 0}, Bounds{20, 0});
    Entity c = world.spawn(Bounds{30, 0});
    Entity d = world.spawn(Position{4, 0}, Focused{});
    Entity e = world.spawn(Position{5, 0}, Bounds{50, 0}, Unmanaged{});
};

}  // namespace

TEST(Query, RequiredOptionalAndFilterTerms) {
    Mix m;
    using V = std::vector<Entity>;
    EXPECT_EQ(entities_of(Query<Entity, Position>(m.world)), (V{m.a, m.b, m.d, m.e}));
    EXPECT_EQ(entities_of(Query<Entity, Position, Bounds>(m.world)), (V{m.b, m.e}));
    // With only filters, so it selects the same entities as asking for Bounds but adds nothing to
    // the tuple.
    EXPECT_EQ(entities_of(Query<Entity, Position, With<Bounds>>(m.world)), (V{m.b, m.e}));
    EXPECT_EQ(entities_of(Query<Entity, Position, Without<Bounds>>(m.world)), (V{m.a, m.d}));
    EXPECT_EQ(entities_of(Query<Entity, Bounds, Without<Unmanaged>>(m.world)), (V{m.b, m.c}));
    EXPECT_EQ(entities_of(Query<With<Focused>>(m.world)), (V{m.d}));
    // An optional term excludes nobody, so all five entities match.
    EXPECT_EQ(entities_of(Query<Entity, Maybe<Focused>>(m.world)), (V{m.a, m.b, m.c, m.d, m.e}));

    std::vector<int> widths;
    // Absent Bounds arrive as a null pointer, and the negated x marks those rows: a gives -1, b
    // 20, d -4 and e 50. c is left out because Position is required.
    for (auto [e, position, bounds] : Query<Entity, Position, Maybe<Bounds>>(m.world))
        widths.push_back(bounds ? bounds->width : -position.x);
    EXPECT_EQ(widths, (std::vector<int>{-1, 20, -4, 50}));
}

TEST(Query, IteratesInAscendingEntityIndexAfterRemovalsAndReuse) {
    World world;
    std::vector<Entity> spawned;
    for (int i = 0; i < 6; ++i) spawned.push_back(world.spawn(Position{i, 0}));
    world.despawn(spawned[1]);
    world.remove<Position>(spawned[0]);  // swap-removal would move the last one forward
    world.despawn(spawned[3]);
    const Entity reused = world.spawn(Position{100, 0});  // takes slot 3 or 1
    world.insert(spawned[0], Position{0, 0});               // comes back at the end of storage

    std::vector<std::uint32_t> indexes;
    for (auto [e, position] : Query<Entity, Position>(world)) indexes.push_back(e.index);
    // Only the order is asserted, because the test does not fix which freed slot the new entity
    // takes.
    EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
    // Six spawned, two despawned and one added make five; the first entity lost its Position and
    // got it back.
    EXPECT_EQ(indexes.size(), 5u);
    using All = Query<Entity, Position>;
    // First by entity index, although its value was stored last.
    EXPECT_EQ(*All(world).first(), std::make_tuple(spawned[0], Position{0, 0}));
    EXPECT_TRUE(Query<Position>(world).contains(reused));
}

TEST(Query, LookupsByEntityAndSingleEntityAccess) {
    Mix m;
    // Built once and used again after the despawn below, so it must look at the current state of
    // the world.
    Query<Position, Without<Bounds>> positions(m.world);
    ASSERT_NE(positions.get(m.d), nullptr);
    EXPECT_EQ(positions.get(m.d)->x, 4);
    EXPECT_EQ(positions.get(m.b), nullptr);  // filtered out
    EXPECT_EQ(positions.get(m.c), nullptr);  // no Position
    m.world.despawn(m.a);
    EXPECT_EQ(positions.get(m.a), nullptr);  // dead
    // Position without Bounds matched a and d; with a dead, only d is left.
    EXPECT_EQ(positions.count(), 1u);

    // single() reports failure through its result, and the message tells too many matches from
    // none.
    auto focused = Query<Entity, With<Focused>>(m.world).single();
    ASSERT_TRUE(focused.ok());
    EXPECT_EQ(*focused, m.d);

    auto several = Query<Entity, With<Bounds>>(m.world).single();  // three
    ASSERT_FALSE(several.ok());
    EXPECT_NE(several.error().message.find("more than one"), std::string::npos);
    auto none = Query<Entity, With<Label>>(m.world).single();
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().message.find("no entity"), std::string::npos);
    EXPECT_TRUE(Query<With<Label>>(m.world).is_empty());
    // A query with one component term hands out pointers, so no match is null and not an empty
    // tuple.
    EXPECT_EQ(Query<Label>(m.world).first(), nullptr);
}

TEST(Query, MutWritesThroughAndOptionalMutIsEmptyWhenAbsent) {
    Mix m;
    for (auto [position, bounds] : Query<Mut<Position>, Maybe<Mut<Bounds>>>(m.world)) {
        position->x *= 10;
        if (bounds) bounds->height = 1;
    }
    // Read back through the world to show that the loop changed the stored value and not a copy.
    EXPECT_EQ(m.world.get<Position>(m.d)->x, 40);
    EXPECT_EQ(m.world.get<Bounds>(m.b)->height, 1);
    EXPECT_EQ(m.world.get<Bounds>(m.c)->height, 0);  // not matched: no Position
}

TEST(Query, ValuesStayPutDuringARunWhenEarlierRemovalsLeftStorageOutOfOrder) {
    // Removing from the front moves the last value forward; putting storage back in
    // entity order must happen before a run, never under a reference the run holds.
    App app;
    std::vector<Entity> spawned;
    for (int i = 0; i < 4; ++i) spawned.push_back(app.world().spawn(Position{i, 0}, Bounds{i, 0}));
    // Each storage is put out of order separately: Position for the first system, Bounds for the
    // exclusive one.
    app.world().remove<Position>(spawned[0]);
    app.world().remove<Bounds>(spawned[0]);
    const Entity last = spawned[3];

    // The defaults match neither expectation, so a system that did not run cannot pass.
    struct Held {
        bool same_address = false;
        int value = -1;
    };
    Held by_system, by_exclusive;
    app.add_systems(Phase::Update,
                    chain(system("lookup_then_iterate",
                                 [&](Query<Position> positions, Query<Entity, Position> all) {
                                     // Taken before the iteration on purpose. With the values
                                     // stored as 3, 1, 2, sorting them when the loop starts would
                                     // leave this pointer on the value 1.
                                     const Position* held = positions.get(last);
                                     for (auto [entity, position] : all)
                                         if (entity == last) by_system.same_address = &position == held;
                                     // Read after the loop, when any late reordering would already
                                     // have happened.
                                     by_system.value = held->x;
                                 }),
                          system("exclusive_lookup_then_iterate", [&](World& world) {
                              const Bounds* held = world.get<Bounds>(last);
                              for (auto [entity, bounds] : Query<Entity, Bounds>(world))
                                  if (entity == last) by_exclusive.same_address = &bounds == held;
                              by_exclusive.value = held->width;
                          })));
    app.update();
    EXPECT_TRUE(by_system.same_address);
    EXPECT_EQ(by_system.value, 3);
    EXPECT_TRUE(by_exclusive.same_address);
    EXPECT_EQ(by_exclusive.value, 3);
}

TEST(Query, OrderLostAfterOneExclusiveRunIsRestoredBeforeTheNext) {
    // The first run finds everything in order; the removal between the two runs
    // (by the first, through its world) must still be put right before the second.
    App app;
    std::vector<Entity> spawned;
    for (int i = 0; i < 4; ++i) spawned.push_back(app.world().spawn(Bounds{i, 0}));
    const Entity last = spawned[3];
    bool same_address = false;
    int value = -1;
    app.add_systems(Phase::Update,
                    chain(system("remove_the_first", [&](World& world) { world.remove<Bounds>(spawned[0]); }),
                          system("lookup_then_iterate", [&](World& world) {
                              const Bounds* held = world.get<Bounds>(last);
                              for (auto [entity, bounds] : Query<Entity, Bounds>(world))
                                  if (entity == last) same_address = &bounds == held;
                              value = held->width;
                          })));
    app.update();
    EXPECT_TRUE(same_address);
    EXPECT_EQ(value, 3);
}

TEST(Query, AnExclusiveSystemMayRemoveWhatItIsVisiting) {
    // Expiring timers in place: each visited entity loses the iterated component or dies.
    World world;
    std::vector<Entity> spawned;
    for (int i = 0; i < 6; ++i) spawned.push_back(world.spawn(Position{i, 0}, Label{"t"}));
    std::vector<Entity> visited;
    for (auto [e, position] : Query<Entity, Position, With<Label>>(world)) {
        // The entity is recorded first; once it is despawned or loses Position, the reference from
        // this pass must not be used again.
        visited.push_back(e);
        // Entities with x of 0, 2 and 4 die, while 1, 3 and 5 only lose Position, so both ways of
        // losing the current item are covered.
        if (position.x % 2 == 0) {
            world.despawn(e);
        } else {
            world.remove<Position>(e);
        }
    }
    // The order of visits is not at issue here. Comparing the sorted list with the spawned one
    // catches an entity that was skipped or visited twice.
    std::sort(visited.begin(), visited.end());
    EXPECT_EQ(visited, spawned);
    EXPECT_TRUE(Query<Position>(world).is_empty());
}
