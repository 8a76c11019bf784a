/*
 * Turns platform window events and changes of the Unmanaged component into changes of strip
 * membership, focus and frames. The event systems queue their edits through commands:
 * window_visibility_trigger adds or removes Unmanaged, and window_destroyed_trigger despawns the
 * entity, after which the observers do the strip work. The minimize and restore observers share
 * PreviousManagedStrip, written before a window leaves its strip and consumed when it returns.
 * Focus has to be handed on while the leaving window is still in its strip, because the successor
 * is chosen from that strip. The helpers in window_state_detail give a null pointer or an empty
 * optional when something is absent, and callers test for that before going on.
 */
#include "engine/ecs/window_state/window_state_observers.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "base/spdlog.h"
#include "engine/ecs/intake/window_params.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/floating_frame.h"
#include "engine/manager/display.h"

namespace korvix_engine::window_state {

namespace window_state_detail {

using namespace model;
namespace events = platform::events;

// The window entity, or a warning and nothing.
std::optional<WindowLookup::Item> look_up(const WindowLookup& windows, Entity entity) {
    auto found = windows.get(entity);
    if (!found) spdlog::warn("unable to find window: entity {} is not a window", entity.to_string());
    return found;
}

// Gives null both for a window without a parent and for one whose parent entity has no
// Application, so callers need a single check.
const Application* parent_application(const WindowLookup::Item& window, const Applications& applications) {
    const ecs::ChildOf* parent = std::get<2>(window);
    return parent ? applications.get(parent->parent) : nullptr;
}

// Without an application there is nothing to match the configuration against, so the result has no
// entries and only the handle's default floating choice. Callers can loop over the entries either
// way.
intake::WindowParamsMatch params_of(const WindowLookup::Item& window, const Applications& applications,
                            const config::Config& config) {
    const Window& handle = std::get<1>(window);
    if (const Application* app = parent_application(window, applications))
        return intake::window_params_for(*app->application, *handle, config);
    return intake::WindowParamsMatch{{}, intake::default_floating(*handle)};
}

// The one active display with its usable area; none unless exactly one display is active.
struct ActiveDisplay {
    // Points at the display in the query's data, so an ActiveDisplay is for use inside the system
    // or observer that looked it up, not for keeping.
    const Display* display = nullptr;
    layout::Rect usable;
};
// With a null config, usable stays equal to the full display bounds. Callers that need only the
// display itself pass null; callers that place or size windows pass the config, so that the dock
// and the configured margins count.
std::optional<ActiveDisplay> single_active_display(const ActiveDisplays& displays, const config::Config* config) {
    auto it = displays.begin();
    if (it == displays.end()) return std::nullopt;
    auto [entity, display, dock] = *it;
    // The first item is unpacked before the iterator moves on; a second item makes the choice
    // ambiguous and ends in nothing.
    if (++it != displays.end()) return std::nullopt;
    ActiveDisplay active{&display, display.bounds};
    if (config) {
        const std::optional<DockPosition> dock_position = dock ? std::optional<DockPosition>(*dock) : std::nullopt;
        active.usable = manager::display::actual_display_bounds(display, dock_position, *config);
    }
    return active;
}

// Builds the frame from Position and Bounds alone and ignores pending markers: x 100 with width
// 800 gives the edges 100 and 900. The addition saturates, so a window near the integer limit
// cannot wrap to a right edge left of its left edge. Empty when the entity lacks either component.
std::optional<layout::Rect> current_frame(const WindowFrames& frames, Entity window) {
    auto found = frames.get(window);
    if (!found) return std::nullopt;
    const auto& [position, bounds, move, resize] = *found;
    return layout::Rect{{position.x, position.y},
                        {layout::add_sat(position.x, bounds.width), layout::add_sat(position.y, bounds.height)}};
}

// A head's edges with the pending move and resize taken into account.
auto pending_edges(const WindowFrames& frames) {
    // The lambda holds a reference to the query, so it must not outlive the frames argument; here
    // it is only passed straight into a layout call.
    return [&frames](Entity head) -> std::optional<std::pair<std::int32_t, std::int32_t>> {
        auto found = frames.get(head);
        if (!found) return std::nullopt;
        const auto& [position, bounds, move, resize] = *found;
        // Move and resize are taken separately, since either can be pending alone: position 100,
        // width 500 and a pending move to 300 give the edges 300 and 800.
        const std::int32_t left = move ? move->x : position.x;
        const std::int32_t width = resize ? resize->width : bounds.width;
        return std::pair{left, layout::add_sat(left, width)};
    };
}

// The counterpart of pending_edges that leaves pending changes out. window_managed_trigger
// compares these edges with a current_frame, so both sides are measured in the same way.
auto current_edges(const WindowFrames& frames) {
    return [&frames](Entity head) -> std::optional<std::pair<std::int32_t, std::int32_t>> {
        auto frame = current_frame(frames, head);
        if (!frame) return std::nullopt;
        return std::pair{frame->min.x, frame->max.x};
    };
}

// False when the entity has no Unmanaged at all. The two observers for added Unmanaged both run
// for every reason and use this to pick their own.
bool reason_is(const ecs::Query<Unmanaged>& reasons, Entity window, std::initializer_list<std::uint8_t> wanted) {
    const Unmanaged* reason = reasons.get(window);
    return reason && std::find(wanted.begin(), wanted.end(), reason->reason) != wanted.end();
}

// Works on any query whose items start with the entity and then the window. The first item with
// this id that also passes match wins, so the caller can pass over an entity that has the right id
// but the wrong state.
template <class Handle, class Match>
std::optional<Entity> window_with_id(const Handle& windows, platform::WindowId id, Match&& match) {
    for (auto item : windows)
        if (static_cast<platform::WindowId>(std::get<1>(item)->id()) == id && match(item)) return std::get<0>(item);
    return std::nullopt;
}

}  // namespace window_state_detail

// Call this while the removed window is still in the strip, before remove_window or the despawn.
// It changes nothing when the window isn't focused or no successor is found. Edges include pending
// moves and resizes, so the choice follows the layout the windows are heading for.
void focus_after_removal(Entity removed, const LayoutStrip& strip, const model::Display& display,
                         const WindowLookup& windows, const WindowFrames& frames, const FocusedWindows& focused,
                         FollowsMouse& follows_mouse, ecs::Commands& commands) {
    using namespace window_state_detail;
    if (!focused.contains(removed)) return;
    const std::int32_t reference = layout::centre_between(display.bounds.min.x, display.bounds.max.x);
    auto successor = layout::focus_successor(strip, removed, reference, pending_edges(frames));
    // The strip can name an entity that the window query doesn't hold; focus is then left alone.
    if (!successor || !windows.contains(*successor)) return;
    follows_mouse->window_id.reset();
    model::focus_entity(commands, *successor, true);
}

// ---- Observers -----------------------------------------------------------------

void window_unmanaged_trigger(ecs::OnAdd<model::Unmanaged> added, WindowLookup windows,
                              ecs::Query<model::Unmanaged> reasons, StripQuery strips, ActiveDisplays displays,
                              WindowFrames frames, Applications applications, ecs::Res<config::Config> config,
                              OptionalInitializing initializing, ecs::Commands commands) {
    using namespace window_state_detail;
    const Entity w = added.entity();
    auto window = look_up(windows, w);
    if (!window || !reason_is(reasons, w, {Unmanaged::Floating})) return;
    spdlog::debug("Entity {} is floating.", w.to_string());

    // Has to be noted in the loop below, before the window is taken out, because afterwards no
    // strip tells where it was.
    bool on_inactive_strip = false;
    for (auto [entity, strip, active] : strips) {
        if (!strip.get().contains(w)) continue;
        if (!active) on_inactive_strip = true;
        // Removal comes before every placement check, so the early returns further down still
        // leave the window out of all strips.
        strip->remove_window(w);
    }

    auto active = single_active_display(displays, &*config);
    if (!active) return;
    const layout::Rect usable = active->usable;
    auto frame = current_frame(frames, w);
    const intake::WindowParamsMatch params = params_of(*window, applications, *config);
    // A window from an inactive strip isn't on show, so neither a grid cell nor fitting is applied
    // to it.
    if (on_inactive_strip) {
        spdlog::debug("Entity {} is floating on a hidden virtual row, keeping its frame.", w.to_string());
        return;
    }
    // A configured grid cell goes first: it applies during initialization too, and even when the
    // window has no frame yet, since the new frame comes from the usable area alone.
    if (auto cell = intake::first_usable_grid_cell(params.entries)) {
        const layout::Rect placed = intake::grid_cell_frame(*cell, usable);
        model::reposition_entity(commands, w, placed.min);
        model::resize_entity(commands, w, {layout::width_of(placed), layout::height_of(placed)});
        return;
    }
    // During initialization, or when the window's parameters give a floating decision, the present
    // frame is kept.
    if (initializing || intake::floating_decision(params)) return;
    // A frame never read (no area) is no frame to fit: the window stays where it is.
    if (!frame || layout::width_of(*frame) < 1 || layout::height_of(*frame) < 1) return;

    const layout::Rect fitted = layout::fit_floating_frame(*frame, usable);
    const layout::Size size{layout::width_of(fitted), layout::height_of(fitted)};
    // Size and position are compared separately, so only what fitting changed is written: a window
    // that merely has to shift gets a reposition and no resize.
    if (size != layout::Size{layout::width_of(*frame), layout::height_of(*frame)})
        model::resize_entity(commands, w, size);
    if (fitted.min != frame->min) model::reposition_entity(commands, w, fitted.min);
}

void window_minimized_trigger(ecs::OnAdd<model::Unmanaged> added, WindowLookup windows,
                              ecs::Query<model::Unmanaged> reasons, StripQuery strips, ActiveDisplays displays,
                              WindowFrames frames, FocusedWindows focused, FollowsMouse follows_mouse,
                              ecs::Commands commands) {
    using namespace window_state_detail;
    const Entity w = added.entity();
    if (!look_up(windows, w) || !reason_is(reasons, w, {Unmanaged::Minimized, Unmanaged::Hidden})) return;
    spdlog::debug("Entity {} is minimized or hidden.", w.to_string());

    // Only the display is needed here, for its bounds in focus_after_removal, so no config is
    // passed.
    auto active = single_active_display(displays, nullptr);
    for (auto [entity, strip, is_active] : strips) {
        // Must run before remove_window below, while the strip still shows which windows stand
        // around the leaving one.
        if (is_active && active)
            focus_after_removal(w, strip.get(), *active->display, windows, frames, focused, follows_mouse, commands);
        if (!strip.get().contains(w)) continue;
        const LayoutStrip& s = strip.get();
        // The index must be read before the removal. If the strip gives none, the column count
        // stands in, which means the end of the strip.
        const std::uint64_t index = s.index_of(w).value_or(s.columns().size());
        // Strip id and virtual index together name the row; window_managed_trigger compares both
        // when it looks for the way back.
        commands.entity(w).try_insert(PreviousManagedStrip{s.id, index, s.virtual_index});
        strip->remove_window(w);
    }
}

// Chooses a column, then a strip, then asks for layout. The column comes from the first of these
// that exists: an index in the window's parameters, the remembered index, or the place its current
// frame suggests. The strip is the remembered one if it still exists, otherwise the first active
// one.
void window_managed_trigger(ecs::OnRemove<model::Unmanaged> removed, WindowLookup windows,
                            ecs::Query<model::PreviousManagedStrip> previous, StripQuery strips,
                            ActiveDisplays displays, WindowFrames frames, Applications applications,
                            ecs::Res<config::Config> config, OptionalInitializing initializing,
                            ecs::Commands commands) {
    using namespace window_state_detail;
    if (initializing) return;
    const Entity w = removed.entity();
    auto window = look_up(windows, w);
    // The entity can still be there after its platform window is gone; such a window is not put
    // back into a strip.
    if (!window || !std::get<1>(*window)->is_valid()) return;
    spdlog::debug("Entity {} is managed again.", w.to_string());

    const PreviousManagedStrip* before = previous.get(w);
    std::optional<std::size_t> wanted;
    // The remembered index is 64 bits wide; capping it at SIZE_MAX keeps a large value large where
    // size_t is narrower, instead of wrapping to a small column.
    if (before) wanted = static_cast<std::size_t>(std::min<std::uint64_t>(before->index, SIZE_MAX));

    const intake::WindowParamsMatch params = params_of(*window, applications, *config);
    if (auto active = single_active_display(displays, &*config)) {
        for (const auto& entry : params.entries) {
            // The first entry with a width settles the matter, even when that width has no ratio
            // and so causes no resize. With entries of no width, ratio 0.5 and ratio 0.3, the 0.5
            // is used.
            if (!entry.width) continue;
            // The usable width already has the edge paddings taken off.
            if (entry.width->ratio)
                model::resize_entity(commands, w,
                                     {layout::ratio_extent(*entry.width->ratio, layout::width_of(active->usable)),
                                      layout::height_of(active->usable)});
            break;
        }
    }
    // Overrides the remembered column: with 4 remembered and a first configured index of 1, the
    // window goes to 1.
    for (const auto& entry : params.entries) {
        if (!entry.index) continue;
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>(*entry.index, SIZE_MAX));
        break;
    }

    // Taken out of every strip first, so that the insertion below cannot leave the window in two
    // places, and column numbers are counted without it.
    for (auto [entity, strip, active] : strips)
        if (strip.get().contains(w)) strip->remove_window(w);

    std::optional<Entity> target;
    bool target_active = false;
    // Both parts must match, since the id alone doesn't tell one virtual row from another. Whether
    // the strip is active is kept for the decision about layout at the end.
    if (before) {
        for (auto [entity, strip, active] : strips) {
            if (strip.get().id == before->id && strip.get().virtual_index == before->virtual_index) {
                target = entity;
                target_active = active != nullptr;
                break;
            }
        }
    }
    // Reached when nothing was remembered or the remembered strip is gone. If no strip is active
    // either, target stays empty and the window is inserted nowhere.
    if (!target) {
        for (auto [entity, strip, active] : strips) {
            if (!active) continue;
            target = entity;
            target_active = true;
            break;
        }
    }
    if (target) {
        auto [entity, strip, active] = *strips.get(*target);
        std::size_t at;
        if (wanted) {
            at = *wanted;
        } else {
            // With no index from either source, the window's horizontal centre is set against the
            // current edges of the columns; without a frame it goes to the end.
            const auto frame = current_frame(frames, w);
            at = frame ? layout::insertion_by_centre(strip.get(), layout::centre_between(frame->min.x, frame->max.x),
                                                     current_edges(frames))
                       : strip.get().columns().size();
        }
        strip->insert_window_at(at, w);
    }
    // Dropped even when no strip was found, so that an old place cannot steer a later return.
    commands.entity(w).try_remove<PreviousManagedStrip>();
    // A window that went back into an inactive strip is not moved, verified or reshuffled here.
    if (target && !target_active) return;

    // Asks for the position the window already has; the reshuffle then lays out the strip around
    // it.
    if (auto frame = current_frame(frames, w)) model::reposition_entity(commands, w, frame->min);
    commands.entity(w).try_insert(VerifyWindowPosition{3});
    model::reshuffle_around(commands, w);
}

void remove_despawned_window(ecs::OnRemove<model::Window> removed, ecs::Query<ecs::Mut<LayoutStrip>> strips,
                             model::InFlightWrites in_flight) {
    using namespace window_state_detail;
    // Comes before the strip search, so the wait happens for a window that is in no strip as well.
    model::wait_for_position_writes(in_flight);
    const Entity e = removed.entity();
    for (ecs::Mut<LayoutStrip> strip : strips) {
        if (!strip.get().contains(e)) continue;
        spdlog::debug("Removing despawned entity {} from strip {}", e.to_string(), strip.get().id);
        strip->remove_window(e);
        // Stops at the first strip that holds the entity, relying on a window being in one strip
        // at a time.
        return;
    }
}

// ---- Systems -------------------------------------------------------------------

void window_destroyed_trigger(ecs::MessageReader<platform::Event> events, WindowLookup windows,
                              Applications applications,
                              ecs::Query<LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active_strips,
                              ActiveDisplays displays, WindowFrames frames, FocusedWindows focused,
                              FollowsMouse follows_mouse, ecs::ResMut<model::FocusHistory> history,
                              ecs::Commands commands) {
    using namespace window_state_detail;
    // Despawns are only queued, so an entity handled earlier in this batch still appears in the
    // query. Without this set, a second event for the same window would run the whole teardown
    // again.
    std::unordered_set<Entity> despawned;
    for (const platform::Event& event : events.read()) {
        const auto* destroyed = event.get_if<events::WindowDestroyed>();
        if (!destroyed) continue;
        auto entity = window_with_id(windows, destroyed->window_id,
                                     [&](const auto& item) { return !despawned.contains(std::get<0>(item)); });
        if (!entity) {
            spdlog::debug("Duplicate event: window {} already destroyed.", destroyed->window_id);
            continue;
        }
        auto window = *windows.get(*entity);
        const Window& handle = std::get<1>(window);
        // A space notification can report a window that merely left the visible space. A handle
        // that is still valid shows this, and the entity is kept; destroy events from other
        // sources skip this test.
        if (destroyed->source == platform::WindowDestroySource::SpaceNotification && handle->is_valid()) {
            spdlog::debug("Window {} still present, this was SLS workspace change.", destroyed->window_id);
            continue;
        }
        const Application* app = parent_application(window, applications);
        // Without its application the window cannot be unobserved, so the event is dropped and the
        // entity stays.
        if (!app) {
            spdlog::error("Window {} has no parent!", destroyed->window_id);
            continue;
        }
        (*app)->unobserve_window(*handle);
        // The focus moves on only when the active strip and its display are known.
        auto strip = active_strips.begin();
        // If the strip or the display is unknown, only the focus step is left out; the history
        // cleanup and the despawn still follow.
        auto active = single_active_display(displays, nullptr);
        if (strip != active_strips.end() && active)
            focus_after_removal(*entity, *strip, *active->display, windows, frames, focused, follows_mouse, commands);
        // Clears the entity from the tiled and floating slots of every space, so that the history
        // doesn't lead back to a despawned window. An empty slot never equals an entity.
        for (auto& [space, slots] : history->strips) {
            if (slots.tiled == *entity) slots.tiled.reset();
            if (slots.floating == *entity) slots.floating.reset();
        }
        despawned.insert(*entity);
        commands.entity(*entity).try_despawn();
    }
}

void window_title_changed_trigger(ecs::MessageReader<platform::Event> events, ecs::Query<model::Window> windows) {
    using namespace window_state_detail;
    for (const platform::Event& event : events.read()) {
        const auto* changed = event.get_if<events::WindowTitleChanged>();
        if (!changed) continue;
        for (const Window& window : windows) {
            if (static_cast<platform::WindowId>(window->id()) != changed->window_id) continue;
            // Only marks the title as out of date; the new one is not read here.
            window->invalidate_title();
            break;
        }
    }
}

void window_visibility_trigger(ecs::MessageReader<platform::Event> events,
                               ecs::Query<model::Application, ecs::Maybe<ecs::Children>> applications,
                               ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>> windows,
                               ecs::Commands commands) {
    using namespace window_state_detail;
    // An empty optional means that no application has this pid, which callers log. An application
    // without windows gives an empty list, which is no error. Children that are not windows are
    // filtered out.
    auto windows_of_pid = [&](platform::ProcessId pid) -> std::optional<std::vector<Entity>> {
        for (auto [app, children] : applications) {
            if (app->pid() != pid) continue;
            std::vector<Entity> found;
            if (children)
                for (Entity child : *children)
                    if (windows.contains(child)) found.push_back(child);
            return found;
        }
        return std::nullopt;
    };
    // Dereferences the lookup unchecked, so it may only be given entities that windows contains,
    // as those from windows_of_pid do.
    auto reason_of = [&](Entity window) -> const Unmanaged* { return std::get<2>(*windows.get(window)); };

    for (const platform::Event& event : events.read()) {
        if (const auto* visible = event.get_if<events::ApplicationVisible>()) {
            auto list = windows_of_pid(visible->pid);
            if (!list) {
                spdlog::warn("Unable to find application with pid {}", visible->pid);
                continue;
            }
            // Only windows marked Hidden come back; a minimized or floating window keeps its state
            // when its application is shown. Removing Unmanaged sets off window_managed_trigger.
            for (Entity w : *list)
                if (const Unmanaged* reason = reason_of(w); reason && reason->reason == Unmanaged::Hidden)
                    commands.entity(w).try_remove<Unmanaged>();
        } else if (const auto* hidden = event.get_if<events::ApplicationHidden>()) {
            auto list = windows_of_pid(hidden->pid);
            if (!list) {
                spdlog::warn("Unable to find with pid {}", hidden->pid);
                continue;
            }
            // Windows that already have a reason are skipped. Overwriting Floating with Hidden
            // would make the next ApplicationVisible event put a floating window into a strip.
            for (Entity w : *list)
                if (!reason_of(w)) commands.entity(w).try_insert(Unmanaged{Unmanaged::Hidden});
        } else if (const auto* minimized = event.get_if<events::WindowMinimized>()) {
            if (auto w = window_with_id(windows, minimized->window_id, [](const auto&) { return true; }))
                commands.entity(*w).try_insert(Unmanaged{Unmanaged::Minimized});
        } else if (const auto* restored = event.get_if<events::WindowDeminimized>()) {
            // Matches only a window whose reason is Minimized, so a restore event for a floating
            // or hidden window leaves its Unmanaged in place, and a repeated event finds nothing
            // once the removal has been applied.
            auto w = window_with_id(windows, restored->window_id, [](const auto& item) {
                const Unmanaged* reason = std::get<2>(item);
                return reason && reason->reason == Unmanaged::Minimized;
            });
            if (w) commands.entity(*w).try_remove<Unmanaged>();
        }
    }
}

}  // namespace korvix_engine::window_state
