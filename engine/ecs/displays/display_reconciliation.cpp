/*
 * Compares the displays the window manager lists with the Display entities and queues the commands
 * that remove, add or update them. A run goes from timer to scan to verdict, and then through the
 * gone, the new and the kept displays, in that order. The queries go on showing the state from
 * before the run, because commands are applied later; strips are therefore placed by a closure
 * queued last, using corners noted at the start. The function that places a strip also serves
 * orphans that find a home again.
 */
#include "engine/ecs/displays/display_reconciliation.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/displays/orphaned_strips.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/intake/strip_spawning.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/layout/strip_relocation.h"

namespace korvix_engine::displays {

namespace reconciliation_detail {

namespace ev = platform::events;
using layout::Point;
using Scan = std::vector<manager::DisplaySpaces>;

// The read indexed by display id; a later record of an id replaces an earlier one.
std::map<std::uint32_t, const manager::DisplaySpaces*> index_scan(const Scan& scan) {
    // The map holds pointers into `scan`, so that vector must outlive it and must not change in
    // the meantime.
    std::map<std::uint32_t, const manager::DisplaySpaces*> by_id;
    for (const manager::DisplaySpaces& record : scan) by_id[record.first.id] = &record;
    return by_id;
}

// Also true for an empty map, which is why the number of displays is passed to the verdict
// separately.
bool every_display_has_spaces(const std::map<std::uint32_t, const manager::DisplaySpaces*>& by_id) {
    for (const auto& [id, record] : by_id)
        if (record->second.empty()) return false;
    return true;
}

// Detaches strips and floating layers before the despawn is queued, so they are no longer children
// of the display when it goes. The display's own entity is the last thing touched.
void remove_display(std::uint32_t id, Entity display, const StripsWithDisplay& strips, const FloatingLayers& layers,
                    ecs::Commands& commands) {
    spdlog::debug("Display Removed: {}", id);
    for (auto [entity, strip, parent] : strips) {
        if (parent == nullptr || parent->parent != display) continue;
        spdlog::debug("orphaning strip {} after removal of display {}.", strip.id, id);
        // Starts the strip's waiting period. It ends early when a display lists the Space again
        // and the timer is removed; otherwise the timer's callback rescues the windows.
        commands.entity(entity).try_insert(orphan_timeout(strip));
        commands.entity(entity).try_remove<ecs::ChildOf>();
    }
    // A Space's floating layer waits with its strips for the Space to show up again.
    for (auto [entity, layer, parent] : layers)
        if (parent != nullptr && parent->parent == display) commands.entity(entity).try_remove<ecs::ChildOf>();
    commands.entity(display).try_despawn();
}

}  // namespace reconciliation_detail

bool is_display_change(const platform::Event& event) {
    namespace ev = platform::events;
    // DisplayChanged is not in this list: it concerns which display is active and is handled by
    // display_change_handler.
    return event.is<ev::DisplayAdded>() || event.is<ev::DisplayRemoved>() || event.is<ev::DisplayMoved>() ||
           event.is<ev::DisplayResized>() || event.is<ev::DisplayConfigured>() || event.is<ev::SystemWoke>();
}

void debounce_display_changes(ecs::MessageReader<platform::Event> events, ecs::Local<layout::DisplayScanTimer> timer,
                              StripsWithDisplay strips, FloatingLayers layers, DisplayEntities displays,
                              ecs::Res<model::WindowManager> window_manager, ecs::Res<ecs::Time> time,
                              ecs::Commands commands) {
    using namespace reconciliation_detail;
    bool triggered = false;
    for (const platform::Event& event : events.read()) triggered = triggered || is_display_change(event);
    // Called on every run, also without an event, since the settling time is counted down with the
    // frame time. The same timer goes to the verdict below.
    if (!layout::display_scan_due(*timer, triggered, time->delta())) return;
    if (!window_manager->api) return;

    spdlog::debug("Reconciling displays against OS after wake / resize / configure");
    const Scan scan = window_manager->api->present_displays();
    const auto scanned = index_scan(scan);
    // The size counts distinct ids, so two records with one id count as one display. Retry and
    // Keep return before any command is queued, which leaves the model untouched.
    switch (layout::judge_display_scan(*timer, scanned.size(), every_display_has_spaces(scanned))) {
        case layout::ScanVerdict::Retry: spdlog::warn("Display list is incomplete; retrying in 1s"); return;
        case layout::ScanVerdict::Keep:
            spdlog::warn("No display found after retries; keeping the displays as they are until the next change");
            return;
        case layout::ScanVerdict::ApplyAfterRetries:
            spdlog::warn("Display list is still incomplete after retries; applying the latest scan");
            break;
        case layout::ScanVerdict::Apply: break;
    }

    // Taken before anything changes: where each display's strips started and
    // which display entity stands for which id.
    std::unordered_map<Entity, Point> old_corner;
    std::map<std::uint32_t, Entity> old_displays;
    for (auto [entity, display] : displays) {
        // Computed from the stored Display, which still has the old values. The same function
        // applied to the scanned record further down gives the new corner.
        old_corner.emplace(entity, intake::strip_origin(display));
        old_displays.emplace(display.id, entity);
    }
    std::unordered_map<Entity, Point> strip_corner;
    for (auto [entity, strip, parent] : strips) {
        if (parent == nullptr) continue;
        // Strips of a display about to be removed are noted too, so one whose Space is listed by
        // another display in the same scan still has an old corner to move from. Strips without a
        // parent are left out.
        if (auto corner = old_corner.find(parent->parent); corner != old_corner.end())
            strip_corner.emplace(entity, corner->second);
    }

    // Removal must be queued before the attach passes. If a Space moves from vanished display 2 to
    // display 1, its strip first gets a timer and loses its parent, then attaching removes the
    // timer and sets the new parent. The other way round, the strip would end up as an orphan
    // although a display lists its Space.
    for (const auto& [id, entity] : old_displays)
        if (!scanned.contains(id)) remove_display(id, entity, strips, layers, commands);

    for (const auto& [id, record] : scanned) {
        if (old_displays.contains(id)) continue;
        spdlog::debug("Display Added: {}", id);
        // The id can be used right away, so the trigger and the new children can name the display
        // while its spawn is still queued.
        const Entity entity = commands.spawn(record->first).id();
        commands.trigger_targets(model::DisplayGeometryChanged{false}, entity);
        attach_display_workspaces(record->second, entity, intake::strip_origin(record->first), strips, layers,
                                  commands);
    }
    // Covers every display found in both sets, whether or not its values differ, so a Space handed
    // over to it is picked up even when its bounds stayed the same.
    for (const auto& [id, record] : scanned) {
        const auto old = old_displays.find(id);
        if (old == old_displays.end()) continue;
        spdlog::debug("Display Moved: {}", id);
        commands.entity(old->second).try_insert(record->first);
        commands.trigger_targets(model::DisplayGeometryChanged{false}, old->second);
        attach_display_workspaces(record->second, old->second, intake::strip_origin(record->first), strips, layers,
                                  commands);
    }

    // After all of the above, when the geometry observers have measured the
    // displays again: every strip to its place.
    commands.queue([strip_corner = std::move(strip_corner)](ecs::World& world) {
        std::optional<Entity> focused;
        for (Entity window : ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world)) {
            focused = window;
            break;
        }
        // The ids are collected first, so no query is being walked while
        // reposition_strip_on_display adds and removes components. Strips spawned by this run are
        // included, as their commands were queued earlier.
        std::vector<Entity> all;
        for (Entity strip : ecs::Query<Entity, ecs::With<model::LayoutStrip>>(world)) all.push_back(strip);
        for (Entity strip : all) {
            const auto corner = strip_corner.find(strip);
            // A strip that was an orphan or is new has no noted corner; it gets nullopt and goes
            // to the corner of its display.
            reposition_strip_on_display(world, strip,
                                        corner == strip_corner.end() ? std::nullopt : std::optional(corner->second),
                                        focused);
        }
    });
}

void attach_display_workspaces(std::span<const std::uint64_t> spaces, Entity display, layout::Point top_left,
                               const StripsWithDisplay& strips, const FloatingLayers& layers, ecs::Commands& commands) {
    for (const std::uint64_t space : spaces) {
        bool known = false;
        for (auto [entity, strip, parent] : strips) {
            if (strip.id != space) continue;
            // Set before the parent is looked at, so a strip that already hangs under the right
            // display also prevents a second one from being spawned.
            known = true;
            if (parent != nullptr && parent->parent == display) continue;
            spdlog::debug("reparenting workspace {} to display {}", space, display.to_string());
            // Left in place, the orphan timer would go on running against a strip that has a
            // display again.
            commands.entity(entity).try_remove<model::Timeout>();
            commands.entity(entity).try_remove<ecs::ChildOf>();
            commands.entity(entity).try_insert(ecs::ChildOf{display});
        }
        if (!known) {
            spdlog::debug("new workspace {} on display {}", space, display.to_string());
            model::spawn_layout_strip(commands, model::LayoutStrip::for_space(space, 0), top_left, display, false);
        }

        bool layered = false;
        for (auto [entity, layer, parent] : layers) {
            if (layer.space_id != space) continue;
            layered = true;
            if (parent == nullptr || parent->parent != display) commands.entity(entity).try_insert(ecs::ChildOf{display});
            // One layer per Space is enough, whereas the loop over strips has no such exit because
            // a Space can have several rows.
            break;
        }
        // Layers are looked up independently of strips, so a Space that has strips but no layer
        // still gets one.
        if (!layered) commands.spawn(model::FloatingLayer{space, false, {}}, ecs::ChildOf{display});
    }
}

void reposition_strip_on_display(ecs::World& world, Entity strip, std::optional<layout::Point> old_top_left,
                                 std::optional<Entity> focused) {
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(strip);
    const model::Display* display = parent ? world.get<model::Display>(parent->parent) : nullptr;
    ecs::Mut<model::Position> position = world.get_mut<model::Position>(strip);
    // A strip without a parent has no display to be placed on and is left as it is.
    if (display == nullptr || !position) return;
    const layout::Point top_left = intake::strip_origin(*display);
    const layout::Point lower_right = display->bounds.max;
    if (!old_top_left) world.remove<model::ManualStripOffset>(strip);

    layout::StripPlacement current{{position.get().x, position.get().y}, std::nullopt, std::nullopt};
    ecs::Mut<model::PreviousStripPosition> hidden = world.get_mut<model::PreviousStripPosition>(strip);
    ecs::Mut<model::RepositionMarker> pending = world.get_mut<model::RepositionMarker>(strip);
    if (hidden) current.return_origin = layout::Point{hidden.get().position.x, hidden.get().position.y};
    if (pending) current.pending = layout::Point{pending.get().x, pending.get().y};
    const layout::StripPlacement placed = layout::relocate_strip(current, old_top_left, top_left, lower_right);

    position.set_if_neq(model::Position{placed.position.x, placed.position.y});
    if (hidden) {
        model::PreviousStripPosition moved = hidden.get();
        // Relies on relocate_strip returning an origin whenever it was given one; the pending
        // target below depends on the same rule.
        moved.position = {placed.return_origin->x, placed.return_origin->y};
        hidden.set_if_neq(std::move(moved));
    }
    if (pending) pending.set_if_neq(model::RepositionMarker{placed.pending->x, placed.pending->y});

    ecs::Mut<model::LayoutStrip> layout_strip = world.get_mut<model::LayoutStrip>(strip);
    if (!layout_strip) return;
    // Flagged even if the position came out equal, because the display's size may have changed and
    // the columns then need a new layout.
    layout_strip.set_changed();
    const std::vector<Entity> windows = layout_strip.get().all_windows();
    if (focused && layout_strip.get().contains(*focused)) world.insert(*focused, model::EnsureVisibleMarker{true});
    for (Entity window : windows) {
        // The values are not edited, only flagged, so that windows are handled again even when
        // their numbers are the same. A window may lack either component.
        if (auto place = world.get_mut<model::LayoutPosition>(window)) place.set_changed();
        if (auto origin = world.get_mut<model::Position>(window)) origin.set_changed();
    }
}

}  // namespace korvix_engine::displays
