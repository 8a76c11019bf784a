/*
 * Exercises World through its public calls: entity lifetime, component ownership and storage,
 * resources, and parent links. Each test builds its own World, so no state passes between them.
 * The hierarchy tests start from the Tree fixture, change links through insert, remove or despawn
 * of the child side, and then read the Children lists that the world derives from those links.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ecs/tests/fixtures.h"

using namespace ecs;
using namespace ecs_test;

TEST(World, DespawnedIdStaysDeadWhenItsSlotIsReused) {
    World world;
    const Entity old = world.spawn(Position{1, 1});
    ASSERT_TRUE(world.despawn(old));
    // The freed slot is taken first, so this entity has the old index with a generation one
    // higher.
    const Entity reused = world.spawn(Position{2, 2});

    EXPECT_EQ(reused.index, old.index);
    EXPECT_NE(reused.generation, old.generation);
    EXPECT_FALSE(world.is_alive(old));
    EXPECT_TRUE(world.is_alive(reused));
    EXPECT_EQ(world.get<Position>(old), nullptr);
    // The index is in range and its slot is alive again, so the generation alone tells the stale
    // id apart. Without that check Bounds would land on the new entity, which the next line rules
    // out.
    EXPECT_FALSE(world.insert(old, Bounds{}));
    EXPECT_FALSE(world.has<Bounds>(reused));
    EXPECT_FALSE(world.despawn(old));
    EXPECT_FALSE(world.is_alive(Entity::placeholder()));
    // The refused second despawn must not lower the count.
    EXPECT_EQ(world.entity_count(), 1u);
}

struct WindowApi {
    virtual ~WindowApi() = default;
    virtual int id() const = 0;
};
struct FakeWindow : WindowApi {
    explicit FakeWindow(int id, int* destroyed) : id_(id), destroyed_(destroyed) {}
    // Counts real destructions through a raw pointer, so the counter has to outlive the window. A
    // moved-from handle holds null and adds nothing.
    ~FakeWindow() override { ++*destroyed_; }
    int id() const override { return id_; }
    int id_;
    int* destroyed_;
};
// The unique_ptr makes this type move-only, so a copy anywhere on the insert or remove path would
// fail to compile.
struct WindowHandle {
    std::unique_ptr<WindowApi> api;
};
struct ExpiryAction {
    std::function<int()> run;
};

TEST(World, HoldsMoveOnlyComponentsAndReplacesOnInsert) {
    World world;
    int destroyed = 0;
    const Entity e = world.spawn(WindowHandle{std::make_unique<FakeWindow>(7, &destroyed)},
                                 ExpiryAction{[] { return 42; }});
    EXPECT_EQ(world.get<WindowHandle>(e)->api->id(), 7);
    EXPECT_EQ(world.get<ExpiryAction>(e)->run(), 42);

    // Returns with the new window in the same component: assigning over the old unique_ptr
    // destroys window 7 at once.
    world.insert(e, WindowHandle{std::make_unique<FakeWindow>(8, &destroyed)});
    EXPECT_EQ(destroyed, 1);  // the replaced window went away
    EXPECT_EQ(world.get<WindowHandle>(e)->api->id(), 8);

    std::optional<WindowHandle> taken = world.remove<WindowHandle>(e);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->api->id(), 8);
    EXPECT_EQ(destroyed, 1);  // moved out, not destroyed
    EXPECT_FALSE(world.has<WindowHandle>(e));
    // A second remove finds no value and gives an empty optional, which tests as false.
    EXPECT_FALSE(world.remove<WindowHandle>(e));
}

TEST(World, RemovingFromTheMiddleKeepsEveryOtherValueWithItsEntity) {
    World world;
    std::vector<Entity> entities;
    // The second number is ten times the first, so a value that ends up with the wrong entity
    // shows in the comparison.
    for (int i = 0; i < 6; ++i) entities.push_back(world.spawn(Position{i, i * 10}));
    // Entities 1 and 0 lose only their component and stay alive; entity 3 alone gives up its slot,
    // and the late spawn takes it.
    world.remove<Position>(entities[1]);
    world.despawn(entities[3]);
    world.remove<Position>(entities[0]);
    const Entity late = world.spawn(Position{99, 990});  // reuses a freed slot

    for (int i : {2, 4, 5}) EXPECT_EQ(*world.get<Position>(entities[i]), (Position{i, i * 10})) << i;
    EXPECT_EQ(*world.get<Position>(late), (Position{99, 990}));
    EXPECT_EQ(world.get<Position>(entities[1]), nullptr);
}

TEST(World, ResourcesInsertInitRemove) {
    World world;
    EXPECT_EQ(world.resource<Label>(), nullptr);
    world.insert_resource(Label{"first"});
    // The resource is present, so the argument is not used and the text stays "first".
    world.init_resource<Label>("ignored");
    EXPECT_EQ(world.resource<Label>()->text, "first");
    world.insert_resource(Label{"second"});
    EXPECT_EQ(world.resource<Label>()->text, "second");

    std::optional<Label> removed = world.remove_resource<Label>();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->text, "second");
    EXPECT_FALSE(world.has_resource<Label>());
    EXPECT_FALSE(world.remove_resource<Label>());
    // After the removal the slot is empty, so this time the argument builds a new value.
    EXPECT_EQ(world.init_resource<Label>("made").text, "made");
}

// process -> application -> two windows; a display beside it.
struct Tree {
    // Members are initialised in declaration order: the world has to come before the entities, and
    // each parent before its children.
    World world;
    Entity process = world.spawn(Label{"process"});
    Entity app = world.spawn(Label{"app"}, ChildOf{process});
    Entity window_a = world.spawn(Label{"a"}, ChildOf{app});
    Entity window_b = world.spawn(Label{"b"}, ChildOf{app});
    Entity display = world.spawn(Label{"display"});
};

// Writing either side of the link in place would leave the other side stale.
template <class T>
concept WritableInPlace = requires(World& world, Entity e) { world.get_mut<T>(e); };
// Checked at compile time: get_mut is constrained, so for the two link types the expression is
// invalid and the concept is false.
static_assert(WritableInPlace<Label>);
static_assert(!WritableInPlace<ChildOf>);
static_assert(!WritableInPlace<Children>);

TEST(Hierarchy, DespawningAParentTakesItsWholeSubtree) {
    Tree t;
    t.world.despawn(t.process);
    for (Entity e : {t.process, t.app, t.window_a, t.window_b}) EXPECT_FALSE(t.world.is_alive(e));
    EXPECT_TRUE(t.world.is_alive(t.display));
    EXPECT_EQ(t.world.entity_count(), 1u);
}

TEST(Hierarchy, ChildrenFollowLinksUnlinksAndDespawns) {
    Tree t;
    ASSERT_NE(t.world.get<Children>(t.app), nullptr);
    EXPECT_EQ(t.world.get<Children>(t.app)->list(), (std::vector<Entity>{t.window_a, t.window_b}));

    t.world.insert(t.window_a, ChildOf{t.display});  // re-parent
    EXPECT_EQ(t.world.get<Children>(t.app)->list(), (std::vector<Entity>{t.window_b}));
    EXPECT_EQ(t.world.get<Children>(t.display)->list(), (std::vector<Entity>{t.window_a}));

    // With window_a moved away, window_b is the last child, so the whole component goes with it.
    t.world.despawn(t.window_b);
    EXPECT_EQ(t.world.get<Children>(t.app), nullptr);  // no empty lists left behind

    t.world.remove<ChildOf>(t.window_a);
    EXPECT_EQ(t.world.get<Children>(t.display), nullptr);
    t.world.despawn(t.display);
    EXPECT_TRUE(t.world.is_alive(t.window_a));  // unlinked, so it survives
}

TEST(Hierarchy, RefusesLinksThatWouldOrphanOrLoop) {
    Tree t;
    ErrorLog errors;
    errors.attach(t.world);
    // An id that was once valid, to serve as a dead parent.
    const Entity dead = t.world.spawn();
    t.world.despawn(dead);

    // The three refusals differ: a dead parent, the entity itself, and a loop, since window_a
    // leads up through app to the process. Each reports one error and leaves no ChildOf behind.
    t.world.insert(t.display, ChildOf{dead});
    t.world.insert(t.display, ChildOf{t.display});
    t.world.insert(t.process, ChildOf{t.window_a});  // the process would be its own ancestor

    EXPECT_EQ(errors.lines.size(), 3u);
    EXPECT_FALSE(t.world.has<ChildOf>(t.display));
    EXPECT_FALSE(t.world.has<ChildOf>(t.process));
    t.world.despawn(t.process);  // still terminates and takes the subtree
    EXPECT_FALSE(t.world.is_alive(t.window_a));
}
