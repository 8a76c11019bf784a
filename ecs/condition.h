#pragma once
// Run conditions: read-only functions of the world that return bool, with parameters
// resolved like a system's. Every attachment is its own instance with its own state
// (locals, message cursors, last-run tick). A condition whose inputs are missing is
// false.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "ecs/system_param.h"
#include "ecs/time.h"
#include "ecs/type_id.h"
#include "ecs/world.h"

namespace ecs {

class ConditionBase {
public:
    explicit ConditionBase(std::string name) : name_(std::move(name)) {}
    virtual ~ConditionBase() = default;

    const std::string& name() const { return name_; }
    virtual void initialize(World& world) = 0;
    virtual bool evaluate(World& world) = 0;
    // A gate only says whether its system may run (paused or not, a resource
    // present); any other condition may stand for news its system does not read
    // itself (time that passed, input that arrived), so the system runs whenever
    // it holds.
    virtual bool only_gates() const = 0;

private:
    std::string name_;
};

// A condition with the name that schedule dumps show.
template <class F>
struct NamedCondition {
    std::string name;
    F fn;
    bool only_gates = false;
};

template <class F>
NamedCondition<F> condition(std::string name, F fn) {
    return {std::move(name), std::move(fn)};
}

// A condition that only looks at the world's state and stands for no news: a
// system it lets through is still skipped when nothing that system reads changed
// since its last run (see Schedule). A timer, a message or a change filter is no gate.
template <class F>
NamedCondition<F> gate(std::string name, F fn) {
    return {std::move(name), std::move(fn), true};
}

namespace detail {

template <class F, class... Ps>
class FunctionCondition final : public ConditionBase {
    static_assert(ParamSet<Ps...>::read_only,
                  "a run condition only reads: no Commands, ResMut, MessageWriter, Mut or World&");

public:
    FunctionCondition(std::string name, F fn, bool only_gates)
        : ConditionBase(std::move(name)), function_(std::move(fn)), only_gates_(only_gates) {}

    void initialize(World& world) override { function_.initialize(world); }
    bool evaluate(World& world) override { return function_.available(world) && function_.run(world, nullptr); }
    bool only_gates() const override { return only_gates_; }

private:
    BoundFunction<F, Ps...> function_;
    bool only_gates_;
};

template <class F, class... Ps>
std::unique_ptr<ConditionBase> make_condition(std::string name, F fn, bool only_gates, TypeList<Ps...>) {
    return std::make_unique<FunctionCondition<F, Ps...>>(std::move(name), std::move(fn), only_gates);
}

template <class F>
std::unique_ptr<ConditionBase> make_condition(std::string name, F fn, bool only_gates = false) {
    static_assert(std::is_same_v<typename FunctionTraits<F>::Return, bool>, "a run condition returns bool");
    return make_condition(std::move(name), std::move(fn), only_gates, typename FunctionTraits<F>::Args{});
}

template <class F>
std::unique_ptr<ConditionBase> make_condition(NamedCondition<F> named) {
    return make_condition(std::move(named.name), std::move(named.fn), named.only_gates);
}

}  // namespace detail

template <class T>
auto resource_exists() {
    return gate("resource_exists<" + std::string(type_name<T>()) + ">",
                [](std::optional<Res<T>> resource) { return resource.has_value(); });
}

template <class T>
auto resource_absent() {
    return gate("resource_absent<" + std::string(type_name<T>()) + ">",
                [](std::optional<Res<T>> resource) { return !resource.has_value(); });
}

// True on a pass in which a private repeating timer of `period`, advanced by the
// frame time, completed at least once. The timer starts at zero when attached.
inline auto on_timer(Duration period) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(period).count();
    return condition("on_timer(" + std::to_string(ms) + "ms)",
                     [timer = Timer(period, TimerMode::Repeating)](Res<Time> time) mutable {
                         return timer.tick(time->delta()).just_finished();
                     });
}

}  // namespace ecs
