/*
 * Gathers the identifiers named in either list, then drops those whose rules come out the same in
 * both.
 */
#include "engine/service/rule_changes.h"

#include <algorithm>

#include "engine/core/config_json.h"
#include "base/json/value.h"

namespace korvix_engine::service {

std::vector<std::string> diff_rules(const std::vector<core::Rule>& old_rules, const std::vector<core::Rule>& new_rules) {
    std::vector<std::string> bundles;
    for (const auto* rules : {&old_rules, &new_rules})
        for (const core::Rule& rule : *rules) bundles.push_back(rule.bundle_id);
    std::sort(bundles.begin(), bundles.end());
    // unique removes only neighbouring repeats, so the sort must come first.
    bundles.erase(std::unique(bundles.begin(), bundles.end()), bundles.end());

    auto rules_of = [](const std::vector<core::Rule>& rules, const std::string& bundle) {
        std::vector<korvix::json::Value> values;
        for (const core::Rule& rule : rules)
            if (rule.bundle_id == bundle) values.push_back(core::rule_to_value(rule));
        return values;
    };
    // Going from A1, A2 to A2, A1 keeps A. An identifier found in one list only compares some
    // values with none, so it stays.
    std::erase_if(bundles, [&](const std::string& bundle) {
        return rules_of(old_rules, bundle) == rules_of(new_rules, bundle);
    });
    return bundles;
}

}  // namespace korvix_engine::service
