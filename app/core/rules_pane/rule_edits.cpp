/*
 * Edits one window rule on a copy of the configuration and reports whether anything came of it.
 * The setters change just the rule they are handed, so they can run inside the callback given to
 * editing, which compares the rule before and after. Choices that mean the default arrive as 0 or
 * an empty string and are stored as empty optionals.
 */
#include "app/core/rules_pane/rule_edits.h"

#include <algorithm>
#include <cmath>

namespace korvix_app::rules_pane {

using settings::AppConfiguration;
using settings::WindowRule;

// Returns a pointer into the given configuration, good only while that object lives and its rules
// vector is not changed.
const WindowRule* RuleEdits::find(const AppConfiguration& configuration, const ids::Uuid& id) {
    for (const auto& rule : configuration.rules)
        if (rule.id == id) return &rule;
    return nullptr;
}

std::optional<AppConfiguration> RuleEdits::editing(const AppConfiguration& configuration, const ids::Uuid& id,
                                                   const std::function<void(WindowRule&)>& edit) {
    AppConfiguration next = configuration;
    for (auto& rule : next.rules) {
        if (rule.id != id) continue;
        // Kept so the result can be judged by value: a callback that sets a field to what it
        // already held counts as no change.
        const WindowRule before = rule;
        edit(rule);
        if (rule == before) return std::nullopt;
        return next;
    }
    return std::nullopt;
}

void RuleEdits::setFloating(WindowRule& rule, bool on) {
    rule.floating = on;
    // Switching on again does not bring the grid back.
    if (!on) rule.grid.reset();
}

void RuleEdits::setOpensInBackground(WindowRule& rule, bool on) { rule.dontFocus = on; }

void RuleEdits::setDisplay(WindowRule& rule, std::uint32_t displayID) {
    if (displayID == 0)
        rule.displayId.reset();
    else
        rule.displayId = displayID;
}

void RuleEdits::setWorkspace(WindowRule& rule, std::int64_t workspace) {
    if (workspace == 0)
        rule.workspace.reset();
    else
        rule.workspace = workspace;
}

void RuleEdits::setPlacement(WindowRule& rule, std::string_view grid) {
    if (grid.empty())
        rule.grid.reset();
    else
        rule.grid = std::string(grid);
}

void RuleEdits::setPreferredWidth(WindowRule& rule, double width) {
    // NaN and infinity leave the old width in place.
    if (!std::isfinite(width)) return;
    // Works in steps of a twentieth: 0.625 * 20 is 12.5, which rounds to 13, and 13 / 20 is 0.65.
    rule.preferredWidth = std::round(width * 20) / 20;
}

void RuleEdits::setFixedPosition(WindowRule& rule, bool on) {
    if (on)
        rule.index = 0;
    else
        rule.index.reset();
}

void RuleEdits::setPosition(WindowRule& rule, std::int64_t position) {
    // Clamping comes before the subtraction, so the lowest integers cannot overflow. 0 becomes 1
    // and then index 0; 1002 becomes 1001 and then index 1000.
    rule.index = std::clamp<std::int64_t>(position, 1, lastPosition) - 1;
}

void RuleEdits::setTitlePattern(WindowRule& rule, const std::string& pattern) {
    if (pattern.empty())
        rule.titleRegex.reset();
    else
        rule.titleRegex = pattern;
}

void RuleEdits::setInitialHeight(WindowRule& rule, bool on) {
    if (on)
        rule.heightRatio = initialHeight;
    else
        rule.heightRatio.reset();
}

void RuleEdits::setHeight(WindowRule& rule, double height) {
    // Stored unrounded, and also when no height was set before.
    if (std::isfinite(height)) rule.heightRatio = height;
}

const std::array<PlacementPreset, 6>& RuleEdits::placements() {
    static const std::array<PlacementPreset, 6> presets{{{"App default", ""},
                                                         {"Center", "4:4:1:1:2:2"},
                                                         {"Left half", "2:2:0:0:1:2"},
                                                         {"Right half", "2:2:1:0:1:2"},
                                                         {"Top half", "2:2:0:0:2:1"},
                                                         {"Bottom half", "2:2:0:1:2:1"}}};
    return presets;
}

std::string RuleEdits::heightText(double heightRatio) {
    // A hair above the product, so 0.29 reads 29% and not the 28 that 28.999… truncates to.
    const double hundredths = std::isfinite(heightRatio) ? std::floor(heightRatio * 100 + 1e-9) : 0;
    return std::to_string(static_cast<std::int64_t>(hundredths)) + "%";
}

}  // namespace korvix_app::rules_pane
