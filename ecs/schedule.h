#pragma once
// Phases, groups, ordering and run conditions.
//
// Startup runs once; then every frame runs First, PreUpdate, Update, PostUpdate and
// Last in that order. Within a phase the order comes from the constraints:
//   - chain(a, b, c): each entry after the one before it;
//   - .before("x") / .after("x"): by system name, across plugins, within the phase
//     (a name that exists only in another phase is ignored; the phases are ordered);
//   - a constraint or condition on a group applies to every system in it.
// Systems that nothing orders run in registration order (a stable topological sort).
//
// Each system runs alone; its deferred commands are applied right after it, so in a
// chain the next entry always sees them. A system that throws has its commands
// dropped, and the exception leaves the pass.
//
// Run conditions: every condition that gates a system (its own and those of every
// group around it) is evaluated on every pass, even when another one is already
// false, so timers and message cursors keep moving. A group's conditions are
// evaluated once per pass, when its first system comes up, and hold for the group.
// A system whose conditions hold runs, unless every one of them is a gate
// (condition.h) and nothing it reads changed since its last run: then it is
// skipped like a system without conditions.
// A system also needs its required parameters (resources, message queues); without
// them it is skipped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "ecs/command_queue.h"
#include "ecs/condition.h"
#include "ecs/system.h"
#include "ecs/world.h"

namespace ecs {

enum class Phase : std::uint8_t { Startup, First, PreUpdate, Update, PostUpdate, Last };
inline constexpr std::size_t phase_count = 6;
inline constexpr std::array<Phase, 5> frame_phases{Phase::First, Phase::PreUpdate, Phase::Update, Phase::PostUpdate,
                                                   Phase::Last};
std::string_view phase_name(Phase phase);

namespace detail {
template <class C>
inline constexpr bool is_named_condition = false;
template <class F>
inline constexpr bool is_named_condition<NamedCondition<F>> = true;
}  // namespace detail

// One entry of a schedule: a system or a group of entries, with its conditions and
// ordering constraints. Built with system(), group() and chain().
class Entry {
public:
    static Entry of_system(std::unique_ptr<SystemBase> system);
    static Entry of_group(std::vector<Entry> members, bool chained);

    template <class C>
    Entry& run_if(C condition) & {
        conditions_.push_back(make_condition(std::move(condition)));
        return *this;
    }
    template <class C>
    Entry&& run_if(C condition) && {
        return std::move(run_if(std::move(condition)));
    }
    Entry& before(std::string name) & {
        before_.push_back(std::move(name));
        return *this;
    }
    Entry&& before(std::string name) && { return std::move(before(std::move(name))); }
    Entry& after(std::string name) & {
        after_.push_back(std::move(name));
        return *this;
    }
    Entry&& after(std::string name) && { return std::move(after(std::move(name))); }
    // Its systems (every one of a group) act through the handles they read only
    // on what changed in the world (SystemBase).
    Entry& acts_outside_on_changes() & {
        acts_outside_on_changes_ = true;
        return *this;
    }
    Entry&& acts_outside_on_changes() && { return std::move(acts_outside_on_changes()); }

private:
    friend class Schedule;
    Entry() = default;

    template <class C>
    static std::unique_ptr<ConditionBase> make_condition(C condition) {
        if constexpr (detail::is_named_condition<C>) {
            return detail::make_condition(std::move(condition));
        } else {
            return detail::make_condition("condition", std::move(condition));
        }
    }

    std::unique_ptr<SystemBase> system_;
    std::vector<Entry> members_;
    bool chained_ = false;
    std::vector<std::unique_ptr<ConditionBase>> conditions_;
    std::vector<std::string> before_;
    std::vector<std::string> after_;
    bool acts_outside_on_changes_ = false;
};

template <class F>
Entry system(std::string name, F fn) {
    return Entry::of_system(make_system(std::move(name), std::move(fn)));
}

template <class... Es>
Entry group(Es&&... entries) {
    std::vector<Entry> members;
    (members.push_back(std::forward<Es>(entries)), ...);
    return Entry::of_group(std::move(members), false);
}

template <class... Es>
Entry chain(Es&&... entries) {
    std::vector<Entry> members;
    (members.push_back(std::forward<Es>(entries)), ...);
    return Entry::of_group(std::move(members), true);
}

class Schedule {
public:
    Schedule();
    ~Schedule();
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;

    // Adds an entry and prepares its systems' and conditions' state.
    void add(Phase phase, Entry entry, World& world);
    // Resolves the order of every phase; errors name unknown systems, duplicate
    // names and cycles. Built again after more entries were added.
    korvix::Status build();
    bool is_built() const { return built_; }

    // Runs one pass of a phase (build() first).
    void run(Phase phase, World& world);

    // The resolved order of a phase, by system name.
    std::vector<std::string> order(Phase phase) const;
    // The systems that ran in the phase's latest pass, in order (skipped ones left out).
    std::vector<std::string> ran_last_pass(Phase phase) const;
    // Every phase's order with each system's conditions, one line per system.
    std::string describe() const;

private:
    struct ConditionGroup;
    struct Node;
    struct PhaseGraph;
    struct Inherited;

    std::vector<std::size_t> flatten(PhaseGraph& graph, Entry& entry, const Inherited& inherited, World& world);
    korvix::Status resolve(Phase phase, PhaseGraph& graph);

    std::array<std::unique_ptr<PhaseGraph>, phase_count> phases_;
    bool built_ = false;
};

}  // namespace ecs
