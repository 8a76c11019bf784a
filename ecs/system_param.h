#pragma once
// How a system's parameters are resolved from the world, by type. Each parameter type
// has a Param<P> with:
//   State       kept per system (cached storage pointers, cursors, local values)
//   init        builds the state when the system is added
//   available   false when a required input is missing; the system is then skipped
//   fetch       the value handed to the function for one run
//   read_only   whether a run condition may take it
//
//   reads       what the parameter reads, for the rule that skips a system whose
//               inputs did not change (Reads below), and
//   changed     whether that input may have changed since a run at a given tick
//
// Parameters: Query<...>, Res<T>, ResMut<T>, std::optional<Res<T>>,
// std::optional<ResMut<T>>, Commands, Local<T>, MessageReader<E>, MessageWriter<E>,
// RemovedComponents<T>, and World& alone (an exclusive system). Take them by value
// (or const&): they are small handles.

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "ecs/command_queue.h"
#include "ecs/commands.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "ecs/tick.h"
#include "ecs/world.h"

namespace ecs {

// What a parameter reads, as far as the world can tell whether it changed:
//   Nothing    no input (Commands, MessageWriter, Local: a system's own state
//              changes only when it runs);
//   Tracked    world data whose every change the world records: component
//              columns (adds, changes, removals), resources, message queues;
//   Outside    components or resources that reach outside the world
//              (reaches_outside): their own column or slot is tracked, what they
//              lead to is not;
//   Untracked  World&: anything at all.
enum class Reads : std::uint8_t { Nothing, Tracked, Outside, Untracked };

template <class T>
inline constexpr Reads reads_of = reaches_outside<T> ? Reads::Outside : Reads::Tracked;

// What one run hands to the parameters.
struct RunContext {
    CommandQueue* commands = nullptr;
    Tick last_run = 0;
    Tick this_run = 0;
};

template <class P>
struct Param {
    static_assert(sizeof(P) == 0,
                  "not a system parameter: use Query, Res, ResMut, std::optional<Res>, Commands, Local, "
                  "MessageReader, MessageWriter, RemovedComponents or World&");
};

template <class... Terms>
struct Param<Query<Terms...>> {
    using State = typename Query<Terms...>::Columns;
    static constexpr bool read_only = Query<Terms...>::read_only;
    static constexpr Reads reads = Query<Terms...>::reaches_outside ? Reads::Outside : Reads::Tracked;
    static State init(World& world) { return Query<Terms...>::resolve(world); }
    static bool available(World&, State&) { return true; }
    // Anything added to, changed in or removed from a column it looks at; for a
    // query that walks every entity, any spawn or despawn as well.
    static bool changed(World& world, const State& state, Tick since) {
        for (const ColumnBase* column : state) {
            if (!column) continue;
            const ColumnTicks& ticks = column->column_ticks();
            if (ticks.any_changed(since) || ticks.any_removed(since)) return true;
        }
        return !Query<Terms...>::has_required_term && world.entities_changed_tick() > since;
    }
    static Query<Terms...> fetch(World& world, State& state, const RunContext& run) {
        // Storage goes back into entity order now, before the run, so nothing the run
        // iterates later moves values under a reference it already holds.
        for (ColumnBase* column : state)
            if (column) column->sort();
        return Query<Terms...>(world, state, run.last_run, run.this_run);
    }
};

template <class T>
struct Param<Res<T>> {
    using State = ResourceSlot<T>*;
    static constexpr bool read_only = true;
    static constexpr Reads reads = reads_of<T>;
    static State init(World& world) { return &world.resource_slot<T>(); }
    static bool available(World&, State& slot) { return slot->value.has_value(); }
    // Inserted, changed or removed (a removal stamps the slot too).
    static bool changed(World&, const State& slot, Tick since) { return slot->ticks.is_changed(since); }
    static Res<T> fetch(World&, State& slot, const RunContext& run) {
        return Res<T>(&*slot->value, &slot->ticks, run.last_run);
    }
};

template <class T>
struct Param<ResMut<T>> : Param<Res<T>> {
    using State = ResourceSlot<T>*;
    static constexpr bool read_only = false;
    static ResMut<T> fetch(World&, State& slot, const RunContext& run) {
        return ResMut<T>(&*slot->value, &slot->ticks, run.last_run, run.this_run);
    }
};

template <class R>
struct Param<std::optional<R>> : Param<R> {
    using State = typename Param<R>::State;
    static bool available(World&, State&) { return true; }
    static std::optional<R> fetch(World& world, State& slot, const RunContext& run) {
        if (!Param<R>::available(world, slot)) return std::nullopt;
        return Param<R>::fetch(world, slot, run);
    }
};

template <>
struct Param<Commands> {
    using State = std::monostate;
    static constexpr bool read_only = false;
    static constexpr Reads reads = Reads::Nothing;
    static bool changed(World&, const State&, Tick) { return false; }
    static State init(World&) { return {}; }
    static bool available(World&, State&) { return true; }
    static Commands fetch(World& world, State&, const RunContext& run) { return Commands(world, *run.commands); }
};

template <class T>
struct Param<Local<T>> {
    using State = T;
    static constexpr bool read_only = true;  // private to its owner
    static constexpr Reads reads = Reads::Nothing;
    static bool changed(World&, const State&, Tick) { return false; }
    static State init(World&) { return T{}; }
    static bool available(World&, State&) { return true; }
    static Local<T> fetch(World&, State& value, const RunContext&) { return Local<T>(value); }
};

template <class E>
struct Param<MessageReader<E>> {
    struct State {
        ResourceSlot<Messages<E>>* queue = nullptr;
        MessageId cursor = 0;
    };
    static constexpr bool read_only = true;
    static constexpr Reads reads = Reads::Tracked;
    static State init(World& world) { return State{&world.resource_slot<Messages<E>>(), 0}; }
    static bool available(World&, State& state) { return state.queue->value.has_value(); }
    // A message it has not read yet.
    static bool changed(World&, const State& state, Tick) {
        return state.queue->value && state.queue->value->end_id() > state.cursor;
    }
    static MessageReader<E> fetch(World&, State& state, const RunContext&) {
        return MessageReader<E>(*state.queue->value, state.cursor);
    }
};

template <class E>
struct Param<MessageWriter<E>> {
    using State = ResourceSlot<Messages<E>>*;
    static constexpr bool read_only = false;
    static constexpr Reads reads = Reads::Nothing;
    static bool changed(World&, const State&, Tick) { return false; }
    static State init(World& world) { return &world.resource_slot<Messages<E>>(); }
    static bool available(World&, State& queue) { return queue->value.has_value(); }
    static MessageWriter<E> fetch(World&, State& queue, const RunContext&) {
        return MessageWriter<E>(*queue->value);
    }
};

template <class T>
struct Param<RemovedComponents<T>> {
    struct State {
        ColumnBase* column = nullptr;
        MessageId cursor = 0;
    };
    static constexpr bool read_only = true;
    static constexpr Reads reads = Reads::Tracked;
    static State init(World& world) { return State{&world.column<T>(), 0}; }
    static bool available(World&, State&) { return true; }
    static bool changed(World&, const State& state, Tick) { return state.column->removals().end_id() > state.cursor; }
    static RemovedComponents<T> fetch(World&, State& state, const RunContext&) {
        return RemovedComponents<T>(state.column->removals(), state.cursor);
    }
};

template <>
struct Param<World&> {
    using State = std::monostate;
    static constexpr bool read_only = false;
    static constexpr Reads reads = Reads::Untracked;
    static bool changed(World&, const State&, Tick) { return true; }
    static State init(World&) { return {}; }
    static bool available(World&, State&) { return true; }
    static World& fetch(World& world, State&, const RunContext&) {
        world.sort_columns();  // as for queries: no reordering under the run's references
        return world;
    }
};

template <class P>
using ParamFor = Param<std::conditional_t<std::is_same_v<P, World&>, World&, std::remove_cvref_t<P>>>;

// The parameters of one function, with their states.
template <class... Ps>
class ParamSet {
public:
    static constexpr bool read_only = (ParamFor<Ps>::read_only && ...);
    static constexpr bool exclusive = (std::is_same_v<Ps, World&> || ...);
    // Whether the world can tell that nothing these parameters read has changed:
    // at least one tracked input and nothing untracked nor outside.
    static constexpr bool inputs_tracked = ((ParamFor<Ps>::reads == Reads::Nothing ||
                                             ParamFor<Ps>::reads == Reads::Tracked) &&
                                            ...) &&
                                           ((ParamFor<Ps>::reads == Reads::Tracked) || ...);
    // The same when what lies outside is only acted on, never looked at for news:
    // the handles' own columns and slots count as tracked inputs.
    static constexpr bool inputs_tracked_acting_outside =
        ((ParamFor<Ps>::reads != Reads::Untracked) && ...) &&
        ((ParamFor<Ps>::reads == Reads::Tracked || ParamFor<Ps>::reads == Reads::Outside) || ...);
    static_assert(!exclusive || sizeof...(Ps) == 1, "a system that takes World& takes nothing else");
    static_assert(((std::is_same_v<Ps, World&> || !std::is_lvalue_reference_v<Ps> ||
                    std::is_const_v<std::remove_reference_t<Ps>>) &&
                   ...),
                  "take parameters by value or const& (they are handles); only World& is a reference");

    void initialize(World& world) { initialize(world, Indexes{}); }
    bool available(World& world) { return available(world, Indexes{}); }
    // Whether any input may have changed since a run at `since`.
    bool inputs_changed(World& world, Tick since) { return inputs_changed(world, since, Indexes{}); }

    template <class F, class... Leading>
    decltype(auto) call(F& fn, World& world, const RunContext& run, Leading&&... leading) {
        return call(Indexes{}, fn, world, run, std::forward<Leading>(leading)...);
    }

private:
    using Indexes = std::index_sequence_for<Ps...>;
    using States = std::tuple<typename ParamFor<Ps>::State...>;

    template <std::size_t... I>
    void initialize(World& world, std::index_sequence<I...>) {
        ((std::get<I>(states_) = ParamFor<Ps>::init(world)), ...);
    }
    template <std::size_t... I>
    bool available(World& world, std::index_sequence<I...>) {
        return (ParamFor<Ps>::available(world, std::get<I>(states_)) && ...);
    }
    template <std::size_t... I>
    bool inputs_changed(World& world, Tick since, std::index_sequence<I...>) {
        return (ParamFor<Ps>::changed(world, std::get<I>(states_), since) || ...);
    }
    template <std::size_t... I, class F, class... Leading>
    decltype(auto) call(std::index_sequence<I...>, F& fn, World& world, const RunContext& run, Leading&&... leading) {
        return fn(std::forward<Leading>(leading)..., ParamFor<Ps>::fetch(world, std::get<I>(states_), run)...);
    }

    States states_;
};

namespace detail {

// A function bound to its parameter states, with the tick of its last run: what a
// system, a run condition and an observer each are underneath.
template <class F, class... Ps>
class BoundFunction {
public:
    explicit BoundFunction(F fn) : fn_(std::move(fn)) {}

    static constexpr bool inputs_tracked = ParamSet<Ps...>::inputs_tracked;

    void initialize(World& world) { params_.initialize(world); }
    bool available(World& world) { return params_.available(world); }
    // Before the first run, and whenever it cannot tell, the answer is yes.
    // `acting_outside`: handles that reach outside are only acted on (see
    // ParamSet::inputs_tracked_acting_outside).
    bool inputs_changed(World& world, bool acting_outside = false) {
        if (last_run_ == 0) return true;
        if constexpr (ParamSet<Ps...>::inputs_tracked_acting_outside) {
            if (acting_outside) return params_.inputs_changed(world, last_run_);
        }
        if constexpr (!inputs_tracked) {
            return true;
        } else {
            return params_.inputs_changed(world, last_run_);
        }
    }
    bool has_run() const { return last_run_ != 0; }
    F& function() { return fn_; }

    // One run with its own tick; `leading` arguments go before the parameters.
    template <class... Leading>
    decltype(auto) run(World& world, CommandQueue* commands, Leading&&... leading) {
        const RunScope scope{*this, world, world.begin_run()};
        return params_.call(fn_, world, RunContext{commands, last_run_, scope.this_run},
                            std::forward<Leading>(leading)...);
    }

private:
    struct RunScope {
        BoundFunction& self;
        World& world;
        Tick this_run;
        ~RunScope() {
            self.last_run_ = this_run;
            world.end_run();
        }
    };

    F fn_;
    ParamSet<Ps...> params_;
    Tick last_run_ = 0;
};

}  // namespace detail

// The parameter list of a function, lambda or function object.
template <class... Ts>
struct TypeList {};

template <class F>
struct FunctionTraits : FunctionTraits<decltype(&std::decay_t<F>::operator())> {};
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Return = R;
    using Args = TypeList<A...>;
};
template <class R, class... A>
struct FunctionTraits<R(A...)> : FunctionTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...)> : FunctionTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (*)(A...)> {};

}  // namespace ecs
