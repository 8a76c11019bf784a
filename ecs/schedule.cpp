/*
 * Turns nested entries into one flat list of systems per phase, sorts each list into a run order,
 * and runs it pass by pass against a world. add() flattens an entry into the phase's graph, moving
 * its systems and conditions there and recording ordering edges; build() combines those edges with
 * the named constraints and stores the sorted result; run() walks that stored order. Systems are
 * referred to by their index in the graph's node list throughout, so nodes are only ever appended.
 * A system added after a build has no place in the order until build() is called again.
 */
#include "ecs/schedule.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <set>

namespace ecs {

std::string_view phase_name(Phase phase) {
    switch (phase) {
        case Phase::Startup: return "Startup";
        case Phase::First: return "First";
        case Phase::PreUpdate: return "PreUpdate";
        case Phase::Update: return "Update";
        case Phase::PostUpdate: return "PostUpdate";
        case Phase::Last: return "Last";
    }
    // Reached only by a value outside the enumerators, since each named phase returns above.
    return "?";
}

Entry Entry::of_system(std::unique_ptr<SystemBase> system) {
    Entry entry;
    entry.system_ = std::move(system);
    return entry;
}

// The chained flag is only recorded here; flatten() turns it into ordering edges once the members
// have indices.
Entry Entry::of_group(std::vector<Entry> members, bool chained) {
    Entry entry;
    entry.members_ = std::move(members);
    entry.chained_ = chained;
    return entry;
}

// The conditions of one group, evaluated once per pass and shared by its systems.
struct Schedule::ConditionGroup {
    std::vector<std::unique_ptr<ConditionBase>> conditions;
    std::uint64_t evaluated_in_pass = 0;
    bool result = false;

    // The first system of the group to come up in a pass evaluates the conditions, and later ones
    // get the stored result, even if a system in between changed what a condition reads. Pass
    // numbers start at 1, so the initial 0 never matches and the first pass always evaluates.
    bool evaluate(World& world, std::uint64_t pass) {
        if (evaluated_in_pass == pass) return result;
        evaluated_in_pass = pass;
        result = true;
        for (auto& condition : conditions) {
            const bool ok = condition->evaluate(world);  // no short-circuit: every one runs
            result = result && ok;
        }
        return result;
    }
};

// One system as run() needs it, with everything inherited from its surrounding groups already
// merged in. The group pointers do not own; the groups belong to the same PhaseGraph and are held
// through unique_ptr, so their addresses stay valid while its vector grows.
struct Schedule::Node {
    std::unique_ptr<SystemBase> system;
    std::vector<std::unique_ptr<ConditionBase>> conditions;
    std::vector<ConditionGroup*> groups;  // outermost first
    std::vector<std::string> before;
    std::vector<std::string> after;
    CommandQueue commands;
    std::uint64_t ran_in_pass = 0;
    // A condition that may stand for news holds whenever the system is let through.
    bool gated_by_news = false;
};

// Chain edges and the resolved order hold indices into nodes, which is why removing or reordering
// nodes would break them.
struct Schedule::PhaseGraph {
    std::vector<Node> nodes;  // in registration order
    std::vector<std::unique_ptr<ConditionGroup>> groups;
    std::vector<std::pair<std::size_t, std::size_t>> chain_edges;  // first runs before second
    std::vector<std::size_t> order;
    std::uint64_t pass = 0;
};

// What the enclosing groups pass down to their members. Each group extends its own copy, so
// nothing leaks to its siblings.
struct Schedule::Inherited {
    std::vector<ConditionGroup*> groups;
    std::vector<std::string> before;
    std::vector<std::string> after;
    bool acts_outside_on_changes = false;
};

Schedule::Schedule() {
    for (auto& phase : phases_) phase = std::make_unique<PhaseGraph>();
}

// Defined here because destroying the unique_ptrs needs the complete PhaseGraph, which the header
// only declares.
Schedule::~Schedule() = default;

// The enumerator's value is the index into phases_, so the two must stay in step.
void Schedule::add(Phase phase, Entry entry, World& world) {
    flatten(*phases_[static_cast<std::size_t>(phase)], entry, Inherited{}, world);
    built_ = false;
}

// Appends every system under the entry to the graph, depth first, and returns their indices so
// that an enclosing chain can connect them. Registration order is therefore the order in which
// systems are written, across nested groups.
std::vector<std::size_t> Schedule::flatten(PhaseGraph& graph, Entry& entry, const Inherited& inherited,
                                           World& world) {
    for (auto& condition : entry.conditions_) condition->initialize(world);

    if (entry.system_) {
        Node node;
        node.system = std::move(entry.system_);
        node.system->initialize(world);
        if (inherited.acts_outside_on_changes || entry.acts_outside_on_changes_)
            node.system->set_acts_outside_on_changes();
        node.conditions = std::move(entry.conditions_);
        node.groups = inherited.groups;
        auto stands_for_news = [](const std::unique_ptr<ConditionBase>& c) { return !c->only_gates(); };
        // One condition that does more than gate is enough, whether it is the system's own or
        // comes from any surrounding group.
        node.gated_by_news = std::any_of(node.conditions.begin(), node.conditions.end(), stands_for_news);
        for (const ConditionGroup* group : node.groups)
            node.gated_by_news = node.gated_by_news || std::any_of(group->conditions.begin(),
                                                                   group->conditions.end(), stands_for_news);
        node.before = inherited.before;
        node.before.insert(node.before.end(), entry.before_.begin(), entry.before_.end());
        node.after = inherited.after;
        node.after.insert(node.after.end(), entry.after_.begin(), entry.after_.end());
        graph.nodes.push_back(std::move(node));
        return {graph.nodes.size() - 1};
    }

    Inherited inner = inherited;
    if (!entry.conditions_.empty()) {
        auto group = std::make_unique<ConditionGroup>();
        group->conditions = std::move(entry.conditions_);
        inner.groups.push_back(group.get());
        graph.groups.push_back(std::move(group));
    }
    // Group constraints are copied to each member, so a group that names one of its own systems
    // makes that system wait for itself, which build() reports as a cycle.
    inner.before.insert(inner.before.end(), entry.before_.begin(), entry.before_.end());
    inner.after.insert(inner.after.end(), entry.after_.begin(), entry.after_.end());
    inner.acts_outside_on_changes = inner.acts_outside_on_changes || entry.acts_outside_on_changes_;

    std::vector<std::size_t> all;
    std::vector<std::size_t> previous;
    for (Entry& member : entry.members_) {
        std::vector<std::size_t> nodes = flatten(graph, member, inner, world);
        // An empty group leaves previous alone, so in chain(a, group(), b) system a still comes
        // before b.
        if (nodes.empty()) continue;
        // Every system of the previous entry gets an edge to every system of this one: chaining
        // group(a, b) with group(c, d) adds a-c, a-d, b-c and b-d.
        if (entry.chained_)
            for (std::size_t from : previous)
                for (std::size_t to : nodes) graph.chain_edges.emplace_back(from, to);
        all.insert(all.end(), nodes.begin(), nodes.end());
        previous = std::move(nodes);
    }
    return all;
}

korvix::Status Schedule::build() {
    std::string errors;
    // Collects messages instead of stopping at the first, so one build reports the problems of all
    // phases, one per line.
    auto note = [&errors](const std::string& message) {
        if (!errors.empty()) errors += "\n";
        errors += message;
    };

    // Filled from all phases before any constraint is looked at, so a name in a later phase is
    // already known. Names must be unique across the whole schedule, not just within a phase.
    std::set<std::string> seen;
    for (const auto& graph : phases_)
        for (const Node& node : graph->nodes)
            if (!seen.insert(node.system->name()).second)
                note("system '" + node.system->name() + "' is registered more than once");

    for (std::size_t p = 0; p < phase_count; ++p) {
        const Phase phase = static_cast<Phase>(p);
        PhaseGraph& graph = *phases_[p];
        std::map<std::string, std::size_t> local;
        for (std::size_t i = 0; i < graph.nodes.size(); ++i) local.emplace(graph.nodes[i].system->name(), i);

        std::vector<std::pair<std::size_t, std::size_t>> edges = graph.chain_edges;
        // Edges run from the earlier system to the later one. If node 3 is before a system at
        // index 1, the edge is (3, 1); if it is after it, (1, 3).
        auto constrain = [&](std::size_t node, const std::string& other, bool node_first) {
            if (auto found = local.find(other); found != local.end()) {
                edges.emplace_back(node_first ? node : found->second, node_first ? found->second : node);
            } else if (!seen.contains(other)) {
                note(std::string(phase_name(phase)) + ": '" + graph.nodes[node].system->name() + "' is ordered " +
                     (node_first ? "before" : "after") + " '" + other + "', which is not a registered system");
            }
        };
        for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
            for (const std::string& other : graph.nodes[i].before) constrain(i, other, true);
            for (const std::string& other : graph.nodes[i].after) constrain(i, other, false);
        }

        // Kahn's algorithm; among the systems that are free to run, the one registered
        // first goes first, which makes the order deterministic.
        const std::size_t n = graph.nodes.size();
        std::vector<std::vector<std::size_t>> successors(n);
        // Counts incoming edges, not distinct predecessors. A pair that is ordered twice counts
        // twice and is released twice, so duplicates do no harm.
        std::vector<std::size_t> waiting_on(n, 0);
        for (auto [from, to] : edges) {
            successors[from].push_back(to);
            ++waiting_on[to];
        }
        // std::greater makes this a min-heap on the registration index. With nodes 0, 1 and 2 and
        // the single edge 2 to 0, the order is 1, 2, 0.
        std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> ready;
        for (std::size_t i = 0; i < n; ++i)
            if (waiting_on[i] == 0) ready.push(i);
        graph.order.clear();
        while (!ready.empty()) {
            const std::size_t next = ready.top();
            ready.pop();
            graph.order.push_back(next);
            for (std::size_t to : successors[next])
                if (--waiting_on[to] == 0) ready.push(to);
        }
        if (graph.order.size() == n) continue;

        // What is left holds a cycle: walk back through unresolved predecessors until
        // a system repeats.
        std::vector<std::vector<std::size_t>> predecessors(n);
        // A node still waiting has at least one predecessor that was never placed, so each
        // unresolved node gets a non-empty list and front() below is valid.
        for (auto [from, to] : edges)
            if (waiting_on[from] > 0 && waiting_on[to] > 0) predecessors[to].push_back(from);
        std::size_t at = 0;
        while (waiting_on[at] == 0) ++at;
        std::vector<std::size_t> path;
        std::vector<int> index_in_path(n, -1);
        while (index_in_path[at] < 0) {
            index_in_path[at] = static_cast<int>(path.size());
            path.push_back(at);
            at = predecessors[at].front();
        }
        // Drops the lead-in before the cycle. With edges 1-2, 2-1 and 1-0, the walk from 0 gives
        // the path 0, 1, 2 and then meets 1 again, so only 1, 2 is kept.
        std::vector<std::size_t> cycle(path.begin() + index_in_path[at], path.end());
        // The walk went backwards, so reversing restores run order; rotating puts the earliest
        // registered system first, which fixes where the message starts.
        std::reverse(cycle.begin(), cycle.end());
        std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
        std::string text;
        for (std::size_t node : cycle) text += graph.nodes[node].system->name() + " -> ";
        text += graph.nodes[cycle.front()].system->name();
        note(std::string(phase_name(phase)) + ": ordering cycle: " + text);
        graph.order.clear();
    }

    if (!errors.empty()) return korvix::fail(errors);
    built_ = true;
    return {};
}

void Schedule::run(Phase phase, World& world) {
    PhaseGraph& graph = *phases_[static_cast<std::size_t>(phase)];
    ++graph.pass;
    for (std::size_t index : graph.order) {
        Node& node = graph.nodes[index];
        // A system no condition gates runs when something it reads changed; a gated
        // one whenever its conditions hold if one of them may stand for time or
        // input it does not read itself, else as an ungated one.
        const bool gated = !node.groups.empty() || !node.conditions.empty();
        // Without conditions there is nothing to keep moving, so unchanged inputs end the matter
        // here.
        if (!gated && !node.system->inputs_changed(world)) continue;
        bool run = true;
        for (ConditionGroup* group : node.groups) {
            const bool ok = group->evaluate(world, graph.pass);
            run = run && ok;
        }
        for (auto& condition : node.conditions) {
            const bool ok = condition->evaluate(world);
            run = run && ok;
        }
        // Asked only after all conditions were evaluated, so a skip for unchanged inputs never
        // holds a condition back.
        if (!run || (gated && !node.gated_by_news && !node.system->inputs_changed(world))) continue;
        if (!node.system->can_run(world)) continue;
        // Set before the call, so a system that throws still counts as run in ran_last_pass().
        node.ran_in_pass = graph.pass;
        try {
            node.system->run(world, node.commands);
        } catch (...) {
            node.commands.clear();  // a failed run changes nothing, now or after its next run
            throw;
        }
        world.apply(node.commands);
    }
}

std::vector<std::string> Schedule::order(Phase phase) const {
    const PhaseGraph& graph = *phases_[static_cast<std::size_t>(phase)];
    std::vector<std::string> names;
    for (std::size_t index : graph.order) names.push_back(graph.nodes[index].system->name());
    return names;
}

std::vector<std::string> Schedule::ran_last_pass(Phase phase) const {
    const PhaseGraph& graph = *phases_[static_cast<std::size_t>(phase)];
    std::vector<std::string> names;
    // The test for pass 0 matters before the first run, when every node's ran_in_pass is also 0
    // and would match.
    for (std::size_t index : graph.order)
        if (graph.pass != 0 && graph.nodes[index].ran_in_pass == graph.pass) names.push_back(graph.nodes[index].system->name());
    return names;
}

// Systems are listed from the resolved order, so a phase that has systems but no order yet shows
// only its heading.
std::string Schedule::describe() const {
    std::string text;
    for (std::size_t p = 0; p < phase_count; ++p) {
        const PhaseGraph& graph = *phases_[p];
        if (graph.nodes.empty()) continue;
        text += std::string(phase_name(static_cast<Phase>(p))) + ":\n";
        for (std::size_t index : graph.order) {
            const Node& node = graph.nodes[index];
            text += "  " + node.system->name();
            std::vector<std::string> conditions;
            for (const ConditionGroup* group : node.groups)
                for (const auto& condition : group->conditions) conditions.push_back(condition->name());
            for (const auto& condition : node.conditions) conditions.push_back(condition->name());
            // Group conditions come first, outermost first, then the system's own: system s with
            // group condition a and its own b prints as "s  if a, b".
            for (std::size_t i = 0; i < conditions.size(); ++i) text += (i == 0 ? "  if " : ", ") + conditions[i];
            text += "\n";
        }
    }
    return text;
}

}  // namespace ecs
