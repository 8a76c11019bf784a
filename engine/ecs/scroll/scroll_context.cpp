/*
 * Turns configuration, the active display and window components into the plain numbers that the
 * scrolling calculations take. Settings are clamped and copied out of the configuration, the
 * display is reduced to its usable area, and column heads become spans along the strip's axis.
 * Anything that can't be measured yet is returned as an empty optional or left out, so callers
 * have to handle its absence.
 */
#include "engine/ecs/scroll/scroll_context.h"

#include <algorithm>

#include "engine/core/motion_settings.h"
#include "engine/core/option_view.h"
#include "engine/ecs/scroll/swipe_input.h"

namespace korvix_engine::scroll {

ScrollSettings scroll_settings(const config::Config& config) {
    ScrollSettings settings;
    // Both readers below use this one snapshot, so the resulting settings agree with each other.
    // The local also keeps it alive while they refer to it.
    const auto snapshot = config.snapshot();
    const config::MotionSettings motion = config::motion_settings(*snapshot);
    settings.sensitivity = layout::clamp_sensitivity(motion.sensitivity);
    settings.deceleration = layout::clamp_deceleration(motion.deceleration);
    settings.finger_count = motion.finger_count;
    settings.direction_flag = motion.direction == config::SwipeGestureDirection::Reversed;
    settings.continuous = motion.continuous;
    settings.snap = motion.snap;
    settings.center_mode = config::OptionView(*snapshot).center_mode();
    return settings;
}

layout::AxisBounds ScrollDisplay::usable_along(core::LayoutAxis axis) const {
    if (axis == core::LayoutAxis::Vertical) return {usable.min.y, usable.max.y};
    return {usable.min.x, usable.max.x};
}

double ScrollDisplay::usable_extent(core::LayoutAxis axis) const {
    return static_cast<double>(usable_along(axis).extent());
}

double ScrollDisplay::display_extent(core::LayoutAxis axis) const {
    // Only the vertical extent loses the top inset: a frame 900 high with an inset of 30 gives
    // 870, while the width is returned whole.
    if (axis == core::LayoutAxis::Vertical) return static_cast<double>(layout::height_of(frame)) - top_inset;
    return static_cast<double>(layout::width_of(frame));
}

std::optional<ScrollDisplay> active_scroll_display(const ActiveDisplayQuery& displays,
                                                   const std::optional<ecs::Res<model::DockPosition>>& dock,
                                                   const config::Config& config) {
    // Only the first match of the query is used, and with no active display there is no result.
    auto first = displays.first();
    if (!first) return std::nullopt;
    auto [display, display_dock] = *first;
    std::optional<model::DockPosition> dock_position;
    // The display's own dock position wins over the global resource. With neither, the bounds are
    // computed with no dock position given.
    if (display_dock) {
        dock_position = *display_dock;
    } else if (dock) {
        dock_position = **dock;
    }
    const layout::Rect usable = manager::display::actual_display_bounds(display, dock_position, config);
    return ScrollDisplay{usable, display.bounds, manager::display::top_inset(display)};
}

std::optional<std::int32_t> head_extent(const HeadFrameQuery& frames, layout::Entity window, core::LayoutAxis axis) {
    auto frame = frames.get(window);
    if (!frame) return std::nullopt;
    auto [bounds, layout_position, resize] = *frame;
    (void)layout_position;
    // A pending resize wins over the current bounds, so a window 800 wide that is being resized to
    // 1000 already measures 1000.
    if (resize) return along(axis, resize->width, resize->height);
    return along(axis, bounds.width, bounds.height);
}

std::optional<layout::AxisSpan> head_span(const HeadFrameQuery& frames, layout::Entity window, core::LayoutAxis axis) {
    auto frame = frames.get(window);
    if (!frame) return std::nullopt;
    auto [bounds, layout_position, resize] = *frame;
    // Unlike head_extent, this needs a layout position, since a span without an origin can't be
    // placed. The origin comes from the layout and not from the bounds.
    if (!layout_position) return std::nullopt;
    const std::int32_t extent =
        resize ? along(axis, resize->width, resize->height) : along(axis, bounds.width, bounds.height);
    return layout::AxisSpan{along(axis, layout_position->x, layout_position->y), extent};
}

std::vector<layout::AxisSpan> head_spans(const layout::LayoutStrip& strip, const HeadFrameQuery& frames, core::LayoutAxis axis) {
    std::vector<layout::AxisSpan> spans;
    // Heads without a span are skipped, so the result can be shorter than the strip and an index
    // in it need not match a column index.
    for (layout::Entity head : strip.column_heads())
        if (auto span = head_span(frames, head, axis)) spans.push_back(*span);
    return spans;
}

std::optional<layout::ViewportRange> strip_viewport_range(const layout::LayoutStrip& strip, const HeadFrameQuery& frames,
                                                  layout::AxisBounds usable, bool continuous) {
    // Has to come first, because front and back must not be called on an empty list.
    if (strip.columns().empty()) return std::nullopt;
    const auto last_head = strip.columns().back().head();
    const auto first_head = strip.columns().front().head();
    if (!last_head) return std::nullopt;
    // A last head without a layout position does not end the function; the empty span is passed
    // on, as is a missing first origin.
    const std::optional<layout::AxisSpan> last = head_span(frames, *last_head, strip.axis);
    std::optional<std::int32_t> first_origin;
    if (first_head) {
        if (auto first = head_span(frames, *first_head, strip.axis)) first_origin = first->origin;
    }
    return layout::viewport_range(continuous, usable, last, first_origin);
}

}  // namespace korvix_engine::scroll
