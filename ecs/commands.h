#pragma once
// Deferred world changes from inside a system or observer. Nothing happens until the
// queue is applied: after the system that queued it, or, for an observer, when the
// change that set it off is complete. Commands apply in queue order.
//
// The plain forms report a dead entity through the world's error handler; the try_
// forms ignore it silently (an entity may well die between queueing and applying).

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ecs/command_queue.h"
#include "ecs/entity.h"
#include "ecs/type_id.h"
#include "ecs/world.h"

namespace ecs {

class EntityCommands;

class Commands {
public:
    Commands(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

    // The id is reserved at once and can be used in this run; the components arrive
    // when the queue is applied.
    template <class... Cs>
    EntityCommands spawn(Cs&&... components);
    EntityCommands spawn_empty();
    EntityCommands entity(Entity e);

    template <class T>
    void insert_resource(T value) {
        queue_->push([value = std::move(value)](World& world) mutable {
            world.insert_resource(std::move(value));
        });
    }
    template <class T>
    void remove_resource() {
        queue_->push([](World& world) { world.remove_resource<T>(); });
    }

    template <class E>
    void trigger(E event) {
        queue_->push([event = std::move(event)](World& world) mutable { world.trigger(std::move(event)); });
    }
    // Does nothing if the target is dead when the command is applied.
    template <class E>
    void trigger_targets(E event, Entity target) {
        queue_->push([event = std::move(event), target](World& world) mutable {
            world.trigger_targets(std::move(event), target);
        });
    }

    // Any change to the world, as a function of World&.
    template <class F>
    void queue(F command) {
        static_assert(std::is_invocable_v<F&, World&>, "a queued command is a function of World&");
        queue_->push(std::move(command));
    }

private:
    friend class EntityCommands;
    World* world_;
    CommandQueue* queue_;
};

class EntityCommands {
public:
    EntityCommands(Commands commands, Entity e) : commands_(commands), entity_(e) {}

    Entity id() const { return entity_; }

    template <class... Cs>
    EntityCommands& insert(Cs&&... components) {
        push_insert(true, std::forward<Cs>(components)...);
        return *this;
    }
    template <class... Cs>
    EntityCommands& try_insert(Cs&&... components) {
        push_insert(false, std::forward<Cs>(components)...);
        return *this;
    }

    template <class... Ts>
    EntityCommands& remove() {
        push_remove<Ts...>(true);
        return *this;
    }
    template <class... Ts>
    EntityCommands& try_remove() {
        push_remove<Ts...>(false);
        return *this;
    }

    void despawn() { push_despawn(true); }
    void try_despawn() { push_despawn(false); }

private:
    template <class... Cs>
    void push_insert(bool report, Cs&&... components) {
        commands_.queue_->push(
            [e = entity_, report, bundle = std::make_tuple(std::decay_t<Cs>(std::forward<Cs>(components))...)](
                World& world) mutable {
                const bool done = std::apply(
                    [&](auto&... parts) { return world.insert(e, std::move(parts)...); }, bundle);
                if (!done && report) world.report_error("insert on dead entity " + e.to_string());
            });
    }

    template <class... Ts>
    void push_remove(bool report) {
        commands_.queue_->push([e = entity_, report](World& world) {
            if (!world.is_alive(e)) {
                if (report) world.report_error("remove on dead entity " + e.to_string());
                return;
            }
            (world.remove<Ts>(e), ...);
        });
    }

    void push_despawn(bool report) {
        commands_.queue_->push([e = entity_, report](World& world) {
            if (!world.despawn(e) && report) world.report_error("despawn of dead entity " + e.to_string());
        });
    }

    Commands commands_;
    Entity entity_;
};

template <class... Cs>
EntityCommands Commands::spawn(Cs&&... components) {
    EntityCommands entity(*this, world_->reserve_entity());
    if constexpr (sizeof...(Cs) > 0) entity.insert(std::forward<Cs>(components)...);
    return entity;
}

inline EntityCommands Commands::spawn_empty() { return EntityCommands(*this, world_->reserve_entity()); }

inline EntityCommands Commands::entity(Entity e) { return EntityCommands(*this, e); }

}  // namespace ecs
