/*
 * Turns pointer movement into window resizes and into jumps between displays. The two systems read
 * MouseMoved independently, and each keeps its own Local state, because both work on the
 * difference between successive positions. The resize side issues reposition and resize commands
 * for one window per hold of the chord; the warp side moves the pointer itself and records where
 * it put it.
 */
#include "engine/ecs/pointer/pointer_motion.h"

#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/drag_geometry.h"
#include "engine/layout/pointer_geometry.h"

namespace korvix_engine::pointer {

using namespace model;
namespace events = platform::events;

void mouse_moved_handler(ecs::MessageReader<platform::InputEvent> input, ecs::Res<config::Config> config,
                         ecs::Res<WindowManager> window_manager,
                         ecs::Query<Entity, Window, ecs::Maybe<Position>> windows, ActiveStripPosition active,
                         ecs::Local<MouseResizeState> state, ecs::Commands commands) {
    // It needs exactly one active strip; otherwise the events wait.
    auto strip = active.single();
    if (!strip) return;
    const auto& [strip_entity, layout_strip, strip_position] = *strip;
    const std::optional<config::ModifierMask> chord = config->mouse_resize_modifier();
    for (const platform::InputEvent& event : input.read()) {
        const auto* moved = event.event.get_if<events::MouseMoved>();
        if (moved == nullptr) continue;
        // Letting go of the chord, or having none configured, forgets the window, so the next hold
        // looks up its own.
        if (!chord || !config::modifiers_match(*chord, moved->modifiers)) {
            state->active = false;
            state->window.reset();
            continue;
        }
        const layout::Point p = layout::whole_point(moved->point.x, moved->point.y);
        const bool was_active = state->active;
        // The first move of a hold has nothing to measure from and only sets the reference. After
        // it, a step from x 100 to 103 gives 5 * 3 = 15; 64-bit arithmetic keeps the product from
        // overflowing.
        const std::int64_t delta = was_active ? std::int64_t{kResizeGain} * (std::int64_t{p.x} - state->last.x) : 0;
        state->last = p;
        state->active = true;
        if (!was_active || delta == 0) continue;
        // Looked up at the first sideways step and then kept, so the resize stays with this window
        // even when the pointer leaves it. A failed lookup is tried again at the next step.
        if (!state->window) {
            if (!window_manager->api) continue;
            const auto id = window_manager->api->find_window_at_point({double(p.x), double(p.y)});
            if (!id) continue;
            state->window = *id;
        }
        std::optional<Entity> target;
        for (auto [entity, window, position] : windows)
            if (window.window && window->id() == *state->window) target = entity;
        if (!target) continue;
        const auto found = windows.get(*target);
        const auto& [entity, window, position] = *found;
        const layout::Rect frame = window->frame();
        std::int64_t left = frame.min.x, right = frame.max.x;
        // The half under the pointer decides which edge follows. With a frame from 0 to 800 and a
        // delta of 15, a pointer at 500 gives width 815, while one at 300 moves the left edge to
        // 15 and gives 785.
        if (p.x >= layout::midpoint(frame.min.x, frame.max.x)) {
            right += delta;
        } else {
            // The left edge moves: the whole strip for a tiled window, else the window.
            if (layout_strip.contains(*target) || position == nullptr) {
                reposition_entity(commands, strip_entity,
                                  {layout::add_sat(strip_position.x, delta), strip_position.y});
            } else {
                reposition_entity(commands, *target, {layout::add_sat(position->x, delta), position->y});
            }
            left += delta;
        }
        resize_entity(commands, *target, {layout::saturate_i32(right - left), layout::height_of(frame)});
    }
}

void mouse_motion_tracker(ecs::MessageReader<platform::InputEvent> input, ecs::Res<config::Config> config,
                          ecs::Res<WindowManager> window_manager, ecs::Query<Display> displays,
                          ecs::Res<ecs::Time> time, ecs::Local<WarpSample> sample) {
    const config::MainOptions options = config->options();
    while (const platform::InputEvent* event = input.next()) {
        const auto* moved = event->event.get_if<events::MouseMoved>();
        if (moved == nullptr) continue;
        const ecs::Duration now = time->elapsed();
        const layout::Point p = layout::whole_point(moved->point.x, moved->point.y);
        std::optional<std::int32_t> lookahead;
        // Measured against the previous sample, so it has to come before the sample is
        // overwritten; the very first move has no lookahead.
        if (sample->at) lookahead = layout::warp_lookahead(layout::sub_sat(p.x, sample->point.x), now - *sample->at);
        *sample = {p, now};
        if (!options.horizontal_mouse_warp) return;
        std::vector<layout::PointerDisplay> areas;
        for (const Display& display : displays) {
            areas.push_back({display.bounds, manager::display::top_inset(display)});
        }
        const std::optional<layout::Point> target =
            layout::edge_warp_target(areas, p, *options.horizontal_mouse_warp,
                                     options.horizontal_mouse_warp_offset.value_or(0), lookahead);
        if (!target) return;
        // The landing point then replaces the sample, so the next step is measured from there and
        // the jump itself does not count as movement.
        if (window_manager->api) window_manager->api->warp_mouse(target->x, target->y);
        *sample = {*target, now};
    }
}

}  // namespace korvix_engine::pointer
