#pragma once
// Scrolling a strip so that a chosen window can be seen: the reshuffle target
// (smallest move, centring mode, manual offsets, hidden-share tolerance) and
// the plain keep-visible offset. Both move the strip, never the window.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/config_enums.h"
#include "engine/layout/geometry.h"
#include "engine/layout/strip_column.h"

namespace korvix_engine::layout {

struct ReshuffleOptions {
    core::CenterMode center_mode = core::CenterMode::Never;
    bool continuous_swipe = true;
    double window_hidden_ratio = 0.0;  // 0 … 1
    std::int32_t sliver_width = 5;
};

// A column head and its extent (width) in points.
struct ColumnExtent {
    Entity head;
    std::int32_t extent = 0;
    friend bool operator==(const ColumnExtent&, const ColumnExtent&) = default;
};

// A recorded extent still matches while it differs by at most this much.
inline constexpr std::int32_t kManualOffsetTolerance = 2;

struct ReshuffleInput {
    Rect usable;
    // The window's effective rectangle: pending move and resize targets when
    // present, else its position and bounds.
    Point window_origin;
    Size window_size;
    Point layout_position;
    Point strip_position;  // the strip's Position
    Point strip_offset;    // the pending strip move's target, else its Position
    // The strip's far edge in its own coordinates; none for an empty strip.
    std::optional<std::int32_t> far_edge;
    // The extents recorded by a centre or snap command, when the strip has them.
    std::optional<std::span<const ColumnExtent>> manual_offset;
    std::span<const ColumnExtent> column_extents;
};

enum class ManualOffset : std::uint8_t { None, Kept, Stale };

struct ReshuffleDecision {
    ManualOffset manual = ManualOffset::None;
    // Where to move the strip; none when it stays.
    std::optional<Point> target;
    friend bool operator==(const ReshuffleDecision&, const ReshuffleDecision&) = default;
};

ReshuffleDecision reshuffle_target(const ReshuffleInput& in, const ReshuffleOptions& options);

// True while the recorded extents still describe the strip's columns.
bool manual_extents_match(std::span<const ColumnExtent> recorded, std::span<const ColumnExtent> current);

// The strip offset that puts the window fully inside the usable rectangle by
// the smallest move; none when it is already inside.
std::optional<Point> ensure_visible_offset(const Rect& usable, Point strip_offset, Point layout_position,
                                           Size bounds);

}  // namespace korvix_engine::layout
