// Which applications have their window rules applied again after a change.

#include <gtest/gtest.h>

#include "engine/service/rule_changes.h"

namespace korvix_engine::service {
namespace {

// The defaults make two calls with the same bundle give equal rules, so a row shows a difference
// only where it passes another width or floating flag.
core::Rule rule(std::string bundle, double width = 0.5, bool floating = false) {
    core::Rule r;
    r.bundle_id = std::move(bundle);
    r.width_ratio = width;
    r.floating = floating;
    return r;
}

TEST(DiffRules, ComparesEachApplicationsRulesInOrder) {
    using Rules = std::vector<core::Rule>;
    using Ids = std::vector<std::string>;
    struct Case {
        const char* name;
        Rules old_rules, new_rules;
        Ids changed;
    };
    // Order matters within one application but not between applications: swapping a's 0.5 and 0.7
    // rules reports a, while moving b ahead of a reports nothing. Gaining or losing a rule counts
    // as a change, even when the extra rule equals the first.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"unchanged", {rule("a"), rule("b")}, {rule("a"), rule("b")}, {}},
        {"moved past another application", {rule("a"), rule("b")}, {rule("b"), rule("a")}, {}},
        {"one application's rules swapped", {rule("a", 0.5), rule("a", 0.7)}, {rule("a", 0.7), rule("a", 0.5)}, {"a"}},
        {"added", {rule("a")}, {rule("a"), rule("c")}, {"c"}},
        {"removed", {rule("b"), rule("a")}, {rule("a")}, {"b"}},
        {"a field changed", {rule("z"), rule("a")}, {rule("z", 0.5, true), rule("a")}, {"z"}},
        {"second rule of one application", {rule("a")}, {rule("a"), rule("a")}, {"a"}},
        {"sorted, each once", {rule("m"), rule("c")}, {rule("c", 0.9), rule("m", 0.9), rule("c", 0.1)}, {"c", "m"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing vectors checks order and repeats as well, so c, with two new rules, must
        // appear once and before m.
        EXPECT_EQ(diff_rules(c.old_rules, c.new_rules), c.changed);
    }
}

}  // namespace
}  // namespace korvix_engine::service
