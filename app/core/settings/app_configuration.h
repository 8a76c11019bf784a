#pragma once
// The user's layout configuration as the application holds, stores and edits
// it: the object under "configuration" in settings.json, the configuration of
// every profile and the content of exported profile files. A plain value;
// its limits are checked by validated(), never on assignment.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/coding/decoding.h"
#include "app/core/settings/configuration_error.h"
#include "app/core/settings/configuration_types.h"
#include "app/core/settings/shortcut_binding.h"
#include "app/core/settings/window_rule.h"
#include "base/result.h"
#include "base/json/value.h"

namespace korvix_app::settings {

struct LayoutProfile;

struct AppConfiguration {
    static constexpr std::string_view defaultBorderColor = "#9CD7B5";
    static constexpr double defaultNewWindowWidth = 0.667;

    LayoutAxis axis = LayoutAxis::horizontal;
    LayoutMode layoutMode = LayoutMode::strip;
    std::int64_t layoutSlots = 4;
    // Keyed by display key ("<display id>") and workspace key ("<display id>:<Space id>").
    std::map<std::string, LayoutPolicy> displayLayouts;
    std::map<std::string, LayoutPolicy> workspaceLayouts;
    double gap = 12;
    double animationMilliseconds = 180;
    bool focusFollowsMouse = false;
    bool mouseFollowsFocus = false;
    CenterMode centerMode = CenterMode::overflow;
    double edgePadding = 0;  // 0: the same as the gap
    std::int64_t gestureFingers = 3;
    bool snapToWindows = true;
    DragModifier dragModifier = DragModifier::controlCommand;
    std::string borderColor = std::string(defaultBorderColor);
    double newWindowWidth = defaultNewWindowWidth;
    bool focusBorder = false;
    bool dimInactive = false;
    bool modifierScroll = true;
    bool trackpadGestures = false;
    bool reducedMotion = false;
    std::map<std::string, bool> enabledDisplays;  // false switches a display off
    std::map<std::string, LayoutAxis> displayAxes;
    std::map<std::string, LayoutAxis> workspaceAxes;
    std::vector<WindowRule> rules;
    std::vector<ShortcutBinding> shortcuts = defaultShortcuts();

    friend bool operator==(const AppConfiguration&, const AppConfiguration&) = default;

    // The shortcut catalog's default bindings, one per action in catalog order.
    static std::vector<ShortcutBinding> defaultShortcuts();

    // The lenient reader of settings, profiles and imported files: missing or
    // null keys keep their defaults, unknown keys are ignored, a value of the
    // wrong type or an unknown word fails (an unknown drag modifier becomes
    // ctrlCmd), and the stored shortcuts are repaired and completed.
    static coding::Decoded<AppConfiguration> decode(const coding::json::Node& node);
    // All 26 keys, always; nothing validated or normalised.
    korvix::json::Value encode() const;

    // Validation: the configuration's own limits, checked before it is stored
    // or sent. With the configuration it replaces, unchanged rules and
    // shortcuts are not checked again. The first failure is the error.
    korvix::Result<void, ConfigurationError> validated(const AppConfiguration* changedFrom = nullptr) const;
    // "<u32>:<u64>", both decimal.
    static bool isWorkspaceKey(std::string_view key);
    korvix::Result<void, ConfigurationError> validateRules() const;
    korvix::Result<void, ConfigurationError> validateShortcuts() const;
    static korvix::Result<void, ConfigurationError> validateGrid(std::string_view grid, bool floating);

    // Derived views.
    // The layout in force on a display, or on one of its Spaces.
    LayoutPolicy layoutPolicy(std::int64_t displayID, std::optional<std::int64_t> spaceID = std::nullopt) const;
    // Whether windows there form a strip that runs vertically.
    bool hasVerticalStrip(std::int64_t displayID, std::optional<std::int64_t> spaceID = std::nullopt) const;
    // Whether any strip of the configuration runs vertically.
    bool usesVerticalAxis() const;
    // A copy without this Mac's data: no per-display or per-workspace layouts
    // and axes, no enabled-display map, no display id in any rule.
    AppConfiguration portable() const;
    // What this configuration becomes when a profile with that configuration
    // is applied: the profile's, with this Mac's display choices kept.
    AppConfiguration applying(const AppConfiguration& profileConfiguration) const;
    // Whether applying the profile would change nothing.
    bool isApplied(const LayoutProfile& profile) const;
};

// The stored shortcuts as reading repairs them: each binding's chords
// normalised (unparseable ones, those with more than four modifiers and those
// without a primary modifier that are no function key dropped, repeats
// dropped), then the list completed with the catalog's missing actions.
std::vector<ShortcutBinding> repairedShortcuts(std::vector<ShortcutBinding> bindings);

// Three named gap sizes offered by the Layout pane; never stored, recognised
// from the numbers.
enum class GapPreset : std::uint8_t { none, comfortable, roomy };
std::string_view title(GapPreset preset);  // English, shown through L
double points(GapPreset preset);
// The preset in force: an edge padding of exactly 0 and a gap of exactly 0, 12 or 24.
std::optional<GapPreset> matchingGapPreset(const AppConfiguration& configuration);
// Puts the preset's gap into the configuration, with edge padding 0.
void apply(GapPreset preset, AppConfiguration& configuration);

}  // namespace korvix_app::settings

namespace korvix_app::coding {
template <>
struct EnumWords<settings::GapPreset> {
    static constexpr std::array<std::string_view, 3> words = {"none", "comfortable", "roomy"};
};
}  // namespace korvix_app::coding
