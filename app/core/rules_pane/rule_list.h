#pragma once
// The Apps pane's changes to the list of rules as a whole: a floating rule
// appended for a chosen application (one rule per application), a rule
// removed, rules reordered by a drag.

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/app_configuration.h"

namespace korvix_app::rules_pane {

// The items at the source positions moved, in their order, to just before
// the item that stood at `destination` (the count: the end). Positions
// outside the list are ignored.
template <class Item>
std::vector<Item> moved(const std::vector<Item>& items, const std::set<int>& sources, int destination) {
    std::vector<Item> moving;
    std::vector<Item> staying;
    int before = 0;  // staying items ahead of the destination
    for (int i = 0; i < int(items.size()); ++i) {
        if (sources.contains(i)) {
            moving.push_back(items[std::size_t(i)]);
        } else {
            staying.push_back(items[std::size_t(i)]);
            if (i < destination) ++before;
        }
    }
    staying.insert(staying.begin() + std::clamp(before, 0, int(staying.size())), moving.begin(), moving.end());
    return staying;
}

struct RuleList {
    static constexpr double newRuleWidth = 0.6;
    static constexpr std::string_view duplicateNotice = "This app already has a rule.";

    struct Adding {
        std::optional<settings::AppConfiguration> configuration;  // none: nothing to add
        bool duplicate = false;                                   // the application has a rule already
    };
    // A floating rule 0.6 wide with a new id at the end; nothing when the
    // application (exact identifier) has a rule, even one limited by a title pattern.
    static Adding adding(const settings::AppConfiguration& configuration, const std::string& bundleIdentifier);
    // Every rule with the id gone; none when there was none.
    static std::optional<settings::AppConfiguration> removing(const settings::AppConfiguration& configuration,
                                                              const ids::Uuid& id);
    // None when the order stays as it was.
    static std::optional<settings::AppConfiguration> moving(const settings::AppConfiguration& configuration,
                                                            const std::set<int>& sources, int destination);
    // The first rule whose id is not among `before`; none when nothing was added.
    static std::optional<ids::Uuid> added(const settings::AppConfiguration& configuration,
                                          const std::set<ids::Uuid>& before);
    static std::set<ids::Uuid> ids(const settings::AppConfiguration& configuration);
};

}  // namespace korvix_app::rules_pane
