/*
 * Resizes the target window in three ways: along the strip by a preset or given ratio, in height
 * against a stack neighbour, and to and from full width. Each command reads frames, the active
 * strip and the usable area from the Scene, works out the numbers with the free functions, then
 * hands sizes and moves to the model helpers. FullWidthMarker is state they share:
 * FullWidthCommand sets it with the ratio to return to, and its next run or a ResizeCommand
 * removes it.
 */
#include "engine/commands/size_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ecs/query.h"
#include "engine/commands/command_handler.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/neighbours.h"

namespace korvix_engine::commands {

// A neighbour counts along one axis only if it overlaps the display on the other, so one touching
// just a corner sets nothing. Beside a display spanning x 0 to 1440 and y 0 to 900, another at x
// 1440 to 3360 and y 0 to 1080 sets x.high alone.
std::pair<DisplaysBeside, DisplaysBeside> displays_beside(const layout::Rect& display,
                                                          std::span<const layout::Rect> others) {
    DisplaysBeside x, y;
    for (const layout::Rect& other : others) {
        if (other == display) continue;
        const bool across_y = other.min.y < display.max.y && display.min.y < other.max.y;
        const bool across_x = other.min.x < display.max.x && display.min.x < other.max.x;
        if (across_y && other.max.x <= display.min.x) x.low = true;
        if (across_y && other.min.x >= display.max.x) x.high = true;
        if (across_x && other.max.y <= display.min.y) y.low = true;
        if (across_x && other.min.y >= display.max.y) y.high = true;
    }
    return {x, y};
}

// With centre 720 and range 0 to 1440, an extent of 600 gives origin 420; with centre 100 the
// wanted -200 is clamped to 0. An extent of 1600 at centre 720 makes hi -160, so the bounds swap
// and the origin is -80, which leaves 80 over each end.
std::int32_t centred_origin(std::int64_t centre, std::int32_t extent, std::int32_t low, std::int32_t high,
                            DisplaysBeside beside) {
    const std::int64_t wanted = centre - extent / 2;
    std::int64_t lo = low;
    std::int64_t hi = std::int64_t(high) - extent;
    if (hi < lo) {
        // Low is tested first, so with displays at both ends the window starts at low and hangs
        // over the high end. With one only at the high end, the 1600 wide window in 0 to 1440
        // starts at -160 and ends at 1440.
        if (beside.low) return low;
        if (beside.high) return korvix::saturate_i32(hi);
        std::swap(lo, hi);
    }
    return korvix::saturate_i32(std::clamp(wanted, lo, hi));
}

std::optional<RowHeights> shared_row_heights(std::int32_t wanted, std::int32_t total) {
    // Above 399 the upper bound total - 200 is at least 200, as std::clamp needs. With a total of
    // 900, a wanted 810 becomes 700 for the row and 200 for the partner.
    if (total <= 399) return std::nullopt;
    const std::int32_t row = std::clamp(wanted, 200, total - 200);
    return RowHeights{row, total - row};
}

// A remembered 0.5 on a display 1728 wide with 1600 usable becomes 864 / 1600 = 0.54. A remembered
// 1.0 becomes 1.08, which would leave the window at full width, so the fallback is taken.
double full_width_restore_ratio(double remembered, std::int32_t display_width, std::int32_t usable_width,
                                std::optional<double> new_window_ratio) {
    // Keeps a zero or negative usable width out of the division.
    const double divisor = usable_width < 2 ? 1.0 : double(usable_width);
    const double ratio = remembered * double(display_width) / divisor;
    if (std::isfinite(ratio) && ratio > 0 && ratio < 0.95) return ratio;
    return new_window_ratio.value_or(0.667);
}

namespace {

config::Config live_options(const ecs::World& world) {
    if (const auto* options = world.resource<config::Config>()) return *options;
    config::InnerConfig defaults;
    defaults.options.preset_column_widths = config::MainOptions::kDefaultColumnWidths;
    defaults.options.preset_stack_heights = config::MainOptions::kDefaultStackHeights;
    return config::Config(std::move(defaults));
}

// The windows of the column holding `window` other than itself, when that column is a stack.
std::vector<Entity> stack_partners(const layout::LayoutStrip& strip, Entity window) {
    std::vector<Entity> out;
    auto index = strip.index_of(window);
    if (!index || !strip.columns()[*index].is_stack()) return out;
    strip.columns()[*index].for_each_window([&](Entity other) {
        if (other != window) out.push_back(other);
    });
    return out;
}

void set_preferred_height(Scene& scene, Entity window, std::int32_t height) {
    if (auto preferred = scene.world.get_mut<model::PreferredDimensions>(window)) {
        preferred->height = height;
        return;
    }
    scene.commands.entity(window).try_insert(model::PreferredDimensions{0, height, false});
}

}  // namespace

bool ResizeCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Resize>(command) || window_operation<types::Operation::SetWidth>(command);
}

void ResizeCommand::operator()(const types::Command& command, Scene& scene) {
    // Null means the command is a Resize, the other operation that accepts lets through; the
    // unchecked dereference further down relies on that.
    const auto* set_width = window_operation<types::Operation::SetWidth>(command);
    // A ratio that cannot be used changes nothing, the full-width state included.
    if (set_width && !(std::isfinite(set_width->ratio) && set_width->ratio > 0)) return;
    const auto window = scene.target_or_focused();
    if (!window) return;
    const auto frame = scene.frame_of(*window);
    if (!frame) return;
    // With the marker gone, the next full-width toggle enters full width anew instead of restoring
    // an old ratio.
    scene.commands.entity(*window).try_remove<model::FullWidthMarker>();

    const layout::Rect area = scene.active_usable_area();
    const layout::LayoutStrip& strip = scene.active_strip();
    const bool vertical = strip.axis == core::LayoutAxis::Vertical;
    const std::int32_t usable = vertical ? layout::height_of(area) : layout::width_of(area);
    double ratio = 0;
    if (set_width) {
        ratio = set_width->ratio;
    } else {
        const config::Config options = live_options(scene.world);
        const std::int32_t current = vertical ? layout::height_of(*frame) : layout::width_of(*frame);
        ratio = layout::next_preset_ratio(options.options().preset_column_widths,
                                          window_operation<types::Operation::Resize>(command)->direction,
                                          options.window_resize_cycle(), double(current) / double(usable));
    }

    // In a vertical strip the size along the axis is the height, so this path records a preferred
    // height and sends no move or resize itself.
    if (vertical) {
        // No taller than the display: a Mac cuts a window's height there, and
        // the strip would have scrolled to show a bottom edge the window never gets.
        set_preferred_height(scene, *window, std::min(layout::ratio_extent(ratio, usable), usable));
        return;
    }
    const std::int32_t width = layout::ratio_extent(ratio, usable);
    const std::int32_t height = layout::height_of(*frame);
    // The new width is centred on the old frame; 64 bits keep the sum of two edges from
    // overflowing.
    const std::int64_t centre_x = (std::int64_t(frame->min.x) + frame->max.x) / 2;
    const std::int64_t centre_y = (std::int64_t(frame->min.y) + frame->max.y) / 2;
    std::vector<layout::Rect> displays;
    for (const model::Display& display : ecs::Query<model::Display>(scene.world)) displays.push_back(display.bounds);
    const auto [beside_x, beside_y] = displays_beside(scene.active_display().bounds, displays);
    // The range is the usable area, while neighbours are judged by the full display bounds. The
    // height stays the same, yet y is computed too, which pulls a window back inside vertically.
    model::reposition_entity(scene.commands, *window,
                             {centred_origin(centre_x, width, area.min.x, area.max.x, beside_x),
                              centred_origin(centre_y, height, area.min.y, area.max.y, beside_y)});
    // Stack partners take the same width because they share the column; their heights stay.
    for (Entity other : stack_partners(strip, *window))
        if (auto other_frame = scene.frame_of(other))
            model::resize_entity(scene.commands, other, {width, layout::height_of(*other_frame)});
    model::resize_entity(scene.commands, *window, {width, height});
    model::reshuffle_around(scene.commands, *window);
}

bool ResizeVerticalCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::ResizeVertical>(command) != nullptr;
}

void ResizeVerticalCommand::operator()(const types::Command& command, Scene& scene) {
    const auto window = scene.target_or_focused();
    if (!window) return;
    const layout::LayoutStrip& strip = scene.active_strip();
    const auto index = strip.index_of(*window);
    if (!index || !strip.columns()[*index].is_stack()) return;
    const auto& entries = strip.columns()[*index].entries();
    const auto row = layout::stack_row_of(entries, *window);
    if (!row || entries.size() < 2) return;
    // The row below shares the change, or the row above for the last row. With three rows the
    // partners of 0, 1 and 2 are 1, 2 and 1; the size check above keeps *row - 1 from wrapping.
    const std::size_t partner = *row + 1 < entries.size() ? *row + 1 : *row - 1;

    auto entry_height = [&](std::size_t i) -> std::optional<std::int32_t> {
        const auto head = entries[i].first_window();
        if (!head) return std::nullopt;
        const auto frame = scene.frame_of(*head);
        if (!frame) return std::nullopt;
        return layout::height_of(*frame);
    };
    const auto mine = entry_height(*row);
    const auto theirs = entry_height(partner);
    if (!mine || !theirs) return;
    const std::int32_t total = layout::add_sat(*mine, *theirs);
    if (total <= 399) return;

    const config::Config options = live_options(scene.world);
    const std::int32_t usable = layout::height_of(scene.active_usable_area());
    // The preset is chosen against the full usable height, not the pair's total;
    // shared_row_heights then cuts it to what the pair can give.
    const double ratio = layout::next_preset_ratio(options.preset_stack_heights(),
                                                   window_operation<types::Operation::ResizeVertical>(command)->direction,
                                                   options.window_resize_cycle(), double(*mine) / double(usable));
    const auto heights = shared_row_heights(layout::ratio_extent(ratio, usable), total);
    if (!heights) return;
    // Windows of the row keep their own width. Both new heights add up to the old total, so the
    // column's other rows need no change.
    auto resize_row = [&](std::size_t i, std::int32_t height) {
        entries[i].for_each_window([&](Entity w) {
            if (auto frame = scene.frame_of(w)) model::resize_entity(scene.commands, w, {layout::width_of(*frame), height});
        });
    };
    resize_row(*row, heights->row);
    resize_row(partner, heights->partner);
}

bool FullWidthCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::FullWidth>(command) != nullptr;
}

void FullWidthCommand::operator()(const types::Command&, Scene& scene) {
    const auto window = scene.target_or_focused();
    if (!window || !scene.frame_of(*window)) return;
    const layout::Rect area = scene.active_usable_area();
    if (const auto* full = scene.world.get<model::FullWidthMarker>(*window)) {
        const config::Config options = live_options(scene.world);
        const double ratio = full_width_restore_ratio(full->restore_ratio, layout::width_of(scene.active_display().bounds),
                                                      layout::width_of(area), options.new_window_width_ratio());
        scene.commands.entity(*window).try_remove<model::FullWidthMarker>();
        model::resize_entity(scene.commands, *window, {layout::ratio_extent(ratio, layout::width_of(area)), layout::height_of(area)});
        return;
    }
    if (scene.active_strip().contains(*window)) {
        // A stacked window leaves its stack first, because it is about to take the whole usable
        // height. The strip is opened for editing only when that is needed.
        if (auto index = scene.active_strip().index_of(*window); index && scene.active_strip().columns()[*index].is_stack())
            (void)scene.edit_active_strip().unstack(*window);
    }
    const auto* width = scene.world.get<model::WidthRatio>(*window);
    // Records the ratio to go back to on the next toggle; 0.5 is used when the window has no
    // WidthRatio.
    scene.commands.entity(*window).try_insert(model::FullWidthMarker{width ? width->ratio : 0.5});
    model::reposition_entity(scene.commands, *window, area.min);
    model::resize_entity(scene.commands, *window, {layout::width_of(area), layout::height_of(area)});
    model::reshuffle_around(scene.commands, *window);
}

}  // namespace korvix_engine::commands
