/*
 * Reads and edits the per-display settings, which are maps keyed by text made from display and
 * Space numbers. For both the enabled flags and the axes a missing entry stands for the default,
 * so returning to the default erases the entry instead of storing a value. The functions keep no
 * state: `managing` returns an edited copy, while `choose` changes the map it is given.
 */
#include "app/core/layout_pane/display_choices.h"

#include <cmath>

namespace korvix_app::layout_pane {

using settings::AppConfiguration;
using settings::LayoutAxis;

std::string DisplayChoices::key(std::int64_t displayID) { return std::to_string(displayID); }

std::string DisplayChoices::spaceKey(std::int64_t displayID, std::int64_t spaceID) {
    return std::to_string(displayID) + ":" + std::to_string(spaceID);
}

std::vector<ports::Screen> DisplayChoices::listed(const std::vector<ports::Screen>& screens) {
    std::vector<ports::Screen> out;
    for (const auto& screen : screens)
        if (screen.displayID != 0) out.push_back(screen);
    return out;
}

bool DisplayChoices::managed(const AppConfiguration& configuration, std::int64_t displayID) {
    const auto found = configuration.enabledDisplays.find(key(displayID));
    return found == configuration.enabledDisplays.end() || found->second;
}

std::optional<AppConfiguration> DisplayChoices::managing(const AppConfiguration& configuration,
                                                         std::int64_t displayID, bool on,
                                                         const std::vector<std::int64_t>& connected) {
    // Work on a copy, so a refused change leaves the caller's configuration as it was.
    AppConfiguration next = configuration;
    if (on)
        next.enabledDisplays.erase(key(displayID));
    else
        next.enabledDisplays[key(displayID)] = false;
    // With no entries left every display is managed, so the change is accepted even if `connected`
    // is empty.
    if (next.enabledDisplays.empty()) return next;
    // One connected display without a false entry is enough. With "2" already false, switching off
    // 1 while 1 and 2 are connected finds both false and returns none.
    for (std::int64_t id : connected) {
        if (id == 0) continue;
        const auto found = next.enabledDisplays.find(key(id));
        if (found == next.enabledDisplays.end() || found->second) return next;
    }
    return std::nullopt;
}

AxisChoice DisplayChoices::axisChoice(const std::map<std::string, LayoutAxis>& axes, const std::string& key) {
    const auto found = axes.find(key);
    if (found == axes.end()) return AxisChoice::inherit;
    return found->second == LayoutAxis::vertical ? AxisChoice::vertical : AxisChoice::horizontal;
}

void DisplayChoices::choose(std::map<std::string, LayoutAxis>& axes, const std::string& key, AxisChoice choice) {
    switch (choice) {
        case AxisChoice::inherit: axes.erase(key); break;
        case AxisChoice::horizontal: axes[key] = LayoutAxis::horizontal; break;
        case AxisChoice::vertical: axes[key] = LayoutAxis::vertical; break;
    }
}

std::string DisplayChoices::anchor(std::string_view base, bool first, std::int64_t displayID) {
    std::string anchor(base);
    if (!first) anchor += "." + key(displayID);
    return anchor;
}

bool DisplayChoices::revealOpens(bool first, const std::optional<std::string>& highlighted) {
    // The optional is tested before it is dereferenced; the order of these conditions matters.
    return first && highlighted && highlighted->starts_with("displays.") && *highlighted != "displays.enabled";
}

const engine_link::EngineState::Display* DisplayChoices::engineEntry(const engine_link::EngineState* state,
                                                                     std::int64_t displayID) {
    if (!state) return nullptr;
    // The result points into `state->displays`, so it must not be kept after the state is
    // destroyed or its list changes.
    for (const auto& display : state->displays)
        if (display.id == displayID) return &display;
    return nullptr;
}

std::string DisplayChoices::sizeText(double width, double height) {
    // Converting NaN or infinity to an integer is undefined in C++, so these become 0. Fractions
    // are cut, not rounded: 1512.7 gives 1512.
    const auto whole = [](double v) { return std::isfinite(v) ? static_cast<std::int64_t>(std::trunc(v)) : 0; };
    return std::to_string(whole(width)) + " \u00d7 " + std::to_string(whole(height));
}

}  // namespace korvix_app::layout_pane
