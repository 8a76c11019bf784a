#pragma once
// One connected display: its id, bounds, menu-bar height (with an optional
// override from the configuration) and notch height, with the UUID conversions
// and the usable-area computation.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/option_handle.h"
#include "engine/manager/frame.h"
#include "engine/manager/macos_alias.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/macos/display_port.h"
#include "engine/platform/macos/window_server_port.h"

namespace korvix_engine::manager {

// Where the Dock sits and how much room it takes.
struct DockPosition {
    enum class Edge : std::uint8_t { Bottom, Left, Right, Hidden };
    Edge edge = Edge::Hidden;
    std::int32_t size = 0;
    friend bool operator==(const DockPosition&, const DockPosition&) = default;
};

}  // namespace korvix_engine::manager

namespace korvix_engine::manager::display {

using platform::EngineResult;

struct Display {
    macos::DisplayId id = 0;
    Frame bounds;
    std::uint32_t menubar_height = 0;
    std::optional<std::uint32_t> menubar_height_override;
    std::uint32_t notch_height = 0;
    friend bool operator==(const Display&, const Display&) = default;

    // The display's UUID as text.
    static EngineResult<std::string> uuid_from_id(macos::DisplayPort& displays, macos::DisplayId id);
    // The display of a UUID text.
    static EngineResult<macos::DisplayId> id_from_uuid(macos::DisplayPort& displays, std::string_view uuid);
};

// The band at the top of a display that windows do not cover: the menu bar
// (its configured height when there is one) or the notch, whichever is taller.
std::int32_t top_inset(const Display& display);

// The display's bounds with that band cut off.
Frame frame_below_menu_bar(const Display& display);

// The usable area: the bounds less the menu bar (or the notch, whichever is
// taller), the configured paddings and the Dock.
Frame actual_display_bounds(const Display& display, const std::optional<DockPosition>& dock,
                            const config::Config& config);

// The Space ids of a display in the window server's managed-Spaces description:
// the first entry named "Main" or the display's UUID; none without a match or
// without a "Spaces" array. Negative and non-numeric ids are skipped.
std::optional<std::vector<macos::SpaceId>> display_spaces(std::span<const macos::ManagedDisplay> managed,
                                                          std::string_view uuid);

}  // namespace korvix_engine::manager::display

namespace korvix_engine::manager {
using display::Display;
}
