/*
 * Moves the focused window, or the mouse pointer, to another display. Both commands first choose
 * the display and ask the window server which space it shows, then map that space to a strip; if
 * any of this fails they stop with nothing changed. The window move edits the two strips at once,
 * queues the entity changes, and leaves a timer that later fits the window to its new display. The
 * pointer move aims at the window showing the most width there and focuses it.
 */
#include "engine/commands/display_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/spdlog.h"
#include "ecs/command_queue.h"
#include "ecs/query.h"
#include "engine/commands/command_handler.h"
#include "engine/commands/focus_commands.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/focus_geometry.h"

namespace korvix_engine::commands {

// Several strips can carry the same space id. The active one wins, then the selected one, then the
// lowest virtual_index: with indexes 2 and 0 and no markers, the strip at 0 is returned. None
// means no strip has this id.
std::optional<Entity> strip_for_space(ecs::World& world, std::uint64_t space) {
    std::optional<Entity> active, selected, lowest;
    std::uint32_t lowest_index = 0;
    for (auto [entity, strip, is_active, is_selected] :
         ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<model::ActiveWorkspaceMarker>,
                    ecs::Maybe<model::SelectedVirtualMarker>>(world)) {
        if (strip.id != space) continue;
        if (is_active && !active) active = entity;
        if (is_selected && !selected) selected = entity;
        if (!lowest || strip.virtual_index < lowest_index) {
            lowest = entity;
            lowest_index = strip.virtual_index;
        }
    }
    return active ? active : selected ? selected : lowest;
}

// Measures each frame's horizontal overlap with the range. For 0 to 1000, frames 0 to 500 and 300
// to 1400 show 500 and 700, so the second wins; on a tie the earlier one stays. A frame wholly
// outside gives a negative overlap but still competes, so none is returned only for an empty list.
std::optional<std::size_t> widest_visible(std::span<const layout::Rect> frames, std::int32_t left, std::int32_t right) {
    std::optional<std::size_t> best;
    std::int64_t best_width = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::int64_t visible =
            std::int64_t(std::min(frames[i].max.x, right)) - std::int64_t(std::max(frames[i].min.x, left));
        if (!best || visible > best_width) {
            best = i;
            best_width = visible;
        }
    }
    return best;
}

std::optional<std::size_t> display_at(std::span<const layout::Rect> displays, layout::Point point) {
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const layout::Rect& d = displays[i];
        // Edges count as inside on both ends, so a point on an edge shared by two displays belongs
        // to the one listed first.
        if (d.min.x <= point.x && point.x <= d.max.x && d.min.y <= point.y && point.y <= d.max.y) return i;
    }
    return std::nullopt;
}

namespace {

// The strip holding the window, anywhere in the model.
std::optional<Entity> strip_holding(ecs::World& world, Entity window) {
    for (auto [entity, strip] : ecs::Query<Entity, model::LayoutStrip>(world))
        if (strip.contains(window)) return entity;
    return std::nullopt;
}

// The strip a display shows now, asked of the window server.
std::optional<Entity> shown_strip(Scene& scene, Entity display) {
    if (scene.window_manager == nullptr) return std::nullopt;
    const auto* found = scene.world.get<model::Display>(display);
    if (found == nullptr) return std::nullopt;
    auto space = scene.window_manager->active_display_space(found->id);
    // The server may have no answer for this display; callers treat that like a space without a
    // strip and give up.
    if (!space) return std::nullopt;
    return strip_for_space(scene.world, *space);
}

// After the move has settled: the window takes its old share of the new
// display's usable width and its whole usable height. The window or the
// display may have gone meanwhile; then nothing happens.
void refresh_window_size(ecs::World& world, std::optional<double> ratio, Entity display, Entity window) {
    const auto* screen = world.get<model::Display>(display);
    if (screen == nullptr || !world.has<model::Window>(window)) return;
    spdlog::debug("Refreshing size of window {}", window.to_string());
    // This runs from a timer, outside any handler, so it builds its own queue and Scene. The
    // window manager is left null because only usable_area and frame_of are used, and neither
    // touches it.
    ecs::CommandQueue queued;
    ecs::Commands commands(world, queued);
    Scene scene{world, commands, std::nullopt, std::nullopt, std::nullopt, display, nullptr};
    const layout::Rect area = scene.usable_area(display);
    // Read before the resize is queued: the centring test below needs the width the window arrived
    // with.
    const std::optional<layout::Rect> frame = scene.frame_of(window);
    std::int32_t width = 0;
    // Without a ratio the window keeps the width it has now.
    if (ratio) {
        width = layout::ratio_extent(*ratio, layout::width_of(area));
    } else if (frame) {
        width = layout::width_of(*frame);
    }
    model::resize_entity(commands, window, {width, layout::height_of(area)});
    // The move centred the window for the width it came with; still there, it
    // stays centred at the width it takes on this display.
    if (frame && frame->min.x == layout::centred_left(screen->bounds, layout::width_of(*frame)))
        model::reposition_entity(commands, window, {layout::centred_left(screen->bounds, width), frame->min.y});
    model::reshuffle_around(commands, window);
    // The queue is local, so nothing recorded above would reach the world without this.
    world.apply(queued);
}

void schedule_size_refresh(ecs::Commands& commands, std::optional<double> ratio, Entity display, Entity window) {
    // The ratio and entities are captured by value, because the Scene that scheduled this is gone
    // when the timer fires.
    commands.spawn_empty().try_insert(model::Timeout::from_seconds(
        kRefreshWindowSizeSeconds, [ratio, display, window](ecs::Commands& later, Entity timer) {
            // The refresh needs the world itself, while the timer callback is handed only
            // commands, so it is queued as a world operation.
            later.queue([ratio, display, window](ecs::World& world) { refresh_window_size(world, ratio, display, window); });
            later.entity(timer).try_despawn();
        }));
}

}  // namespace

bool ToNextDisplayCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::ToNextDisplay>(command) != nullptr;
}

void ToNextDisplayCommand::operator()(const types::Command& command, Scene& scene) {
    // The handler passes on only commands that accepts matched, so this pointer is not null.
    const types::FollowMode mode = window_operation<types::Operation::ToNextDisplay>(command)->follow;
    if (!scene.focused || scene.world.has<model::Unmanaged>(*scene.focused)) return;
    const Entity window = *scene.focused;
    const auto* api = scene.world.get<model::Window>(window);
    const auto frame = scene.frame_of(window);
    if (api == nullptr || !api->window || !frame) return;
    const std::int32_t old_width = layout::width_of(scene.active_usable_area());

    const auto next = first_other_display(scene.world, *scene.display);
    if (!next) {
        spdlog::debug("no other display to move window to.");
        return;
    }
    // Where the window goes is settled first: a window taken out of its strip
    // with nowhere to go would be managed by no strip at all.
    const auto destination = shown_strip(scene, *next);
    if (!destination) {
        spdlog::debug("no strip on display {} to move window to.", scene.world.get<model::Display>(*next)->id);
        return;
    }
    const model::Display& target = *scene.world.get<model::Display>(*next);
    spdlog::debug("moving window (id {}, {}) to display {}: {}.", (*api)->id(), window.to_string(), target.id,
                  layout::width_of(target.bounds) / 2);

    // The left edge uses the same centring formula that refresh_window_size compares against.
    // Change one without the other and the window no longer stays centred when its width is
    // refreshed.
    model::reposition_entity(scene.commands, window,
                             {layout::centred_left(target.bounds, layout::width_of(*frame)), usable_top(target)});
    if (mode == types::FollowMode::Follow && scene.window_manager) {
        const layout::Point centre = display_centre(target);
        scene.window_manager->warp_mouse(centre.x, centre.y);
    }

    if (const auto origin = strip_holding(scene.world, window)) {
        layout::LayoutStrip& old_strip = *scene.world.get_mut<model::LayoutStrip>(*origin);
        // The neighbour has to be found before the removal, while the strip still knows the
        // window's place. The left one is preferred; the right one serves when the window stood
        // first.
        auto neighbour = old_strip.left_neighbour(window);
        if (!neighbour) neighbour = old_strip.right_neighbour(window);
        old_strip.remove_window(window);
        if (neighbour) {
            model::reshuffle_around(scene.commands, *neighbour);
            // With Stay, focus passes to the neighbour left behind; with Follow, the pointer has
            // already been warped to the new display instead.
            if (mode == types::FollowMode::Stay) model::focus_entity(scene.commands, *neighbour, false);
        }
    }
    // Added only after removal from the old strip, so the window is not held by both.
    scene.world.get_mut<model::LayoutStrip>(*destination)->append_window(window);
    // Its place in the strip it joins may be the one it had in the strip it
    // left: placed again all the same, it stands where that strip puts it
    // (below the gap under the menu bar), not where it was sent on its way.
    if (auto place = scene.world.get_mut<model::LayoutPosition>(window)) place.set_changed();
    model::reshuffle_around(scene.commands, window);

    std::optional<double> ratio;
    // The share is taken from the display being left: a window 600 wide in a usable width of 1200
    // gives 0.5, which on a usable width of 1600 asks for 800. A usable width of zero leaves no
    // ratio, avoiding a division by zero.
    if (old_width > 0) ratio = double(layout::width_of(*frame)) / double(old_width);
    schedule_size_refresh(scene.commands, ratio, *next, window);
}

bool MouseToNextDisplayCommand::accepts(const types::Command& command) {
    const auto* mouse = command.get_if<types::Command::Mouse>();
    return mouse && mouse->operation == types::MouseOperation::ToNextDisplay;
}

void MouseToNextDisplayCommand::operator()(const types::Command&, Scene& scene) {
    if (scene.window_manager == nullptr) return;
    const auto cursor = scene.window_manager->cursor_position();
    if (!cursor) return;
    const layout::Point pointer{layout::round_half_away_clamp_i32(cursor->x), layout::round_half_away_clamp_i32(cursor->y)};

    // The two lists run in parallel, so an index found among the frames also names the display
    // entity.
    std::vector<Entity> displays;
    std::vector<layout::Rect> frames;
    for (auto [entity, display] : ecs::Query<Entity, model::Display>(scene.world)) {
        displays.push_back(entity);
        frames.push_back(display.bounds);
    }
    // The display the pointer is on, menu bar included, is the one to leave;
    // off every display, the active one is.
    std::optional<Entity> current;
    if (auto at = display_at(frames, pointer)) current = displays[*at];
    else current = scene.display;
    std::optional<Entity> next;
    // Takes the first display in query order that is not the current one, so with two displays
    // repeated commands go back and forth.
    for (Entity display : displays)
        if (display != current) {
            next = display;
            break;
        }
    if (!next) {
        spdlog::debug("no other display to move mouse to.");
        return;
    }
    const model::Display& target = *scene.world.get<model::Display>(*next);
    const auto strip = shown_strip(scene, *next);
    if (!strip) return;

    std::vector<Entity> windows;
    std::vector<layout::Rect> window_frames;
    for (Entity w : scene.world.get<model::LayoutStrip>(*strip)->all_windows()) {
        // A window without a frame is left out of both lists, which keeps their indexes matched.
        if (auto frame = scene.frame_of(w)) {
            windows.push_back(w);
            window_frames.push_back(*frame);
        }
    }
    if (auto widest = widest_visible(window_frames, target.bounds.min.x, target.bounds.max.x)) {
        const layout::Rect& f = window_frames[*widest];
        // Into the display below its menu bar; a menu bar taller than the display leaves its bottom edge.
        const std::int32_t top = std::min(usable_top(target), target.bounds.max.y);
        auto within = [](std::int32_t v, std::int32_t low, std::int32_t high) { return std::max(low, std::min(v, high)); };
        // Clamping both corners makes the target the middle of the visible part. On a display from
        // 1920 to 3840, a window from 1800 to 2600 is cut to 1920 to 2600, and the pointer lands
        // at x 2260.
        const layout::Rect clamped{
            {within(f.min.x, target.bounds.min.x, target.bounds.max.x), within(f.min.y, top, target.bounds.max.y)},
            {within(f.max.x, target.bounds.min.x, target.bounds.max.x), within(f.max.y, top, target.bounds.max.y)}};
        spdlog::debug("warping mouse to ({}, {}) - ({}, {})", clamped.min.x, clamped.min.y, clamped.max.x, clamped.max.y);
        scene.window_manager->warp_mouse(korvix::saturate_i32((std::int64_t(clamped.min.x) + clamped.max.x) / 2),
                                         korvix::saturate_i32((std::int64_t(clamped.min.y) + clamped.max.y) / 2));
        model::focus_entity(scene.commands, windows[*widest], true);
        return;
    }
    // Reached only when no window of the strip has a frame; the pointer still changes display, but
    // focus is left as it was.
    spdlog::debug("no suitable windows on the other display to move the mouse.");
    const layout::Point centre = display_centre(target);
    scene.window_manager->warp_mouse(centre.x, centre.y);
}

}  // namespace korvix_engine::commands
