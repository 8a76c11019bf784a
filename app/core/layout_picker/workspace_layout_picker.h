#pragma once
// The layout picker's decisions for one scope of the configuration (the
// default layout, one display's, or one Space's): the policy in force there,
// the mode cards and slot choice it offers, what a choice or "inherit" writes,
// and the temporary layout Focus button.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/settings/app_configuration.h"

namespace korvix_app::store {
class AppStore;
}

namespace korvix_app::layout_picker {

struct LayoutScope {
    enum class Kind : std::uint8_t { defaultLayout, display, space };
    Kind kind = Kind::defaultLayout;
    std::int64_t displayID = 0;
    std::int64_t spaceID = 0;
    friend bool operator==(const LayoutScope&, const LayoutScope&) = default;

    // A Space without a display is the default layout.
    static LayoutScope make(std::optional<std::int64_t> displayID, std::optional<std::int64_t> spaceID);
    std::string displayKey() const { return std::to_string(displayID); }
    std::string spaceKey() const { return std::to_string(displayID) + ":" + std::to_string(spaceID); }
    // "default", "display.2", "space.2.7".
    std::string identifier() const;

    // The policy in force for the scope.
    settings::LayoutPolicy effective(const settings::AppConfiguration& configuration) const;
    // The configuration with the scope's own policy set to the mode and slots.
    settings::AppConfiguration choosing(settings::AppConfiguration configuration, settings::LayoutMode mode,
                                        std::int64_t slots) const;
    // The configuration without the scope's own entry (the default scope has none).
    settings::AppConfiguration inheriting(settings::AppConfiguration configuration) const;
};

struct ModeCard {
    settings::LayoutMode mode = settings::LayoutMode::strip;
    std::string title;  // localised
    std::string word;  // "strip", "grid", "columns"
    bool selected = false;
    bool enabled = true;
    std::string accessibilityLabel;
    std::string identifier;  // "layout.mode.<scope>.<word>"
    friend bool operator==(const ModeCard&, const ModeCard&) = default;
};

struct FocusButton {
    std::string title;  // "Focus window" or "Leave Focus"
    bool enabled = false;
    bool leaves = false;  // sends "exit-focus"
    friend bool operator==(const FocusButton&, const FocusButton&) = default;
};

// What the picker shows for a scope now.
struct LayoutPickerModel {
    LayoutScope scope;
    bool compact = false;
    settings::LayoutPolicy policy;
    bool fixedLayoutsSupported = true;
    std::array<ModeCard, 3> cards;
    std::string rowLabel;  // "Default layout", "Layout for this display", "Layout for this Space"
    std::string rowIdentifier;  // "layout.scope.<scope>"
    bool showsSlots = false;  // Grid or Columns in force
    std::optional<std::string> slotsFootnote;  // not in the compact form
    std::optional<std::string> inheritTitle;  // "Use display layout" / "Use default layout", not compact
    std::optional<FocusButton> focus;  // not compact; while running with layout Focus
    friend bool operator==(const LayoutPickerModel&, const LayoutPickerModel&) = default;

    static LayoutPickerModel make(const settings::AppConfiguration& configuration,
                                  const engine_link::EngineState* state, bool running, bool hasWindowTarget,
                                  LayoutScope scope, bool compact);
    static LayoutPickerModel make(const store::AppStore& store, LayoutScope scope, bool compact);

    // The slot counts offered.
    static constexpr std::array<std::int64_t, 4> slotChoices = {1, 2, 3, 4};
    static std::string_view word(settings::LayoutMode mode);
    static std::string title(settings::LayoutMode mode);
};

// The picker's actions, through the store.
struct LayoutPickerActions {
    static void choose(store::AppStore& store, const LayoutScope& scope, settings::LayoutMode mode,
                       std::int64_t slots);
    static void inherit(store::AppStore& store, const LayoutScope& scope);
    // Reads the state when the task runs: leaves Focus when it is on, else
    // enters it for the window that is the target now.
    static void toggleFocus(store::AppStore& store);
};

}  // namespace korvix_app::layout_picker
