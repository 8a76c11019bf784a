/*
 * Carries out four view commands by reading window frames from the Scene and passing position and
 * size changes to scene.commands. Centring and snapping share one path: frame_in_strip says where
 * the window stands, a goal is worked out, and scroll_active_strip moves the whole strip by the
 * difference. Equalizing and balancing leave the strip's origin alone and resize windows instead.
 * Positions are added and subtracted with saturation, so extreme coordinates stop at the limit
 * instead of wrapping.
 */
#include "engine/commands/view_commands.h"

#include <algorithm>
#include <optional>

#include "ecs/query.h"
#include "engine/commands/command_handler.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/strip_lookups.h"

namespace korvix_engine::commands {

// Clamps the origin to [low, high - extent]. With a range of 0 to 1000 and an extent of 300, an
// origin of 900 becomes 700, while 200 stays as it is; an extent of 1200 gives 0.
std::int32_t snapped_origin(std::int32_t origin, std::int32_t extent, std::int32_t low, std::int32_t high) {
    // The subtraction is done in 64 bits because high - low can exceed 32. Returning here also
    // keeps the upper bound below from falling under low, which std::clamp does not allow.
    if (std::int64_t(high) - low < extent) return low;
    return korvix::saturate_i32(std::clamp<std::int64_t>(origin, low, std::int64_t(high) - extent));
}

namespace {

// The window's frame with the active strip where it stands now: the strip's
// origin plus the window's place in it, for a window of the strip. Its own
// move cannot stand in for that while the strip glides: the layout aims it at
// where the strip stood when it last placed it, a frame behind the strip, and
// a scroll measured from there ends off by the strip's last step.
std::optional<layout::Rect> frame_in_strip(const Scene& scene, Entity window) {
    const auto frame = scene.frame_of(window);
    // A window outside the strip has no place in it to add, so its own frame is the answer.
    if (!frame || !scene.active_strip().contains(window)) return frame;
    const auto* place = scene.world.get<model::LayoutPosition>(window);
    const auto* origin = scene.world.get<model::Position>(*scene.strip);
    if (place == nullptr || origin == nullptr) return frame;
    // A strip origin of -500 and a place of 800 put the left edge at 300. Only the corner is
    // recomputed; the size still comes from the window's frame.
    const layout::Point min{layout::add_sat(origin->x, place->x), layout::add_sat(origin->y, place->y)};
    return layout::Rect{min, {layout::add_sat(min.x, layout::width_of(*frame)),
                              layout::add_sat(min.y, layout::height_of(*frame))}};
}

// Scrolls the active strip by `by` and keeps the placement for the current columns.
void scroll_active_strip(Scene& scene, layout::Point by) {
    // A zero move ends here, so neither a new position nor strip widths are issued for a strip
    // that is already where it should be.
    if (by == layout::Point{}) return;
    const auto* position = scene.world.get<model::Position>(*scene.strip);
    // A strip with no Position yet is scrolled as if it stood at 0, 0.
    const layout::Point from = position ? layout::Point{position->x, position->y} : layout::Point{};
    model::reposition_entity(scene.commands, *scene.strip,
                             {layout::add_sat(from.x, by.x), layout::add_sat(from.y, by.y)});
    const model::ColumnFrames frames(scene.world);
    model::queue_strip_widths(*scene.strip, scene.active_strip(), frames, scene.commands);
}

}  // namespace

bool CenterCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Center>(command) != nullptr;
}

void CenterCommand::operator()(const types::Command&, Scene& scene) {
    const auto window = scene.target_or_focused();
    if (!window) return;
    const auto frame = frame_in_strip(scene, *window);
    if (!frame) return;
    const layout::Point centre = display_centre(scene.active_display());
    // Starting from the present corner means the axis not set below gives a difference of zero and
    // stays put.
    layout::Point goal = frame->min;
    if (scene.active_strip().axis == core::LayoutAxis::Vertical) {
        goal.y = layout::sub_sat(centre.y, layout::height_of(*frame) / 2);
    } else {
        // With a display centre at 960 and a window 800 wide, the goal is 560; a window now at 700
        // makes the strip scroll by -140.
        goal.x = layout::sub_sat(centre.x, layout::width_of(*frame) / 2);
    }
    // A strip window is centred by moving the strip, so its neighbours travel with it and the
    // column order and spacing hold. Any other window is moved by itself.
    if (scene.active_strip().contains(*window)) {
        scroll_active_strip(scene, {layout::sub_sat(goal.x, frame->min.x), layout::sub_sat(goal.y, frame->min.y)});
    } else {
        model::reposition_entity(scene.commands, *window, goal);
    }
    // The pointer goes to the display's centre on both axes, though the window was centred along
    // one only.
    if (scene.window_manager) scene.window_manager->warp_mouse(centre.x, centre.y);
}

bool EqualizeCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Equalize>(command) != nullptr;
}

void EqualizeCommand::operator()(const types::Command&, Scene& scene) {
    // Unless exactly one window carries the marker, the command ends before scene.focused is read.
    if (ecs::Query<Entity, ecs::With<model::FocusedMarker>>(scene.world).count() != 1) return;
    const layout::LayoutStrip& strip = scene.active_strip();
    const auto index = strip.index_of(*scene.focused);
    if (!index || !strip.columns()[*index].is_stack()) return;
    const auto& entries = strip.columns()[*index].entries();
    const bool vertical = strip.axis == core::LayoutAxis::Vertical;
    const layout::Rect area = scene.active_usable_area();
    // The stack is divided across the strip's axis: by height in a horizontal strip, by width in a
    // vertical one. Integer division drops the remainder, so three entries in 1000 get 333 each
    // and 1 is left over.
    const std::int32_t share =
        (vertical ? layout::width_of(area) : layout::height_of(area)) / static_cast<std::int32_t>(entries.size());
    for (const layout::StackEntry& entry : entries) {
        // The share is per entry, not per window: every window of an entry gets the full share.
        // The return inside skips just the window that has no frame.
        entry.for_each_window([&](Entity w) {
            const auto frame = scene.frame_of(w);
            if (!frame) return;
            model::resize_entity(scene.commands, w,
                                 vertical ? layout::Size{share, layout::height_of(*frame)}
                                          : layout::Size{layout::width_of(*frame), share});
        });
    }
}

bool BalanceCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Balance>(command) != nullptr;
}

void BalanceCommand::operator()(const types::Command&, Scene& scene) {
    if (!scene.focused) return;
    const auto focused_frame = scene.frame_of(*scene.focused);
    if (!focused_frame) return;
    // Read once before the loop, so every window is given the same width whatever the order of
    // resizing.
    const std::int32_t width = layout::width_of(*focused_frame);
    for (Entity w : scene.active_strip().all_windows()) {
        // The marker is taken off even when the window has no frame and so gets no new size.
        scene.commands.entity(w).try_remove<model::FullWidthMarker>();
        if (auto frame = scene.frame_of(w)) model::resize_entity(scene.commands, w, {width, layout::height_of(*frame)});
    }
    model::reshuffle_around(scene.commands, *scene.focused);
}

bool SnapCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Snap>(command) != nullptr;
}

void SnapCommand::operator()(const types::Command&, Scene& scene) {
    // Scrolling the strip shows only its own windows.
    if (!scene.focused || !scene.active_strip().contains(*scene.focused)) return;
    const auto frame = frame_in_strip(scene, *scene.focused);
    if (!frame) return;
    const layout::Rect area = scene.active_usable_area();
    // In a usable area from 0 to 1000, a window 300 wide at 850 is to be shown at 700, a scroll of
    // -150. One that already fits gives zero on both axes, and the strip is left alone.
    const layout::Point shown{snapped_origin(frame->min.x, layout::width_of(*frame), area.min.x, area.max.x),
                              snapped_origin(frame->min.y, layout::height_of(*frame), area.min.y, area.max.y)};
    scroll_active_strip(scene, {layout::sub_sat(shown.x, frame->min.x), layout::sub_sat(shown.y, frame->min.y)});
}

}  // namespace korvix_engine::commands
