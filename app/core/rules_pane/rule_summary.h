#pragma once
// The one line under an application's name in the Apps pane that says what
// its rule does: "Floats" or "60% wide", then whether its windows open in
// the background, the workspace of a tiled rule and whether a title pattern
// limits it, joined by " · ".

#include <string>

#include "app/core/settings/window_rule.h"

namespace korvix_app::rules_pane {

struct RuleSummary {
    // Localised.
    static std::string text(const settings::WindowRule& rule);
};

}  // namespace korvix_app::rules_pane
