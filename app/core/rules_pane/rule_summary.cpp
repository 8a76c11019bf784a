/*
 * Collects the phrases that apply to a rule in a fixed order and joins them with a dot, so a rule
 * with one phrase gets no separator.
 */
#include "app/core/rules_pane/rule_summary.h"

#include <vector>

#include "app/core/controls/percent.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"

namespace korvix_app::rules_pane {

using localization::L;

std::string RuleSummary::text(const settings::WindowRule& rule) {
    std::vector<std::string> parts;
    // One of these two phrases is always added, so the line has at least one part. The width is
    // left out for a floating rule.
    if (rule.floating)
        parts.push_back(L("Floats"));
    else
        parts.push_back(localization::formatText(L("%@ wide"), controls::Percent::text(rule.preferredWidth)));
    // An unset value counts as false.
    if (rule.dontFocus.value_or(false)) parts.push_back(L("Opens in the background"));
    if (rule.workspace && !rule.floating) parts.push_back(localization::formatCount(L("Workspace %d"), *rule.workspace));
    if (rule.titleRegex && !rule.titleRegex->empty()) parts.push_back(L("Some windows only"));
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += " \u00b7 ";
        joined += part;
    }
    return joined;
}

}  // namespace korvix_app::rules_pane
