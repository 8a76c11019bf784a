#pragma once
// The per-display choices of the Layout pane: whether the engine manages a
// screen, the strip direction of a screen and of the Space it shows, the
// anchors of a screen's rows and which search jumps open its group.
//
// Screens are keyed by their display number in decimal. A screen without a
// number (0) cannot be told from another such screen, so the pane lists no
// rows for it and it never counts as a managed display.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/ports/screens_port.h"
#include "app/core/settings/app_configuration.h"

namespace korvix_app::layout_pane {

// "Default" (or "Same as display" for a Space) removes the entry.
enum class AxisChoice : std::uint8_t { inherit, horizontal, vertical };

struct DisplayChoices {
    static std::string key(std::int64_t displayID);
    // "<display id>:<space id>".
    static std::string spaceKey(std::int64_t displayID, std::int64_t spaceID);
    // The screens that get rows: those with a display number, in the system's order.
    static std::vector<ports::Screen> listed(const std::vector<ports::Screen>& screens);

    // An absent entry means managed.
    static bool managed(const settings::AppConfiguration& configuration, std::int64_t displayID);
    // The configuration with the display switched on (its entry removed) or
    // off (false stored); none when that would leave none of the connected
    // displays managed (switched-off displays not connected are not counted).
    static std::optional<settings::AppConfiguration> managing(const settings::AppConfiguration& configuration,
                                                              std::int64_t displayID, bool on,
                                                              const std::vector<std::int64_t>& connected);
    static constexpr std::string_view lastDisplayNotice =
        "At least one display must be enabled. Use Pause to stop managing all displays.";

    static AxisChoice axisChoice(const std::map<std::string, settings::LayoutAxis>& axes, const std::string& key);
    static void choose(std::map<std::string, settings::LayoutAxis>& axes, const std::string& key, AxisChoice choice);

    // The first screen's rows carry the plain anchor, the others the anchor, "." and their number.
    static std::string anchor(std::string_view base, bool first, std::int64_t displayID);
    // A search jump opens only the first screen's group, and only for an
    // anchor inside it ("displays." but not the header's "displays.enabled").
    static bool revealOpens(bool first, const std::optional<std::string>& highlighted);
    // The engine's entry for the display: the first with its number.
    static const engine_link::EngineState::Display* engineEntry(const engine_link::EngineState* state,
                                                                std::int64_t displayID);
    // "1512 × 982": the whole points of the frame.
    static std::string sizeText(double width, double height);
};

}  // namespace korvix_app::layout_pane
