/*
 * Builds changed copies of a configuration for adding, removing and reordering rules, and gives no
 * configuration when the list would stay the same. The input is never modified. To find a rule
 * that was just added, take ids before the change and pass them to added afterwards.
 */
#include "app/core/rules_pane/rule_list.h"

namespace korvix_app::rules_pane {

using settings::AppConfiguration;
using settings::WindowRule;

RuleList::Adding RuleList::adding(const AppConfiguration& configuration, const std::string& bundleIdentifier) {
    // An empty identifier adds nothing and is not reported as a duplicate.
    if (bundleIdentifier.empty()) return {};
    for (const auto& rule : configuration.rules)
        if (rule.bundleIdentifier == bundleIdentifier) return {std::nullopt, true};
    AppConfiguration next = configuration;
    WindowRule rule;
    rule.id = ids::Uuid::random();
    rule.bundleIdentifier = bundleIdentifier;
    rule.floating = true;
    rule.preferredWidth = newRuleWidth;
    next.rules.push_back(std::move(rule));
    return {std::move(next), false};
}

std::optional<AppConfiguration> RuleList::removing(const AppConfiguration& configuration, const ids::Uuid& id) {
    AppConfiguration next = configuration;
    std::erase_if(next.rules, [&](const WindowRule& rule) { return rule.id == id; });
    // Erasing can only shrink the list, so equal sizes mean that no rule had the id.
    if (next.rules.size() == configuration.rules.size()) return std::nullopt;
    return next;
}

std::optional<AppConfiguration> RuleList::moving(const AppConfiguration& configuration, const std::set<int>& sources,
                                                 int destination) {
    AppConfiguration next = configuration;
    next.rules = moved(configuration.rules, sources, destination);
    // Compares whole rules in order, which catches a drag that ends where it began, such as source
    // 1 dropped at 2.
    if (next.rules == configuration.rules) return std::nullopt;
    return next;
}

std::optional<ids::Uuid> RuleList::added(const AppConfiguration& configuration, const std::set<ids::Uuid>& before) {
    for (const auto& rule : configuration.rules)
        if (!before.contains(rule.id)) return rule.id;
    return std::nullopt;
}

std::set<ids::Uuid> RuleList::ids(const AppConfiguration& configuration) {
    std::set<ids::Uuid> out;
    for (const auto& rule : configuration.rules) out.insert(rule.id);
    return out;
}

}  // namespace korvix_app::rules_pane
