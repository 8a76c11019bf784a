/*
 * Turns a strip's stored fixed state into window sizes and target positions, and edits that state
 * when the layout focus is toggled or cleared. The two halves meet in the strip's fixed field:
 * toggle_layout_focus and clear_layout_focus change it without computing any frame, and
 * apply_fixed_layouts later hands the strip to fixed_layout_pass and writes the result back. Key
 * commands are handled in pre-update and the pass runs in post-update, so the pass reads state the
 * commands have already edited. New positions are left as RepositionMarker targets, which
 * animate_entities steps toward.
 */
#include "engine/ecs/arrange/fixed_layout_systems.h"

#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/display_edges.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/focus/focus_observers.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/session/window_restore.h"
#include "engine/layout/fixed_layout.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {

namespace fixed_detail {

namespace ev = platform::events;
using namespace model;

// A world without a ServiceState counts as not paused.
bool paused(const ecs::World& world) {
    const auto* state = world.resource<service::ServiceState>();
    return state && state->paused;
}

std::optional<layout::Entity> keyboard_focus(ecs::World& world) {
    return ecs::Query<layout::Entity, ecs::With<FocusedMarker>>(world).first();
}

// Components a window lacks leave the FixedWindow defaults in place. A dead entity is reported
// with exists set to false, so the pass can ask about an id whose window is gone.
layout::FixedWindow fixed_window(const ecs::World& world, layout::Entity window) {
    if (!world.is_alive(window)) return layout::FixedWindow{.exists = false};
    layout::FixedWindow info;
    if (const auto* bounds = world.get<Bounds>(window)) info.bounds = layout::Size{bounds->width, bounds->height};
    if (const auto* position = world.get<Position>(window)) info.position = layout::Point{position->x, position->y};
    if (const auto* minimum = world.get<MinimumSize>(window)) info.minimum = layout::Size{minimum->width, minimum->height};
    info.excluded = world.has<Unmanaged>(window) || world.has<FullscreenExclusion>(window);
    return info;
}

// Sizes, strip places and target positions, each written only when it differs.
void apply_frames(ecs::World& world, const std::vector<layout::FixedFrame>& frames) {
    for (const layout::FixedFrame& frame : frames) {
        const layout::Entity w = frame.window;
        if (!world.is_alive(w)) continue;
        if (auto bounds = world.get_mut<Bounds>(w)) bounds.set_if_neq(Bounds{frame.bounds.width, frame.bounds.height});
        const LayoutPosition place{frame.layout_position.x, frame.layout_position.y};
        if (auto layout_position = world.get_mut<LayoutPosition>(w)) {
            layout_position.set_if_neq(place);
        } else {
            world.insert(w, place);
        }
        const Position* position = world.get<Position>(w);
        const RepositionMarker target{frame.position.x, frame.position.y};
        // Position is not written here; animate_entities moves it toward the marker. A window
        // already at (0, 25) whose target is (0, 25) gets no new marker.
        if (position && position->x == target.x && position->y == target.y) continue;
        const RepositionMarker* pending = world.get<RepositionMarker>(w);
        // An equal pending target is left alone, so a pass that repeats its last result inserts
        // nothing.
        if (!pending || !(*pending == target)) world.insert(w, target);
    }
}

// Replaces the whole fixed state, focus included, with the one given.
void write_state(ecs::World& world, layout::Entity strip, const layout::FixedState& state) {
    if (auto layout_strip = world.get_mut<layout::LayoutStrip>(strip)) layout_strip->fixed = state;
}

void request_focus(ecs::World& world, layout::Entity window) {
    world.insert(window, FocusedMarker{});
    world.trigger_targets(FocusRequest{window, true}, window);
}

enum class LayoutCommand { FullWidth, ToggleFocus, ExitFocus };

// Gives nothing for an event that is not a command, a command without a window operation, or an
// operation other than these three.
std::optional<LayoutCommand> layout_command(const platform::Event& event) {
    const auto* command = event.get_if<ev::Command>();
    const types::Operation* operation = command ? command->command.window_operation() : nullptr;
    if (!operation) return std::nullopt;
    if (operation->is<types::Operation::FullWidth>()) return LayoutCommand::FullWidth;
    if (operation->is<types::Operation::ToggleFocus>()) return LayoutCommand::ToggleFocus;
    if (operation->is<types::Operation::ExitFocus>()) return LayoutCommand::ExitFocus;
    return std::nullopt;
}

}  // namespace fixed_detail

void apply_fixed_layouts(ecs::World& world) {
    using namespace fixed_detail;
    if (world.has_resource<Initializing>() || paused(world)) return;
    const auto* service = world.resource<service::ServiceState>();
    // Built only when there is no service. It has to outlive the loop, because configuration
    // refers to it until the last strip is done.
    const std::optional<core::Config> fallback = service ? std::nullopt : std::optional(core::Config{});
    const core::Config& configuration = service ? service->configuration : *fallback;
    const std::optional<layout::Entity> focused = keyboard_focus(world);

    // The strips are listed before any is handled, so the query has finished when the loop starts
    // inserting and removing components on those same entities.
    std::vector<layout::Entity> strips;
    for (layout::Entity strip : ecs::Query<layout::Entity, ecs::With<layout::LayoutStrip>>(world)) strips.push_back(strip);
    for (layout::Entity strip : strips) {
        const auto* parent = world.get<ecs::ChildOf>(strip);
        const Display* display = parent ? world.get<Display>(parent->parent) : nullptr;
        const layout::LayoutStrip* layout_strip = world.get<layout::LayoutStrip>(strip);
        // A strip whose parent is not a display has no area to fill and is skipped.
        if (display == nullptr || layout_strip == nullptr) continue;

        // The policy is looked up for each pair of display and strip, so two strips on one display
        // can have different modes and slot counts.
        const core::LayoutPolicy policy = configuration.layout_for_workspace(display->id, layout_strip->id);
        layout::FixedPassInput in;
        in.strip = layout_strip;
        in.mode = policy.mode;
        in.slot_count = policy.slots;
        in.gap = configuration.gap;
        in.display_enabled = configuration.display_enabled(display->id);
        in.usable = display_usable_area(world, parent->parent, *display);
        in.display = display->bounds;
        const std::vector<layout::Rect> others = model::other_display_bounds(model::DisplayBounds(world), display->id);
        in.other_displays = others;
        in.parked = world.has<PreviousStripPosition>(strip);
        in.has_projection = world.has<FixedProjection>(strip);
        in.keyboard_focus = focused;
        // The pass only computes: it sees the strip as const and reads windows through the lookup.
        // Changes to the world come from the result below, after the last use of the strip and
        // display pointers, which inserting components could invalidate.
        layout::FixedPassResult result =
            layout::fixed_layout_pass(in, [&](layout::Entity window) { return fixed_window(world, window); });

        // On the fixed path the frames carry sizes and positions. Otherwise the windows get back
        // the sizes the pass returned, and any saved frames it listed are handed to the session
        // code.
        if (result.fixed_path) {
            apply_frames(world, result.frames);
        } else {
            for (const auto& [window, size] : result.restored_bounds)
                if (auto bounds = world.get_mut<Bounds>(window)) bounds.set_if_neq(Bounds{size.width, size.height});
            if (!result.restore_saved_frames.empty()) session::restore_saved_frames(world, result.restore_saved_frames);
        }
        if (result.write_strip) write_state(world, strip, result.state);
        // Any other projection value leaves the marker as it is.
        if (result.projection == layout::ProjectionChange::Insert) world.insert(strip, FixedProjection{});
        if (result.projection == layout::ProjectionChange::Remove) world.remove<FixedProjection>(strip);
        if (result.remove_scrolling) world.remove<Scrolling>(strip);
    }
}

// Whether the focus goes on or off depends on the strip, not on the window. If A holds the layout
// focus and B is the target, the first call only clears A's focus; a second call gives it to B.
korvix::Status toggle_layout_focus(ecs::World& world, const UndoSnapshot& snapshot) {
    using namespace fixed_detail;
    if (paused(world)) return korvix::fail("Window management is paused");
    // The window a socket action named, else the focused one.
    const std::optional<layout::Entity> window = focus::focused_window(world);
    if (!window) return korvix::fail("No focused window");
    const std::optional<layout::Entity> strip = model::strip_holding(world, *window);
    if (!strip) return korvix::fail("Focused window is not managed");
    // Taken after the refusals above and before the first edit, so it records the strip as it was
    // and those refusals leave no snapshot.
    if (snapshot) snapshot(world);

    // Fetched only now because the snapshot receives the world mutably; a strip looked up earlier
    // might no longer be there.
    ecs::Mut<layout::LayoutStrip> layout_strip = world.get_mut<layout::LayoutStrip>(*strip);
    if (!layout_strip) return korvix::fail("Workspace disappeared");
    if (!layout_strip->fixed) {
        layout_strip->fixed = layout::FixedState{};
        layout_strip->fixed->focus = *window;
    } else if (layout_strip->fixed->focus) {
        // Only the focus is dropped and the rest of the fixed state stays. Returning here also
        // skips the focus request, which is for a window that gains the layout focus.
        layout_strip->fixed->focus.reset();
        return {};
    } else {
        layout_strip->fixed->focus = *window;
    }
    request_focus(world, *window);
    return {};
}

void clear_layout_focus(ecs::World& world, std::optional<layout::Entity> window) {
    using namespace fixed_detail;
    std::optional<layout::Entity> strip = window ? model::strip_holding(world, *window) : std::nullopt;
    if (!strip) strip = model::active_strip(world);
    if (!strip) return;
    // Checked through a read-only lookup first, so mutable access, which can mark the strip as
    // changed, is taken only when there is a focus to clear.
    const layout::LayoutStrip* current = world.get<layout::LayoutStrip>(*strip);
    if (current == nullptr || !current->fixed || !current->fixed->focus) return;
    world.get_mut<layout::LayoutStrip>(*strip)->fixed->focus.reset();
}

void HandleFixedLayoutCommands::operator()(ecs::World& world) {
    using namespace fixed_detail;
    const auto* queue = world.resource<ecs::Messages<platform::Event>>();
    if (queue == nullptr) return;
    // Commands are collected first and run once the queue has been read, since running one can
    // trigger observers.
    std::vector<LayoutCommand> commands;
    for (const platform::Event& event : ecs::MessageReader<platform::Event>(*queue, cursor).read())
        if (auto command = layout_command(event)) commands.push_back(*command);
    // Tested after reading, so commands that arrive during a pause are consumed and dropped, not
    // replayed when the pause ends.
    if (commands.empty() || world.resource<service::ServiceState>() == nullptr || paused(world)) return;

    for (LayoutCommand command : commands) {
        switch (command) {
            case LayoutCommand::FullWidth: {
                // In the scrolling layout without a layout focus, full width widens the column instead.
                const std::optional<layout::Entity> strip = model::active_strip(world);
                // Looked up again for each command, so a later one sees what an earlier one did:
                // FullWidth twice on a grid strip can set the layout focus and then clear it.
                const layout::LayoutStrip* active = strip ? world.get<layout::LayoutStrip>(*strip) : nullptr;
                if (active == nullptr) break;
                const bool fixed_mode =
                    active->layout_mode == core::LayoutMode::Grid || active->layout_mode == core::LayoutMode::Columns;
                // A refusal, such as no focused window, is ignored because a key press has no
                // caller to report to. No snapshot function is passed either.
                if (fixed_mode || (active->fixed && active->fixed->focus)) (void)toggle_layout_focus(world);
                break;
            }
            case LayoutCommand::ToggleFocus: (void)toggle_layout_focus(world); break;
            case LayoutCommand::ExitFocus: clear_layout_focus(world, focus::focused_window(world)); break;
        }
    }
}

}  // namespace korvix_engine::arrange
