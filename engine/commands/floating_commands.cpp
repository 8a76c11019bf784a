/*
 * Moves windows between tiled and floating, and shifts focus or stacking between the two kinds.
 * The focus and raise commands share two choices: managed_choice picks a window from the active
 * strip, floating_choice one from floating_candidates, and both prefer what the focus history
 * remembers for the active Space. That memory may be out of date, so a remembered window counts
 * only if it is still in the strip or among the candidates. Except for ManageCommand, the commands
 * read the active strip or display without checking, which relies on their StripAndDisplay need.
 */
#include "engine/commands/floating_commands.h"

#include <algorithm>

#include "base/spdlog.h"
#include "ecs/query.h"
#include "engine/commands/command_handler.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/manager/display.h"

namespace korvix_engine::commands {

std::vector<Entity> floating_candidates(Scene& scene) {
    if (scene.window_manager == nullptr) return {};
    const model::Display& display = scene.active_display();
    const layout::Rect area = manager::display::frame_below_menu_bar(display);
    const model::CandidateWindows windows(scene.world);
    return model::onscreen_window_candidates(windows, *scene.window_manager, scene.active_strip().id, area);
}

namespace {

// The slots are looked up by the active strip's Space id; null means no history at all or none for
// this Space. The pointer leads into the history's own map, so use it at once and don't keep it
// across changes to that map.
const model::FocusHistory::Slots* remembered(const Scene& scene) {
    const auto* history = scene.world.resource<model::FocusHistory>();
    if (history == nullptr) return nullptr;
    auto found = history->strips.find(scene.active_strip().id);
    return found == history->strips.end() ? nullptr : &found->second;
}

// The strip's window focused last when the strip still holds it, else its first column's head.
std::optional<Entity> managed_choice(const Scene& scene) {
    const layout::LayoutStrip& strip = scene.active_strip();
    if (const auto* slots = remembered(scene); slots && slots->tiled && strip.contains(*slots->tiled)) return slots->tiled;
    // Reached when nothing is remembered or the remembered window has left the strip. An empty
    // strip has no heads and gives no choice.
    const auto heads = strip.column_heads();
    if (heads.empty()) return std::nullopt;
    return heads.front();
}

// The floating window focused last when it is still a candidate, else the first candidate.
std::optional<Entity> floating_choice(const Scene& scene, const std::vector<Entity>& candidates) {
    if (const auto* slots = remembered(scene); slots && slots->floating &&
        std::find(candidates.begin(), candidates.end(), *slots->floating) != candidates.end())
        return slots->floating;
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

}  // namespace

bool ManageCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::Manage>(command) != nullptr;
}

// Toggles the target between tiled and floating. A window without Unmanaged gains it with the
// Floating reason, and a floating one loses it and gets a column if no strip holds it.
// Full-screen, minimised and hidden windows are left as they are.
void ManageCommand::operator()(const types::Command&, Scene& scene) {
    const auto target = scene.target_or_focused();
    if (!target) return;
    const model::Window* window = scene.lookup_window(*target);
    if (window == nullptr) return;
    const auto* unmanaged = scene.world.get<model::Unmanaged>(*target);
    spdlog::debug("window: {} {} unmanaged: {}.", (*window)->id(), target->to_string(), unmanaged != nullptr);
    if ((*window)->is_full_screen() || (unmanaged && unmanaged->reason == model::Unmanaged::Fullscreen)) return;
    if (unmanaged && unmanaged->reason != model::Unmanaged::Floating) {
        // macOS still has it minimised or hidden: a column for it would stay empty.
        spdlog::debug("window {} is minimised or hidden; it is managed again once it shows.", (*window)->id());
        return;
    }
    // Removed in both directions of the toggle, so the mark does not outlive a choice made by
    // command.
    scene.commands.entity(*target).try_remove<model::EngineFloated>();
    if (!unmanaged) {
        scene.commands.entity(*target).try_insert(model::Unmanaged{model::Unmanaged::Floating});
        return;
    }
    scene.commands.entity(*target).try_remove<model::Unmanaged>();
    // Floating a window above does not take it out of its strip, so a strip may still hold it
    // here. Appending it again would give one window two columns; the search covers every strip,
    // not just the active one.
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(scene.world))
        if (strip.contains(*target)) return;
    // This command runs with Needs::Nothing, so an active strip is not guaranteed and is looked up
    // here.
    const auto active = ecs::Query<Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>>(scene.world).first();
    if (!active) return;
    scene.world.get_mut<model::LayoutStrip>(*active)->append_window(*target);
    model::reshuffle_around(scene.commands, *target);
}

bool FocusManagedCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::FocusManaged>(command) != nullptr;
}

void FocusManagedCommand::operator()(const types::Command&, Scene& scene) {
    const auto chosen = managed_choice(scene);
    if (!chosen) return;
    model::focus_entity(scene.commands, *chosen, true);
    model::reshuffle_around(scene.commands, *chosen);
}

bool FocusUnmanagedCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::FocusUnmanaged>(command) != nullptr;
}

void FocusUnmanagedCommand::operator()(const types::Command&, Scene& scene) {
    const auto candidates = floating_candidates(scene);
    // With no candidates there is no choice and the focus stays where it is.
    if (const auto chosen = floating_choice(scene, candidates)) model::focus_entity(scene.commands, *chosen, true);
}

bool RaiseFloatingCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::RaiseFloating>(command) != nullptr;
}

void RaiseFloatingCommand::operator()(const types::Command&, Scene& scene) {
    const auto candidates = floating_candidates(scene);
    const auto chosen = floating_choice(scene, candidates);
    // The chosen window is left out of the loop and is focused after the others have been raised.
    // With candidates A, B and C and B remembered, A and C are raised first and B then takes the
    // focus.
    for (Entity window : candidates)
        if (window != chosen) scene.commands.trigger(model::RaiseFloatingWindows{window, false});
    if (chosen) model::focus_entity(scene.commands, *chosen, true);
}

bool ToggleFloatingLayerCommand::accepts(const types::Command& command) {
    return window_operation<types::Operation::ToggleFloatingLayer>(command) != nullptr;
}

void ToggleFloatingLayerCommand::operator()(const types::Command&, Scene& scene) {
    const std::uint64_t space = scene.active_strip().id;
    bool front = false;
    bool found = false;
    // Only the first layer found for this Space is flipped, and `front` takes its new value.
    for (auto layer : ecs::Query<ecs::Mut<model::FloatingLayer>>(scene.world)) {
        if (layer.get().space_id != space) continue;
        layer->raised = !layer.get().raised;
        front = layer.get().raised;
        found = true;
        break;
    }
    // A Space with no layer yet gets one, and `front` stays false. The first toggle therefore
    // takes the branch that raises a tiled window.
    if (!found) scene.commands.spawn(model::FloatingLayer{space, false, {}}, ecs::ChildOf{*scene.display});

    if (front) {
        const layout::LayoutStrip& strip = scene.active_strip();
        // Candidates the strip also holds are skipped, since a window can be marked floating while
        // it still has a column.
        for (Entity window : floating_candidates(scene))
            if (!strip.contains(window)) scene.commands.trigger(model::RaiseFloatingWindows{window, false});
    } else if (const auto window = managed_choice(scene)) {
        scene.commands.trigger(model::RaiseFloatingWindows{*window, true});
    }
    spdlog::debug("floating layer -> front: {}", front);
}

}  // namespace korvix_engine::commands
