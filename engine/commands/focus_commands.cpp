/*
 * Turns a direction into a new focus or a rearranged strip, and passes vertical moves to another
 * display when the strip has no answer. FocusCommand tries its sources in order: the way back from
 * a full-screen Space, the nearest window for a floating focus, the strip's neighbours, then the
 * strip's ends for a focus outside it. SwapCommand works on slots in a fixed layout and on columns
 * or stack rows otherwise. Both dereference the operation without a check, so they may run only on
 * a command their accepts() has taken.
 */
#include "engine/commands/focus_commands.h"

#include <algorithm>
#include <utility>

#include "base/spdlog.h"
#include "ecs/query.h"
#include "engine/commands/command_handler.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/layout/neighbours.h"

namespace korvix_engine::commands {

using Kind = types::Direction::Kind;

// Tops grow downward: with the active top at 25 and the other at -1055, North applies and South
// does not. Equal tops give neither. Only the tops are compared, so a display standing to the side
// but higher also counts as North.
bool hands_over_to_other_display(types::Direction direction, const model::Display& active, const model::Display& other) {
    if (direction.kind() == Kind::North) return usable_top(other) < usable_top(active);
    if (direction.kind() == Kind::South) return usable_top(other) > usable_top(active);
    return false;
}

std::optional<Entity> first_other_display(ecs::World& world, Entity active) {
    // First means query order, not position. With three displays, only one of the other two is
    // ever considered.
    for (Entity display : ecs::Query<Entity, ecs::With<model::Display>>(world))
        if (display != active) return display;
    return std::nullopt;
}

namespace {

std::optional<Entity> column_head(const layout::LayoutStrip& strip, std::size_t index) {
    // Out-of-range indices give no window, so callers may pass a column number from a command or 0
    // for an empty strip unchecked.
    if (index >= strip.columns().size()) return std::nullopt;
    return strip.columns()[index].head();
}

// Whether the other display lies in the direction; logs the answer under `what`.
bool hand_over(Scene& scene, types::Direction direction, const char* what) {
    bool applies = false;
    if (auto other = first_other_display(scene.world, *scene.display))
        applies = hands_over_to_other_display(direction, scene.active_display(), *scene.world.get<model::Display>(*other));
    spdlog::debug("{}: {}", what, applies);
    return applies;
}

// The head of the first column of a full-screen Space's strip other than the active one.
std::optional<Entity> fullscreen_strip_to_the_right(Scene& scene) {
    const std::uint64_t active_space = scene.active_strip().id;
    // The first match decides: if that strip has no columns, the answer is none and later
    // full-screen strips are not tried.
    for (auto [entity, strip] : ecs::Query<Entity, model::LayoutStrip, ecs::With<model::NativeFullscreenMarker>>(scene.world))
        if (entity != *scene.strip && strip.id != active_space) return column_head(strip, 0);
    return std::nullopt;
}

// From a full-screen Space, West returns to the last column of the strip the
// full-screen window came from. True when the command ends here.
bool return_from_fullscreen(types::Direction direction, Scene& scene) {
    if (direction.kind() != Kind::West) return false;
    const auto* marker = scene.world.get<model::NativeFullscreenMarker>(*scene.strip);
    if (marker == nullptr) return false;
    // The strip may have been made anew since (a display that came back):
    // then the first strip of the Space it belonged to.
    const layout::LayoutStrip* origin = scene.world.get<model::LayoutStrip>(marker->previous_strip);
    if (origin == nullptr) {
        for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(scene.world)) {
            if (strip.id != marker->previous_space) continue;
            origin = &strip;
            break;
        }
    }
    // If no origin is found or it has no columns, the focus stays put, yet the function still
    // returns true. West from a full-screen Space thus never falls through to the strip search.
    if (origin != nullptr && !origin->columns().empty()) {
        if (auto head = origin->columns().back().head()) {
            spdlog::debug("fullscreen: swap raising {}", head->to_string());
            model::focus_with_timeout(*head, scene.focused, scene.commands);
        }
    }
    return true;
}

// Picks an entry point for a focus that is not in the strip: West enters at the last column and
// East at the first, as if coming in from the opposite edge. North and South give none, which
// leaves them to the hand-over to another display.
std::optional<Entity> outside_strip_target(types::Direction direction, const layout::LayoutStrip& strip) {
    switch (direction.kind()) {
        case Kind::West:
        case Kind::Last: return strip.columns().empty() ? std::nullopt : column_head(strip, strip.columns().size() - 1);
        case Kind::East:
        case Kind::First: return column_head(strip, 0);
        case Kind::Nth: return column_head(strip, direction.index());
        case Kind::North:
        case Kind::South: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

bool FocusCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Focus>(command) != nullptr;
}

void FocusCommand::operator()(const types::Command& command, Scene& scene) {
    const types::Direction direction = window_operation<types::Operation::Focus>(command)->direction;
    // Comes before the check for a focused window, so West can leave a full-screen Space even when
    // nothing is focused.
    if (return_from_fullscreen(direction, scene)) return;
    if (!scene.focused) return;
    const Entity focused = *scene.focused;

    const layout::LayoutStrip& strip = scene.active_strip();
    std::optional<Entity> target;
    bool in_strip = false;
    if (scene.lookup_window(focused) != nullptr) {
        const auto* unmanaged = scene.world.get<model::Unmanaged>(focused);
        // A floating window has no column, so its neighbour is sought among the candidate windows
        // on this Space. Nth is excluded because it names a column, and goes on to the strip
        // below. The return applies even when nothing is near, so a floating focus does not reach
        // the hand-over.
        if (unmanaged && unmanaged->reason == model::Unmanaged::Floating && direction.kind() != Kind::Nth) {
            if (scene.window_manager == nullptr) return;
            const model::CandidateWindows candidates(scene.world);
            if (auto nearest = model::nearest_window_in_direction(direction, focused, candidates, *scene.window_manager,
                                                                  strip.id, scene.active_display().bounds))
                model::focus_with_timeout(*nearest, focused, scene.commands);
            return;
        }
        in_strip = strip.contains(focused);
    }
    if (in_strip) {
        target = layout::get_window_in_direction(direction, focused, strip);
        // East past the last column goes on to a full-screen Space. The extra right_neighbour
        // check keeps this to windows that really have nothing to their right.
        if (!target && direction.kind() == Kind::East && !strip.right_neighbour(focused))
            target = fullscreen_strip_to_the_right(scene);
    } else {
        target = outside_strip_target(direction, strip);
    }

    if (target) {
        model::focus_with_timeout(*target, focused, scene.commands);
        model::reshuffle_around(scene.commands, *target);
        return;
    }
    // The other display is reached through the pointer command; no window there is chosen here.
    if (hand_over(scene, direction, "moving focus to another display"))
        scene.send_command(types::Command::Mouse{types::MouseOperation::ToNextDisplay});
}

bool SwapCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Swap>(command) != nullptr;
}

namespace {

// Exchanges the whole contents of two slots, not just two windows. With slots [[a], [b, c]], focus
// on a and b as the neighbour, the result is [[b, c], [a]]. No neighbour, or a neighbour in the
// same slot, changes nothing.
void swap_in_fixed_layout(types::Direction direction, Scene& scene) {
    if (!scene.focused) return;
    const layout::LayoutStrip& strip = scene.active_strip();
    if (!strip.fixed) return;
    const auto other = layout::fixed_neighbour(strip.fixed, direction, *scene.focused);
    if (!other) return;
    auto slot_of = [&](Entity window) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < strip.fixed->slots.size(); ++i)
            if (std::find(strip.fixed->slots[i].begin(), strip.fixed->slots[i].end(), window) != strip.fixed->slots[i].end())
                return i;
        return std::nullopt;
    };
    const auto a = slot_of(*scene.focused);
    const auto b = slot_of(*other);
    if (!a || !b || *a == *b) return;
    layout::FixedState& fixed = *scene.edit_active_strip().fixed;
    std::swap(fixed.slots[*a], fixed.slots[*b]);
    // Each slot's selection travels with its windows. The bounds are tested because `selected` can
    // be shorter than `slots`.
    if (*a < fixed.selected.size() && *b < fixed.selected.size()) std::swap(fixed.selected[*a], fixed.selected[*b]);
}

}  // namespace

void SwapCommand::operator()(const types::Command& command, Scene& scene) {
    const types::Direction direction = window_operation<types::Operation::Swap>(command)->direction;
    const layout::LayoutStrip& strip = scene.active_strip();
    // A fixed layout ends here whatever the outcome, so swapping in it does not hand the window to
    // another display.
    if (strip.layout_mode != core::LayoutMode::Strip) {
        swap_in_fixed_layout(direction, scene);
        return;
    }

    std::optional<std::size_t> from, to;
    std::optional<Entity> other;
    if (scene.focused) {
        if (auto index = strip.index_of(*scene.focused)) from = *index;
        other = layout::get_window_in_direction(direction, *scene.focused, strip);
        if (other)
            if (auto index = strip.index_of(*other)) to = *index;
    }
    // Either index is missing when nothing is focused, the focused window is not in this strip, or
    // there is no neighbour that way. Only then is another display considered.
    if (!from || !to) {
        spdlog::debug("swap {}: handler returned None (focused={}, strip_len={})", types::to_debug_string(direction),
                      scene.focused ? scene.focused->to_string() : "0", strip.columns().size());
        if (hand_over(scene, direction, "swapping window to another display"))
            scene.send_command(types::Command::Window{types::Operation::ToNextDisplay{types::FollowMode::Follow}});
        return;
    }
    spdlog::debug("swap {}: current={} idx={}, other={} idx={}, strip_len={}", types::to_debug_string(direction),
                  scene.focused->to_string(), *from, other->to_string(), *to, strip.columns().size());

    // Equal indices mean the neighbour shares the focused window's column, so only rows can trade
    // places, and only in a stack. Otherwise the whole column moves: from the first column East to
    // the second, `from` is 0 and `to` is 1.
    if (*from == *to) {
        if (!strip.columns()[*from].is_stack()) return;
        if (!scene.edit_active_strip().swap_rows(*scene.focused, *other)) return;
    } else {
        scene.edit_active_strip().move_column(*from, *to);
    }
    // Reached only after a change was made; the focused window may now lie elsewhere in the strip
    // and has to be brought into view.
    model::ensure_visible(scene.commands, *scene.focused);
}

}  // namespace korvix_engine::commands
