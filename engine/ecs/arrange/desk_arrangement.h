#pragma once
// The "arrange-desk" request: up to 16 displays, each an ordered list of
// columns naming the windows they hold, how they are grouped and how wide they
// are. The request is read in full before anything changes; then each
// display's strip is rebuilt with the desk's columns first and its other
// columns after them.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "ecs/entity.h"
#include "ecs/world.h"
#include "engine/ecs/arrange/fixed_layout_systems.h"
#include "base/json/value.h"
#include "engine/layout/layout_strip.h"

namespace korvix_engine::arrange {

inline constexpr std::size_t kMaxDeskDisplays = 16;
inline constexpr std::size_t kMaxDeskColumns = 64;
inline constexpr std::size_t kMaxDeskColumnWindows = 32;

enum class DeskColumnLayout : std::uint8_t { Single = 0, Stack = 1, Tabs = 2 };

struct DeskRequestColumn {
    std::vector<std::int32_t> windows;  // window-server ids
    DeskColumnLayout layout = DeskColumnLayout::Single;
    std::optional<double> size_ratio;   // of the usable width (height on a vertical strip)
    friend bool operator==(const DeskRequestColumn&, const DeskRequestColumn&) = default;
};

struct DeskRequestDisplay {
    std::optional<std::uint32_t> display_id;  // none: the display in use
    std::vector<DeskRequestColumn> columns;
    friend bool operator==(const DeskRequestDisplay&, const DeskRequestDisplay&) = default;
};

// The request's arguments: a "displays" list, or the whole value as one display.
korvix::Result<std::vector<DeskRequestDisplay>> parse_desk_request(const korvix::json::Value& args);
korvix::Result<DeskRequestDisplay> parse_desk_display(const korvix::json::Value& display);
korvix::Result<DeskRequestColumn> collect_desk_column_windows(const korvix::json::Value& column);

// Records the strip as the current strip of every window of the strip that is in `windows`.
void map_strip_windows(std::unordered_map<layout::Entity, layout::Entity>& strip_of, const std::unordered_set<layout::Entity>& windows,
                       const layout::LayoutStrip& strip, layout::Entity strip_entity);

// Applies a desk. Success without a change when nothing resolves; the undo
// snapshot is taken only when something will change. Fails, changing nothing,
// with the parser's text or "A window is in full screen on that display".
korvix::Status arrange_desk(ecs::World& world, const korvix::json::Value& args, const UndoSnapshot& snapshot = {});

}  // namespace korvix_engine::arrange
