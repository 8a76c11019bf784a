// The derived views of a configuration: pure functions of its fields.
#include <charconv>
#include <set>

#include "app/core/settings/app_configuration.h"
#include "app/core/settings/layout_profile.h"

namespace korvix_app::settings {

namespace {

// The map lookups compare text, so this has to spell a key as the maps do: display 1 and Space 5
// give "1:5".
std::string workspaceKeyOf(std::int64_t displayID, std::int64_t spaceID) {
    return std::to_string(displayID) + ":" + std::to_string(spaceID);
}

// A signed 64-bit decimal integer, the whole text (an optional sign, digits).
std::optional<std::int64_t> signedDecimal(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// The most specific entry wins: Space, then display, then the general setting. Mode and slots come
// from the same entry and are not mixed between levels.
LayoutPolicy AppConfiguration::layoutPolicy(std::int64_t displayID, std::optional<std::int64_t> spaceID) const {
    if (spaceID) {
        if (auto found = workspaceLayouts.find(workspaceKeyOf(displayID, *spaceID)); found != workspaceLayouts.end()) {
            return found->second;
        }
    }
    if (auto found = displayLayouts.find(std::to_string(displayID)); found != displayLayouts.end()) {
        return found->second;
    }
    return LayoutPolicy{layoutMode, layoutSlots};
}

// Layout and axis fall back separately, so a Space can take its strip mode from the display and
// its axis from its own entry. An axis stored for a place in grid or columns mode has no effect.
bool AppConfiguration::hasVerticalStrip(std::int64_t displayID, std::optional<std::int64_t> spaceID) const {
    if (layoutPolicy(displayID, spaceID).mode != LayoutMode::strip) return false;
    if (spaceID) {
        if (auto found = workspaceAxes.find(workspaceKeyOf(displayID, *spaceID)); found != workspaceAxes.end()) {
            return found->second == LayoutAxis::vertical;
        }
    }
    if (auto found = displayAxes.find(std::to_string(displayID)); found != displayAxes.end()) {
        return found->second == LayoutAxis::vertical;
    }
    return axis == LayoutAxis::vertical;
}

bool AppConfiguration::usesVerticalAxis() const {
    // Settles the question for displays no map names; the loops below ask about the named ones.
    if (layoutMode == LayoutMode::strip && axis == LayoutAxis::vertical) return true;
    // Keys from both maps are needed, as either can bring about a vertical strip. With general
    // mode grid and axis vertical, a layout entry setting display "1" to strip is enough.
    std::set<std::string> displayKeys;
    for (const auto& entry : displayAxes) displayKeys.insert(entry.first);
    for (const auto& entry : displayLayouts) displayKeys.insert(entry.first);
    for (const std::string& key : displayKeys) {
        if (auto display = signedDecimal(key); display && hasVerticalStrip(*display)) return true;
    }
    std::set<std::string> workspaceKeys;
    for (const auto& entry : workspaceAxes) workspaceKeys.insert(entry.first);
    for (const auto& entry : workspaceLayouts) workspaceKeys.insert(entry.first);
    for (const std::string& key : workspaceKeys) {
        std::vector<std::string_view> pieces;
        std::string_view rest = key;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            if (colon != 0) pieces.push_back(rest.substr(0, colon));
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
        // A key that does not split into two parts is passed over, since this view can also be
        // asked of a configuration that was not validated.
        if (pieces.size() != 2) continue;
        auto display = signedDecimal(pieces[0]);
        auto space = signedDecimal(pieces[1]);
        if (display && space && hasVerticalStrip(*display, *space)) return true;
    }
    return false;
}

AppConfiguration AppConfiguration::portable() const {
    AppConfiguration copy = *this;
    copy.enabledDisplays.clear();
    copy.displayAxes.clear();
    copy.workspaceAxes.clear();
    copy.displayLayouts.clear();
    copy.workspaceLayouts.clear();
    for (WindowRule& rule : copy.rules) rule.displayId.reset();
    return copy;
}

// portable() empties the five per-display and per-workspace maps, and this configuration's own
// maps then fill them. A new field tied to one Mac has to be handled in both methods, or applying
// a profile would overwrite it.
AppConfiguration AppConfiguration::applying(const AppConfiguration& profileConfiguration) const {
    AppConfiguration applied = profileConfiguration.portable();
    applied.enabledDisplays = enabledDisplays;
    applied.displayAxes = displayAxes;
    applied.workspaceAxes = workspaceAxes;
    applied.displayLayouts = displayLayouts;
    applied.workspaceLayouts = workspaceLayouts;
    return applied;
}

// Compares with the outcome of applying, so differing display maps in the profile do not count. A
// display id in one of this configuration's rules does, because applying would remove it.
bool AppConfiguration::isApplied(const LayoutProfile& profile) const {
    return *this == applying(profile.configuration);
}

}  // namespace korvix_app::settings
