#pragma once
// Observers: functions the world calls at once when something happens.
//
//   OnAdd<T>      T was added to an entity that did not have it (a replacing insert
//                 does not count); runs after the insertion.
//   OnRemove<T>   T is being removed, by remove or by despawn; runs while every
//                 component of the entity is still readable.
//   Trigger<E>    an event of type E was triggered, globally or at a target entity.
//
// The first parameter names what is observed; the rest are resolved like a system's.
// Commands queued by an observer are applied as soon as the change that set it off
// is complete, before anything else, so a chain of observers finishes before the
// next system runs. Several observers of one thing run in registration order.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "ecs/command_queue.h"
#include "ecs/entity.h"
#include "ecs/observer_base.h"
#include "ecs/system_param.h"
#include "ecs/type_id.h"
#include "ecs/world.h"

namespace ecs {

namespace detail {
class ComponentChange {
public:
    explicit ComponentChange(Entity e) : entity_(e) {}
    Entity entity() const { return entity_; }

private:
    Entity entity_;
};
}  // namespace detail

template <class T>
struct OnAdd : detail::ComponentChange {
    using ComponentChange::ComponentChange;
};

template <class T>
struct OnRemove : detail::ComponentChange {
    using ComponentChange::ComponentChange;
};

template <class E>
class Trigger {
public:
    Trigger(const E& event, Entity target) : event_(&event), target_(target) {}
    const E& event() const { return *event_; }
    const E* operator->() const { return event_; }
    // The placeholder entity for an event triggered without a target.
    Entity target() const { return target_; }
    bool has_target() const { return !target_.is_placeholder(); }

private:
    const E* event_;
    Entity target_;
};

namespace detail {

template <class T>
struct Observes;
template <class T>
struct Observes<OnAdd<T>> {
    static constexpr ObserverKind kind = ObserverKind::Add;
    using Type = T;
    static OnAdd<T> make(Entity e, const void*) { return OnAdd<T>(e); }
};
template <class T>
struct Observes<OnRemove<T>> {
    static constexpr ObserverKind kind = ObserverKind::Remove;
    using Type = T;
    static OnRemove<T> make(Entity e, const void*) { return OnRemove<T>(e); }
};
template <class E>
struct Observes<Trigger<E>> {
    static constexpr ObserverKind kind = ObserverKind::Event;
    using Type = E;
    static Trigger<E> make(Entity e, const void* event) { return Trigger<E>(*static_cast<const E*>(event), e); }
};

template <class F, class Head, class... Ps>
class FunctionObserver final : public ObserverBase {
    using What = Observes<std::remove_cvref_t<Head>>;
    static_assert(!ParamSet<Ps...>::exclusive, "an observer changes the world through Commands");

public:
    FunctionObserver(std::string name, F fn)
        : ObserverBase(std::move(name), What::kind, type_index<typename What::Type>()), function_(std::move(fn)) {}

    void initialize(World& world) override { function_.initialize(world); }

    void invoke(World& world, Entity target, const void* event) override {
        if (!function_.available(world)) return;
        CommandQueue commands;
        function_.run(world, &commands, What::make(target, event));
        world.defer(std::move(commands));
    }

private:
    BoundFunction<F, Ps...> function_;
};

template <class F, class Head, class... Ps>
std::unique_ptr<ObserverBase> make_observer(std::string name, F fn, TypeList<Head, Ps...>) {
    return std::make_unique<FunctionObserver<F, Head, Ps...>>(std::move(name), std::move(fn));
}

}  // namespace detail

template <class F>
std::unique_ptr<ObserverBase> make_observer(std::string name, F fn) {
    static_assert(std::is_void_v<typename FunctionTraits<F>::Return>, "an observer returns nothing");
    return detail::make_observer(std::move(name), std::move(fn), typename FunctionTraits<F>::Args{});
}

// Registers an observer directly on a world (App::add_observer does the same).
template <class F>
ObserverBase& add_observer(World& world, std::string name, F fn) {
    return world.add_observer(make_observer(std::move(name), std::move(fn)));
}

}  // namespace ecs
