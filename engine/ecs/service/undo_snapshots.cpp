/*
 * Records the arrangement before commands that change the layout and puts the newest record back
 * on undo. SnapshotBeforeCommands reads the queued commands and copies the world as it then
 * stands, so it has to run before those commands are carried out. The records live in the undo
 * history of ServiceState, where undo_last takes them from. An undo applies the configuration,
 * then the windows, then the strips, and last settles which strip holds which window; each stage
 * relies on the one before.
 */
#include "engine/ecs/service/undo_snapshots.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/service/configuration_commit.h"
#include "engine/ecs/intake/window_rules.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

using ecs::Entity;
using model::Unmanaged;

// Floating gives false here, so an undo can still tile a window that was floated after the
// snapshot.
bool is_minimised_or_hidden(const ecs::World& world, Entity window) {
    const Unmanaged* unmanaged = world.get<Unmanaged>(window);
    return unmanaged && (unmanaged->reason == Unmanaged::Minimized || unmanaged->reason == Unmanaged::Hidden);
}

// A window an undo leaves where it is: gone, set aside for full screen, minimised or hidden.
bool undo_leaves_alone(const ecs::World& world, Entity window) {
    return !world.is_alive(window) || world.has<model::FullscreenExclusion>(window) || is_minimised_or_hidden(world, window);
}

// The component set to `value`, marked changed only when it was something else.
template <class T>
void put_back_component(ecs::World& world, Entity window, const T& value) {
    if (ecs::Mut<T> current = world.get_mut<T>(window)) {
        current.set_if_neq(value);
    } else {
        world.insert(window, value);
    }
}

void restore_window_snapshot(ecs::World& world, const WindowSnapshot& saved) {
    const Entity w = saved.window;
    if (saved.floating) {
        const Unmanaged* unmanaged = world.get<Unmanaged>(w);
        // Inserted when the window is tiled or unmanaged for another reason; one already floating
        // is not written again.
        if (unmanaged == nullptr || unmanaged->reason != Unmanaged::Floating) world.insert(w, Unmanaged{Unmanaged::Floating});
    } else {
        // Besides tiling the window, this lets keep_each_window_in_one_strip give it a strip,
        // since that skips whatever still has Unmanaged.
        world.remove<Unmanaged>(w);
    }
    // Only what differs is written: a size sent to a window waiting at the
    // display's corner comes back as the sliver the corner leaves it.
    put_back_component(world, w, model::Bounds{saved.size.width, saved.size.height});
    put_back_component(world, w, model::Position{saved.position.x, saved.position.y});
    // No saved preference means there was none at the time, so one set since is taken off rather
    // than kept.
    if (saved.preferred) {
        world.insert(w, model::PreferredDimensions{saved.preferred->width, saved.preferred->height,
                                                   saved.preferred->height_floor});
    } else {
        world.remove<model::PreferredDimensions>(w);
    }
    // Markers still on the window belong to moves and sizes from after the snapshot, and must not
    // outlive the arrangement they were set for.
    world.remove<model::RepositionMarker>(w);
    world.remove<model::ResizeMarker>(w);
}

// Each tiled window in exactly one strip: the restored strips keep theirs,
// other strips give up what a restored strip holds, and a window that was tiled
// before the undo but is in no strip now rejoins its strip (or the active one).
void keep_each_window_in_one_strip(ecs::World& world, const std::vector<Entity>& restored,
                                   const std::unordered_map<Entity, Entity>& strip_before) {
    std::unordered_set<Entity> held;
    for (Entity strip_entity : restored)
        if (const model::LayoutStrip* strip = world.get<model::LayoutStrip>(strip_entity))
            for (Entity window : strip->all_windows()) held.insert(window);
    const std::unordered_set<Entity> restored_set(restored.begin(), restored.end());
    for (auto [strip_entity, strip] : ecs::Query<Entity, ecs::Mut<model::LayoutStrip>>(world)) {
        if (restored_set.contains(strip_entity)) continue;
        for (Entity window : strip.get().all_windows()) {
            // The first strip to claim a window keeps it. If restored strip A holds w1 while B
            // holds w1 and w2, B loses w1 and claims w2; a later strip that also lists w2 would
            // lose it.
            if (held.contains(window)) {
                strip->remove_window(window);
            } else {
                held.insert(window);
            }
        }
    }
    const std::optional<Entity> active =
        ecs::Query<Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>>(world).first();
    // Catches windows the snapshot did not know. If a strip held w1, w2, w3 before the undo and
    // its snapshot held w2, w1, then w3 is in no strip now and is appended, giving w2, w1, w3.
    for (const auto& [window, before] : strip_before) {
        if (held.contains(window) || !world.has<model::Window>(window) || world.has<Unmanaged>(window) ||
            world.has<model::FullscreenExclusion>(window))
            continue;
        const Entity home = world.has<model::LayoutStrip>(before) ? before : active.value_or(Entity{});
        if (auto strip = world.get_mut<model::LayoutStrip>(home)) {
            strip->append_window(window);
            held.insert(window);
        }
    }
}

// An operation that rearranges windows but is not listed here takes no snapshot, so an undo would
// go back past it to the state before an earlier step.
bool operation_wants_snapshot(const types::Operation& operation) {
    using Op = types::Operation;
    return operation.is<Op::Swap>() || operation.is<Op::Center>() || operation.is<Op::Resize>() ||
           operation.is<Op::ResizeVertical>() || operation.is<Op::SetWidth>() || operation.is<Op::FullWidth>() ||
           operation.is<Op::ToggleFocus>() || operation.is<Op::ExitFocus>() || operation.is<Op::ToNextDisplay>() ||
           operation.is<Op::Equalize>() || operation.is<Op::Manage>() || operation.is<Op::Stack>() ||
           operation.is<Op::ToggleTabbedDisplay>();
}

// These empty the history instead of adding to it; none of them is also in the list above.
bool operation_changes_row(const types::Operation& operation) {
    using Op = types::Operation;
    return operation.is<Op::Virtual>() || operation.is<Op::VirtualNumber>() || operation.is<Op::VirtualAdd>() ||
           operation.is<Op::VirtualMove>() || operation.is<Op::VirtualMoveNumber>();
}

}  // namespace

UndoSnapshot take_undo_snapshot(ecs::World& world) {
    UndoSnapshot snapshot;
    // The layout is cloned because the live strip goes on changing after the snapshot is taken.
    for (auto [entity, strip, position] : ecs::Query<Entity, model::LayoutStrip, model::Position>(world))
        snapshot.strips.push_back({entity, strip.clone(), {position.x, position.y}});
    // A window lacking Bounds or Position is not recorded, and an undo then leaves its components
    // alone. The two Maybe parts let through tiled windows and those without a preferred size.
    for (auto [entity, bounds, position, preferred, unmanaged] :
         ecs::Query<Entity, model::Bounds, model::Position, ecs::Maybe<model::PreferredDimensions>,
                    ecs::Maybe<Unmanaged>, ecs::With<model::Window>>(world)) {
        WindowSnapshot window{entity, {position.x, position.y}, {bounds.width, bounds.height}, std::nullopt,
                              unmanaged && unmanaged->reason == Unmanaged::Floating};
        if (preferred) window.preferred = PreferredSize{preferred->width, preferred->height, preferred->height_floor};
        snapshot.windows.push_back(std::move(window));
    }
    if (const auto* state = world.resource<ServiceState>()) snapshot.configuration = state->configuration;
    return snapshot;
}

void push_undo_snapshot(ecs::World& world) {
    UndoSnapshot snapshot = take_undo_snapshot(world);
    if (auto state = world.resource_mut<ServiceState>()) state->undo_history.push(std::move(snapshot));
}

// Needs ServiceState in the world, as it is read without a null check. The snapshot is used up on
// success, and the state being replaced is not saved, so an undo cannot itself be undone.
korvix::Status undo_last(ecs::World& world) {
    if (world.resource<ServiceState>()->undo_history.empty()) return korvix::fail("Nothing to undo");
    std::optional<UndoSnapshot> snapshot = world.resource_mut<ServiceState>()->undo_history.pop();

    // Taken before anything is changed, because the restored layouts overwrite the strips that
    // would tell where each window was.
    std::unordered_map<Entity, Entity> strip_before;
    for (auto [strip_entity, strip] : ecs::Query<Entity, model::LayoutStrip>(world))
        for (Entity window : strip.all_windows()) strip_before.emplace(window, strip_entity);
    // A window the user moved to another Space of its display since is that
    // Space's now: the desktop keeps it there whatever the strips say. (One
    // sent to another display comes back: its frame carries it there.)
    const auto kept_on_its_space = [&](Entity window, Entity saved_strip) {
        // A window that is in no strip now gives false and so returns to its saved strip.
        const auto now = strip_before.find(window);
        return now != strip_before.end() && model::on_other_spaces_of_one_display(world, now->second, saved_strip);
    };

    // Goes first because it can fail, and up to here only the history has changed. Pushing the
    // snapshot back evicts nothing: a full history of 20 went down to 19 with the pop.
    if (auto committed = apply_configuration(world, snapshot->configuration); !committed) {
        // Nothing was undone: the step can still be undone later.
        world.resource_mut<ServiceState>()->undo_history.push(std::move(*snapshot));
        return committed;
    }
    // Comes after the configuration step, so that no ApplyRules resource is left from it or from
    // earlier once the saved arrangement is back.
    world.remove_resource<model::ApplyRules>();

    // Windows first: floating or tiled again moves them between strips, which
    // the strips put back next then settle.
    for (const WindowSnapshot& saved : snapshot->windows)
        if (!undo_leaves_alone(world, saved.window)) restore_window_snapshot(world, saved);

    std::vector<Entity> restored;
    // Windows that must not return are struck out before the layout is inserted. Say w was saved
    // in A and is now in B, on another Space of that display: A's layout loses it, B's saved
    // layout never had it, and the last stage appends it to B through strip_before.
    for (StripSnapshot& saved : snapshot->strips) {
        for (Entity window : saved.layout.all_windows())
            if (undo_leaves_alone(world, window) || !world.has<model::Window>(window) ||
                kept_on_its_space(window, saved.strip))
                saved.layout.remove_window(window);
        // The windows of a strip that is gone stay in whichever strip holds them now, because it
        // is not counted as restored.
        if (!world.is_alive(saved.strip)) continue;
        world.insert(saved.strip, std::move(saved.layout), model::Position{saved.position.x, saved.position.y});
        restored.push_back(saved.strip);
    }
    // Has to come last: it reads the final strips and which windows are still unmanaged.
    keep_each_window_in_one_strip(world, restored, strip_before);
    return {};
}

void SnapshotBeforeCommands::operator()(ecs::World& world) {
    const auto* state = world.resource<ServiceState>();
    if (state == nullptr || state->paused) return;
    // One snapshot serves all commands read in this run, so two swaps queued together are undone
    // in one step.
    bool snapshot = false;
    bool clear = false;
    if (const auto* queue = world.resource<ecs::Messages<platform::Event>>()) {
        for (const platform::Event& event : ecs::MessageReader<platform::Event>(*queue, cursor).read()) {
            const auto* command = event.get_if<platform::events::Command>();
            const types::Operation* operation = command ? command->command.window_operation() : nullptr;
            if (operation == nullptr) continue;
            snapshot = snapshot || operation_wants_snapshot(*operation);
            clear = clear || operation_changes_row(*operation);
        }
    }
    for (const model::LayoutStrip& strip :
         ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>>(world)) {
        // Catches a change of row that no queued command announced. A strip id seen for the first
        // time is just recorded; if index 0 was stored and the strip now has 2, the history is
        // cleared and 2 is stored.
        auto [seen, fresh] = active_rows.try_emplace(strip.id, strip.virtual_index);
        if (!fresh && seen->second != strip.virtual_index) clear = true;
        seen->second = strip.virtual_index;
    }
    // Pushed before the clearing, so a run with both a Swap and a VirtualNumber ends with an empty
    // history, and no snapshot from before the row change remains.
    if (snapshot) push_undo_snapshot(world);
    if (clear) world.resource_mut<ServiceState>()->undo_history.clear();
}

}  // namespace korvix_engine::service
