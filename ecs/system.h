#pragma once
// Systems: named functions whose parameters the world supplies (system_param.h).
// A system remembers the tick of its last run, so Added/Changed filters and
// is_changed() mean "since this system last ran". A system skipped by its run
// conditions or for a missing parameter keeps that tick and its cursors.
//
// A system with no state of its own (a function, or a function object without
// members: no captures) sees the world only through its parameters, which say
// what it reads (system_param.h). The schedule skips its run when that run
// could only see what the last one saw: nothing in its columns, resources and
// message queues changed since then. A system with state of its own (a lambda
// that captures, a function object with members) may depend on it, so it is
// never skipped this way, unless it says itself when it has something to do: a
// function object with `bool has_work(World&)` runs only when that is true (or
// on its first run).
//
// A system that reads a handle reaching outside the world (a window, the window
// server) runs on every pass, since what the handle leads to can change without
// a write to the world. One that only acts through such handles on what changed
// in the world (a trigger answering an event) says so with
// `acts_outside_on_changes()`: the handles' own columns and resources then count
// as tracked inputs, and it is skipped like any other system when nothing it
// reads changed.

#include <concepts>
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
    // Whether anything it reads may have changed since its last run: true before
    // the first run, for a system with state of its own, and whenever its
    // parameters cannot tell (World&, a value that reaches outside the world, no
    // input at all).
    virtual bool inputs_changed(World& world) = 0;
    // Runs once; deferred changes go to `commands`, which the caller applies.
    virtual void run(World& world, CommandQueue& commands) = 0;

    void set_acts_outside_on_changes() { acts_outside_on_changes_ = true; }
    bool acts_outside_on_changes() const { return acts_outside_on_changes_; }

private:
    std::string name_;
    bool acts_outside_on_changes_ = false;
};

namespace detail {

template <class F>
inline constexpr bool stateless_function = std::is_pointer_v<F> || std::is_empty_v<F>;

template <class F, class... Ps>
class FunctionSystem final : public SystemBase {
public:
    FunctionSystem(std::string name, F fn) : SystemBase(std::move(name)), function_(std::move(fn)) {}

    void initialize(World& world) override { function_.initialize(world); }
    bool can_run(World& world) override { return function_.available(world); }
    bool inputs_changed(World& world) override {
        if constexpr (requires(F& f, World& w) { { f.has_work(w) } -> std::convertible_to<bool>; }) {
            return !function_.has_run() || function_.function().has_work(world);
        } else if constexpr (stateless_function<F>) {
            return function_.inputs_changed(world, acts_outside_on_changes());
        } else {
            return true;
        }
    }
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
