#pragma once
// Systems: named functions whose parameters the world supplies (system_param.h).
// A system remembers the tick of its last run, so Added/Changed filters and
// is_changed() mean "since this system last ran". A system skipped by its run
// conditions or for a missing parameter keeps that tick and its cursors.

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "ecs/command_queue.h"
#include "ecs/system_param.h"
#include "ecs/tick.h"
#include "ecs/world.h"

namespace ecs {

class SystemBase {
public:
    explicit SystemBase(std::string name) : name_(std::move(name)) {}
    virtual ~SystemBase() = default;

    const std::string& name() const { return name_; }

    virtual void initialize(World& world) = 0;
    // False when a required parameter (a resource, a message queue) is missing.
    virtual bool can_run(World& world) = 0;
    // Runs once; deferred changes go to `commands`, which the caller applies.
    virtual void run(World& world, CommandQueue& commands) = 0;

private:
    std::string name_;
};

namespace detail {

template <class F, class... Ps>
class FunctionSystem final : public SystemBase {
public:
    FunctionSystem(std::string name, F fn) : SystemBase(std::move(name)), function_(std::move(fn)) {}

    void initialize(World& world) override { function_.initialize(world); }
    bool can_run(World& world) override { return function_.available(world); }
    void run(World& world, CommandQueue& commands) override { function_.run(world, &commands); }

private:
    BoundFunction<F, Ps...> function_;
};

template <class F, class... Ps>
std::unique_ptr<SystemBase> make_system(std::string name, F fn, TypeList<Ps...>) {
    return std::make_unique<FunctionSystem<F, Ps...>>(std::move(name), std::move(fn));
}

}  // namespace detail

template <class F>
std::unique_ptr<SystemBase> make_system(std::string name, F fn) {
    static_assert(std::is_void_v<typename FunctionTraits<F>::Return>, "a system returns nothing");
    return detail::make_system(std::move(name), std::move(fn), typename FunctionTraits<F>::Args{});
}

}  // namespace ecs
