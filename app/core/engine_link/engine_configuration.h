#pragma once
// The configuration the engine reports it runs with (the "config" member of its
// state document), as the engine holds it after its own normalisation.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/core/settings/app_configuration.h"
#include "app/core/settings/configuration_types.h"

namespace korvix_app::engine_link {

struct EngineConfiguration {
    struct Rule {
        std::string bundleId;
        bool floating = false;
        std::optional<double> widthRatio;
        std::optional<std::int64_t> index;
        std::optional<std::string> grid;
        std::optional<bool> dontFocus;
        std::optional<std::string> titleRegex;
        std::optional<std::uint32_t> displayId;
        std::optional<double> heightRatio;
        std::optional<std::int64_t> workspace;
        friend bool operator==(const Rule&, const Rule&) = default;
    };

    // The engine chords of one action; in JSON one string (empty: none) or a list.
    struct Bindings {
        std::vector<std::string> values;
        friend bool operator==(const Bindings&, const Bindings&) = default;
    };

    settings::LayoutAxis axis = settings::LayoutAxis::horizontal;
    std::optional<settings::LayoutMode> layoutMode;
    std::optional<std::int64_t> layoutSlots;
    std::optional<std::map<std::string, settings::LayoutPolicy>> displayLayouts;
    std::optional<std::map<std::string, settings::LayoutPolicy>> workspaceLayouts;
    double gap = 0;
    double animationMs = 0;
    bool focusFollowsMouse = false;
    bool borderEnabled = false;
    bool dimInactive = false;
    bool reducedMotion = false;
    bool trackpadGestures = false;
    bool modifierScroll = false;
    std::vector<std::uint32_t> enabledDisplays;
    std::map<std::string, settings::LayoutAxis> displayAxes;
    std::optional<std::map<std::string, settings::LayoutAxis>> workspaceAxes;
    std::map<std::string, Bindings> shortcuts;
    std::vector<Rule> rules;
    std::optional<bool> mouseFollowsFocus;
    std::optional<settings::CenterMode> centerMode;
    std::optional<double> edgePadding;
    std::optional<std::int64_t> gestureFingers;
    std::optional<bool> snapToWindows;
    std::optional<std::string> dragModifier;  // not checked when read
    std::optional<std::string> borderColor;
    std::optional<double> newWindowWidth;

    friend bool operator==(const EngineConfiguration&, const EngineConfiguration&) = default;

    // The engine's values folded over the application's configuration: what
    // the engine reports wins; what only the application keeps (display
    // switches, rule ids, binding order and chord spelling) comes from
    // `preserving`. The animation time is kept while the engine reports
    // reduced motion (it then reports 0), a binding whose action the engine
    // does not report keeps its chords, and every folded rule has an id of
    // its own.
    settings::AppConfiguration appConfiguration(const settings::AppConfiguration& preserving) const;
};

}  // namespace korvix_app::engine_link
