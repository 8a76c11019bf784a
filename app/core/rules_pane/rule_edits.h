#pragma once
// What each control of the rule editor does to its rule, and the fixed
// choices it offers. Every edit goes to the rule with the editor's id in a
// copy of the configuration; an edit of a rule that is gone, or one that
// changes nothing, gives no configuration, so nothing is sent.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/ids/uuid.h"
#include "app/core/settings/app_configuration.h"
#include "app/core/settings/window_rule.h"

namespace korvix_app::rules_pane {

struct PlacementPreset {
    std::string_view title;  // English
    std::string_view grid;   // "" is "App default": no grid
};

struct RuleEdits {
    static constexpr double initialHeight = 0.7;
    static constexpr std::int64_t lastPosition = 1001;  // index 1000, the store's limit

    // The rule with that id in the configuration; none when it is gone.
    static const settings::WindowRule* find(const settings::AppConfiguration& configuration, const ids::Uuid& id);
    static std::optional<settings::AppConfiguration> editing(const settings::AppConfiguration& configuration,
                                                             const ids::Uuid& id,
                                                             const std::function<void(settings::WindowRule&)>& edit);

    // Off also drops the grid (only a floating rule may have one).
    static void setFloating(settings::WindowRule& rule, bool on);
    // Off is stored as false.
    static void setOpensInBackground(settings::WindowRule& rule, bool on);
    // 0: App default.
    static void setDisplay(settings::WindowRule& rule, std::uint32_t displayID);
    static void setWorkspace(settings::WindowRule& rule, std::int64_t workspace);
    // "": App default.
    static void setPlacement(settings::WindowRule& rule, std::string_view grid);
    // Rounded to the nearest 0.05, halves away from zero.
    static void setPreferredWidth(settings::WindowRule& rule, double width);
    // On starts at the first place.
    static void setFixedPosition(settings::WindowRule& rule, bool on);
    // Position 1 is index 0; held within 1 and lastPosition.
    static void setPosition(settings::WindowRule& rule, std::int64_t position);
    // Empty removes the pattern; any other text is kept exactly as typed.
    static void setTitlePattern(settings::WindowRule& rule, const std::string& pattern);
    static void setInitialHeight(settings::WindowRule& rule, bool on);
    static void setHeight(settings::WindowRule& rule, double height);

    static const std::array<PlacementPreset, 6>& placements();
    // "65%": the whole number part of the height in hundredths.
    static std::string heightText(double heightRatio);
};

}  // namespace korvix_app::rules_pane
