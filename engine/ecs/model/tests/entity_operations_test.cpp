/*
 * Queues entity operations through one ecs::Commands handle and checks what they leave in the
 * world once the queue is applied. Nearly every test follows the same path: spawn directly in the
 * world, call the operation, apply, then read components back. The gap between call and apply is
 * tested too: a refused resize must leave the queue empty, and a target may die in between.
 * Observers registered before the apply record what the world looks like at the moment a marker or
 * trigger arrives, which fixes the order in which an operation queues its steps.
 */
#include "engine/ecs/model/entity_operations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ecs/command_queue.h"
#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::model {
namespace {

using ecs::Entity;

// Queues through one Commands handle, as a system would, then applies.
struct Queued {
    ecs::World world;
    ecs::CommandQueue queue;
    // Built from world and queue, so it must stay declared after both: members are initialised in
    // declaration order.
    ecs::Commands commands{world, queue};
    std::vector<std::string> errors;

    Queued() {
        // The handler captures this, so a Queued has to stay where it was constructed; a copy or
        // move would leave the handler writing to the old object's errors.
        world.set_error_handler([this](std::string_view message) { errors.emplace_back(message); });
    }
    void apply() { world.apply(queue); }
    // Spawns and despawns directly on the world, not through the queue, so the id is already dead
    // when an operation receives it.
    Entity dead_entity() {
        Entity e = world.spawn();
        world.despawn(e);
        return e;
    }
};

TEST(EntityOperations, InsertOperationsLeaveTheirMarkerWithItsPayload) {
    Queued q;
    Entity window = q.world.spawn(Position{});
    reposition_entity(q.commands, window, {-40, -7});
    resize_entity(q.commands, window, {1, 1});
    reshuffle_around(q.commands, window);
    ensure_visible(q.commands, window);
    q.apply();

    // Stops the test here if the marker is missing, since the next line dereferences it.
    ASSERT_NE(q.world.get<RepositionMarker>(window), nullptr);
    EXPECT_EQ(*q.world.get<RepositionMarker>(window), (RepositionMarker{-40, -7}));  // negative origin unchanged
    EXPECT_EQ(*q.world.get<ResizeMarker>(window), (ResizeMarker{1, 1}));
    EXPECT_TRUE(q.world.has<ReshuffleAroundMarker>(window));
    EXPECT_EQ(*q.world.get<EnsureVisibleMarker>(window), EnsureVisibleMarker{false});
    EXPECT_TRUE(q.errors.empty());
}

TEST(EntityOperations, ResizeBelowOnePointQueuesNothing) {
    // One side below 1 is enough to refuse the resize: 0x600 fails on width, 800x-1 on height, 0x0
    // on both. The 1x1 resize in the test above is the smallest size accepted.
    for (layout::Size size : {layout::Size{0, 600}, layout::Size{800, -1}, layout::Size{0, 0}}) {
        Queued q;
        Entity window = q.world.spawn(Position{});
        resize_entity(q.commands, window, size);
        // Checked without applying: the size is refused at the call itself, not when the commands
        // run.
        EXPECT_TRUE(q.queue.empty()) << size.width << "x" << size.height;
    }
}

TEST(EntityOperations, TheLastCallOfARunWins) {
    Queued q;
    Entity window = q.world.spawn(Position{});
    ensure_visible(q.commands, window);
    // Both calls set the same marker type, so the payload goes from false to true instead of a
    // second marker appearing.
    ensure_visible_snap(q.commands, window, true);
    reposition_entity(q.commands, window, {10, 10});
    reposition_entity(q.commands, window, {20, 30});
    q.apply();
    EXPECT_EQ(*q.world.get<EnsureVisibleMarker>(window), EnsureVisibleMarker{true});
    EXPECT_EQ(*q.world.get<RepositionMarker>(window), (RepositionMarker{20, 30}));
}

// Every operation on an entity that is dead (at the call, or by the time the
// commands are applied) leaves nothing behind and reports nothing.
TEST(EntityOperations, DeadEntitiesAreIgnoredSilently) {
    const std::vector<std::pair<const char*, std::function<void(ecs::Commands&, Entity)>>> operations = {
        {"focus_entity", [](ecs::Commands& c, Entity e) { focus_entity(c, e, true); }},
        {"resize_entity", [](ecs::Commands& c, Entity e) { resize_entity(c, e, {800, 600}); }},
        {"ensure_visible", [](ecs::Commands& c, Entity e) { ensure_visible(c, e); }},
        {"ensure_visible_snap", [](ecs::Commands& c, Entity e) { ensure_visible_snap(c, e, true); }},
        {"reshuffle_around", [](ecs::Commands& c, Entity e) { reshuffle_around(c, e); }},
        {"reposition_entity", [](ecs::Commands& c, Entity e) { reposition_entity(c, e, {1, 2}); }},
    };
    for (const auto& [name, operation] : operations) {
        for (bool dies_before_apply : {false, true}) {
            Queued q;
            int focus_requests = 0;
            ecs::add_observer(q.world, "count", [&](ecs::Trigger<FocusRequest>) { ++focus_requests; });
            // The target is either alive at the call and despawned before the apply, or dead from
            // the start. Both ways the world should end with no entities.
            Entity target = dies_before_apply ? q.world.spawn(Position{}) : q.dead_entity();
            operation(q.commands, target);
            if (dies_before_apply) q.world.despawn(target);
            q.apply();
            // A count above zero would mean that an operation spawned something or brought the
            // dead id back.
            EXPECT_EQ(q.world.entity_count(), 0u) << name;
            EXPECT_EQ(focus_requests, 0) << name;
            EXPECT_TRUE(q.errors.empty()) << name << ": " << (q.errors.empty() ? "" : q.errors.front());
        }
    }
}

TEST(EntityOperations, FocusRequestObserversAlreadySeeTheMarker) {
    Queued q;
    Entity window = q.world.spawn(Position{});
    std::vector<std::pair<bool, bool>> seen;  // (marker present, raise)
    ecs::add_observer(q.world, "focus_request_trigger",
                      [&](ecs::Trigger<FocusRequest> request, ecs::Query<Entity, ecs::With<FocusedMarker>> focused) {
                          // Records what it sees, so the size check below also catches an observer
                          // that never ran. Were the request triggered before the marker was
                          // inserted, the pair would be (false, true).
                          seen.emplace_back(focused.contains(request->window), request->raise);
                          EXPECT_EQ(request.target(), window);
                      });
    focus_entity(q.commands, window, true);
    q.apply();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.front(), std::make_pair(true, true));
}

TEST(EntityOperations, FlashMessageSpawnsOneEntityPerCall) {
    Queued q;
    flash_message(q.commands, "Tabs on", 1.0f);
    // Same text and duration on purpose: two entities must result, so equal messages are not
    // merged.
    flash_message(q.commands, "Tabs on", 1.0f);
    q.apply();
    ecs::Query<Entity, FlashMessage, Timeout> flashes(q.world);
    ASSERT_EQ(flashes.count(), 2u);
    for (auto [e, message, timeout] : flashes) {
        EXPECT_EQ(message.text, "Tabs on");
        EXPECT_EQ(timeout.timer.duration(), std::chrono::seconds(1));
        EXPECT_EQ(timeout.timer.mode(), ecs::TimerMode::Once);
        EXPECT_FALSE(timeout.on_expiry) << "without an action the timeout despawns its entity";
    }
}

TEST(EntityOperations, FlashMessageDurationIsConvertedExactly) {
    Queued q;
    flash_message(q.commands, "rule copied", 1.5f);
    // A negative duration is clamped to zero instead of being passed on to the timer.
    flash_message(q.commands, "broken", -3.0f);
    q.apply();
    std::vector<ecs::Duration> durations;
    for (const Timeout& t : ecs::Query<Timeout>(q.world)) durations.push_back(t.timer.duration());
    // 1.5 has an exact float representation, so comparing with 1500 ms needs no tolerance. The
    // comparison also relies on the query visiting the messages in the order they were spawned.
    EXPECT_EQ(durations, (std::vector<ecs::Duration>{std::chrono::milliseconds(1500), ecs::Duration::zero()}));
}

TEST(EntityOperations, SpawnLayoutStripMarksActiveOrSelected) {
    for (bool active : {true, false}) {
        Queued q;
        Entity display = q.world.spawn(Display{1});
        auto strip = spawn_layout_strip(q.commands, layout::LayoutStrip::for_space(7, 2), {0, 25}, display, active);
        const Entity id = strip.id();
        EXPECT_TRUE(q.world.is_alive(id)) << "the id is usable before the commands are applied";
        q.apply();
        ASSERT_NE(q.world.get<layout::LayoutStrip>(id), nullptr);
        EXPECT_EQ(q.world.get<layout::LayoutStrip>(id)->id, 7u);
        EXPECT_EQ(q.world.get<layout::LayoutStrip>(id)->virtual_index, 2u);
        EXPECT_EQ(*q.world.get<Position>(id), (Position{0, 25}));
        EXPECT_EQ(q.world.get<ecs::ChildOf>(id)->parent, display);
        // Exactly one of the two markers is expected: active gives ActiveWorkspaceMarker alone,
        // inactive gives SelectedVirtualMarker alone.
        EXPECT_EQ(q.world.has<ActiveWorkspaceMarker>(id), active);
        EXPECT_EQ(q.world.has<SelectedVirtualMarker>(id), !active);
    }
}

TEST(EntityOperations, SpawnLayoutStripMarkerLandsOnTheFinishedStrip) {
    Queued q;
    Entity display = q.world.spawn(Display{1});
    // Starts false, so the test also fails if the observer never runs.
    bool strip_was_complete = false;
    ecs::add_observer(q.world, "cleanup_active_workspace_marker",
                      [&](ecs::OnAdd<ActiveWorkspaceMarker> added, ecs::Query<Entity, ecs::With<layout::LayoutStrip>,
                                                                                ecs::With<Position>> strips) {
                          // The query matches only entities with both a LayoutStrip and a
                          // Position, so this is true only if both were in place before the marker
                          // was added.
                          strip_was_complete = strips.contains(added.entity());
                      });
    spawn_layout_strip(q.commands, layout::LayoutStrip::for_space(3), {0, 0}, display, true);
    q.apply();
    EXPECT_TRUE(strip_was_complete);
}

}  // namespace
}  // namespace korvix_engine::model
