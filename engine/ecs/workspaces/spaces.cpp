/*
 * Keeps the engine's strips in step with the Spaces the window server reports. Separate handlers
 * react to Spaces being shown, created or destroyed, to Spaces changing display, and to windows
 * that turn up on another Space. Events mostly serve as a signal, and the window server is then
 * asked for the actual state. Strips are edited in place through the queries, while markers, new
 * strips and removals are queued as commands. Adding the active marker to a strip is also what
 * starts detect_moved_windows for its Space.
 */
#include "engine/ecs/workspaces/spaces.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/displays/display_reconciliation.h"
#include "engine/ecs/displays/orphaned_strips.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/intake/strip_spawning.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::workspaces {

namespace spaces_detail {

namespace ev = platform::events;

// The one display in use, if there is exactly one.
std::optional<std::pair<Entity, model::Display>> display_in_use(const ActiveDisplay& displays) {
    // The display is returned as a copy together with its entity, so callers can go on using it
    // while they queue changes. No active display and several active displays both give nothing.
    auto single = displays.single();
    if (!single) return std::nullopt;
    const auto& [entity, display] = *single;
    return std::pair{entity, display};
}

std::optional<Entity> first_focused(const ecs::Query<Entity, ecs::With<model::FocusedMarker>>& focused) {
    for (Entity window : focused) return window;
    return std::nullopt;
}

// A window the window server moved to `space` behind the engine's back joins
// the row `into` of that Space with its column group (its tab or stack
// mates), as one column at the end, and leaves every other strip. A window in
// native full screen stays where it is. The windows taken, none for one that stays.
std::vector<Entity> take_group_into(SpaceStripsWithFullScreen& strips, Entity window, Entity into,
                                    std::uint64_t space) {
    // The group starts as the window alone and grows only if the strip holding it has it in a
    // column of two or more. A window held by no strip is therefore still taken, by itself.
    std::vector<Entity> group{window};
    for (auto [entity, strip, full_screen] : strips) {
        const auto index = strip.get().index_of(window);
        if (!index) continue;
        // Leaves before any strip has been changed, so the empty result really means that nothing
        // happened.
        if (full_screen != nullptr) return {};
        const std::vector<Entity> members = strip.get().columns()[*index].windows();
        if (members.size() >= 2) group = members;
        break;
    }
    spdlog::debug("Window {} moved to workspace {}.", window.to_string(), space);
    for (auto [entity, strip, full_screen] : strips) {
        // The receiving strip is passed over here, and the others lose the whole group, so that no
        // window stays in two strips. The removal works from the copied member list and not from
        // the column being emptied.
        if (entity == into) continue;
        if (std::none_of(group.begin(), group.end(), [&](Entity w) { return strip.get().contains(w); })) continue;
        for (const Entity member : group) strip->remove_window(member);
    }
    // The target must be a strip the query holds, as it is looked up without a check.
    std::get<1>(*strips.get(into))->group_as_tabs(group);
    return group;
}

}  // namespace spaces_detail

// Tries three sources in turn. The window server's own list comes first, in its order, and the
// first listed window that belongs to the strip wins. If the list cannot be read or names none of
// them, a window of the strip that reports full screen is taken, with the focused one as the last
// resort.
std::optional<Entity> first_window_on_space(std::uint64_t space, const model::LayoutStrip& strip,
                                            const SpaceWindows& windows, std::optional<Entity> focused,
                                            manager::WindowManagerApi& window_manager) {
    if (auto listed = window_manager.windows_in_space(space)) {
        std::unordered_map<std::uint32_t, Entity> by_id;
        // Ids are narrowed to 32 bits here and again at the lookup, so both sides compare in the
        // same form. Entries without a window object are left out.
        for (auto [entity, window, unmanaged] : windows)
            if (window.window) by_id.emplace(std::uint32_t(window->id()), entity);
        for (const auto id : *listed) {
            const auto found = by_id.find(std::uint32_t(id));
            if (found != by_id.end() && strip.contains(found->second)) return found->second;
        }
    }
    for (auto [entity, window, unmanaged] : windows)
        if (window.window && strip.contains(entity) && window->is_full_screen()) return entity;
    if (focused && strip.contains(*focused)) {
        auto found = windows.get(*focused);
        if (found && std::get<1>(*found).window && std::get<1>(*found)->is_full_screen()) return focused;
    }
    return std::nullopt;
}

// Finds the strip that belongs to the Space now on show and marks it active. The choice goes from
// the selected row, to the lowest row, to a new full-screen strip built around a window of the
// strip that was in use.
void workspace_change_handler(ecs::MessageReader<platform::Event> events, ActiveDisplay displays, SpaceStrips strips,
                              SpaceWindows windows, ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                              ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    using namespace spaces_detail;
    bool changed = false;
    while (const platform::Event* event = events.next()) {
        // One event is enough, since the current Space is read from the window server and not from
        // the event. Events behind it stay in the reader, and a later run for the same Space ends
        // at the check for an already active strip.
        if (event->is<ev::SpaceChanged>()) {
            changed = true;
            break;
        }
    }
    if (!changed || !window_manager->api) return;
    const auto display = display_in_use(displays);
    if (!display) return;
    const auto current = window_manager->api->active_display_space(display->second.id);
    if (!current) {
        spdlog::error("Unable to get active workspace id!");
        return;
    }

    // One pass fills both: previous is the active strip of another Space, target the selected row
    // of the current one. If the current Space already has the active strip, nothing needs to
    // change and the handler ends inside the loop.
    std::optional<Entity> previous, target;
    for (auto [entity, strip, active, selected] : strips) {
        const std::uint64_t id = strip.get().id;
        if (active != nullptr && id == *current) {
            spdlog::debug("Workspace id {} already active", id);
            return;
        }
        if (active != nullptr) {
            spdlog::debug("Workspace id {} no longer active", id);
            previous = entity;
        } else if (id == *current && selected != nullptr) {
            spdlog::debug("Workspace id {} is active", id);
            target = entity;
        }
    }
    if (!target) {
        // With no selected row the lowest number wins, so rows 3, 1 and 2 give row 1. For equal
        // numbers the first one met is kept.
        std::optional<std::uint32_t> lowest;
        for (auto [entity, strip, active, selected] : strips) {
            if (strip.get().id != *current || (lowest && strip.get().virtual_index >= *lowest)) continue;
            lowest = strip.get().virtual_index;
            target = entity;
        }
    }
    if (target) {
        commands.entity(*target).try_insert(model::ActiveWorkspaceMarker{});
        return;
    }

    // A Space without a strip: a native full-screen Space the window of the
    // strip in use went to.
    if (!previous || !window_manager->api->is_fullscreen_space(display->second.id)) return;
    auto [previous_entity, previous_strip, previous_active, previous_selected] = *strips.get(*previous);
    const auto window =
        first_window_on_space(*current, previous_strip.get(), windows, first_focused(focused), *window_manager->api);
    if (!window) return;
    // The column must be read before the window is removed below, because afterwards the strip no
    // longer knows where it stood.
    const auto column = previous_strip.get().index_of(*window);
    if (!column) return;
    spdlog::debug("workspace_change: space={} fullscreen", *current);
    // Holds the Space, the column and the row number, which is enough to find the way back even if
    // the strip entity itself is gone by then.
    const model::PreviousManagedStrip came_from{previous_strip.get().id, *column, previous_strip.get().virtual_index};
    previous_strip->remove_window(*window);
    const layout::Point origin = intake::strip_origin(display->second);
    // The new strip also records the previous strip, its Space and the column, from which
    // workspace_destroyed_handler puts the window back when the full-screen Space goes away.
    const Entity full_screen =
        commands
            .spawn(model::Position{origin.x, origin.y},
                   model::NativeFullscreenMarker{previous_entity, came_from.id, *column},
                   model::LayoutStrip::fullscreen(*current, *window), ecs::ChildOf{display->first})
            .id();
    commands.entity(full_screen).try_insert(model::ActiveWorkspaceMarker{});
    // The window's way back when it leaves full screen, whichever notices first.
    commands.entity(*window).try_insert(came_from);
}

// Gives a newly created Space its first row, number 0, and a floating layer, both under the active
// display. The strip is not marked active here, since creating a Space does not show it.
void workspace_created_handler(ecs::MessageReader<platform::Event> events, ActiveDisplay displays,
                               ecs::Query<model::LayoutStrip> strips, ecs::Commands commands) {
    using namespace spaces_detail;
    std::optional<std::pair<Entity, model::Display>> display;
    bool display_read = false;
    for (const platform::Event& event : events.read()) {
        const auto* created = event.get_if<ev::SpaceCreated>();
        if (created == nullptr) continue;
        bool exists = false;
        // One row of the Space is enough to count as existing, whatever its number, so a repeated
        // event does not add a second row 0.
        for (const model::LayoutStrip& strip : strips) exists = exists || strip.id == created->space_id;
        if (exists) {
            spdlog::warn("Workspace {} already exists!", created->space_id);
            continue;
        }
        // The display is looked up on the first new Space and then reused for the rest of the
        // batch. The separate flag keeps a failed lookup from being repeated, which an empty
        // display alone could not tell apart from no lookup yet.
        if (!display_read) {
            display = display_in_use(displays);
            display_read = true;
        }
        if (!display) continue;
        spdlog::debug("Workspace create {}", created->space_id);
        model::spawn_layout_strip(commands, model::LayoutStrip::for_space(created->space_id, 0),
                                  intake::strip_origin(display->second), display->first, false);
        commands.spawn(model::FloatingLayer{created->space_id, false, {}}, ecs::ChildOf{display->first});
    }
}

// Puts strips and floating layers under the display on which the window server now lists their
// Space. Strips that change display are noted beforehand, and they are repositioned by queued
// steps once the attaching has been requested.
void space_change_trigger(ecs::MessageReader<platform::Event> events, ecs::Query<Entity, model::Display> displays,
                          ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>> strips,
                          ecs::Query<Entity, model::FloatingLayer, ecs::Maybe<ecs::ChildOf>> layers,
                          ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    bool spaces_changed = false;
    // The loop runs through all events even after a match, so the whole batch is used up and one
    // reading of the displays answers for it.
    for (const platform::Event& event : events.read())
        spaces_changed = spaces_changed || event.is<platform::events::SpaceChanged>() ||
                         event.is<platform::events::SpaceCreated>() || event.is<platform::events::SpaceDestroyed>();
    if (!spaces_changed || !window_manager->api) return;
    manager::WindowManagerApi& wm = *window_manager->api;
    const std::vector<manager::DisplaySpaces> present = wm.present_displays();
    // A read in the middle of a display change is left to display reconciliation.
    if (present.empty() || std::any_of(present.begin(), present.end(), [](const auto& p) { return p.second.empty(); }))
        return;

    // The corners of all known displays are gathered up front, because a moved strip needs the
    // corner of the display it is leaving, not just that of the new one.
    std::unordered_map<Entity, layout::Point> corners;
    for (auto [entity, display] : displays) corners.emplace(entity, intake::strip_origin(display));
    for (const auto& [scanned, listed] : present) {
        std::optional<std::pair<Entity, model::Display>> display;
        for (auto [entity, known] : displays)
            if (known.id == scanned.id) display = std::pair{entity, known};
        // A display the window server reports but the engine does not know yet is skipped, and the
        // strips of its Spaces keep their parent.
        if (!display) continue;
        // The full-screen Space on show gets its strip from workspace_change_handler, if at all.
        std::vector<std::uint64_t> spaces(listed.begin(), listed.end());
        // Only the full-screen Space currently on show is taken out of the list. Other Spaces of
        // the display are still attached.
        if (wm.is_fullscreen_space(scanned.id))
            if (auto shown = wm.active_display_space(scanned.id)) std::erase(spaces, *shown);

        // Must be collected before attaching, while the parent still names the old display. Strips
        // already under the right display are left out. The corner stays empty for a strip without
        // a parent or with a parent that is no known display.
        std::vector<std::pair<Entity, std::optional<layout::Point>>> moved;
        for (auto [entity, strip, parent] : strips) {
            if (std::find(spaces.begin(), spaces.end(), strip.id) == spaces.end()) continue;
            if (parent != nullptr && parent->parent == display->first) continue;
            std::optional<layout::Point> from;
            if (parent != nullptr)
                if (auto corner = corners.find(parent->parent); corner != corners.end()) from = corner->second;
            moved.emplace_back(entity, from);
        }
        displays::attach_display_workspaces(spaces, display->first, intake::strip_origin(display->second), strips,
                                            layers, commands);
        for (const auto& [strip, from] : moved) {
            // Queued behind the attach commands, so it meets the strips after those have been
            // applied. The strip and its old corner are captured as copies because the list is
            // gone by then, and the focused window is looked up at that moment.
            commands.queue([strip, from](ecs::World& world) {
                std::optional<Entity> focused;
                for (Entity window : ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world)) {
                    focused = window;
                    break;
                }
                displays::reposition_strip_on_display(world, strip, from, focused);
            });
        }
    }
}

// Compares the window server's list for the Space just shown with what the Space's strips hold.
// Managed windows missing from them are taken into the strip in use, and ids the engine has no
// window for are asked of the applications once.
void detect_moved_windows(ecs::Query<Entity, model::LayoutStrip, ecs::Added<model::ActiveWorkspaceMarker>> shown,
                          SpaceStripsWithFullScreen strips,
                          SpaceWindows windows, ecs::Query<model::Application> applications,
                          ecs::Res<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                          ecs::Local<RetriedWindows> retried, ecs::Commands commands) {
    auto single = shown.single();
    if (!single || !window_manager->api) return;
    const Entity in_use = std::get<0>(*single);
    const std::uint64_t space = std::get<1>(*single).id;
    spdlog::debug("workspace {}", space);
    auto listed = window_manager->api->windows_in_space(space);
    if (!listed) {
        spdlog::warn("unable to get windows in the current workspace: {}", listed.error().display());
        return;
    }

    std::unordered_map<std::uint32_t, std::pair<Entity, bool>> by_id;  // id → (entity, managed)
    for (auto [entity, window, unmanaged] : windows)
        if (window.window) by_id.emplace(std::uint32_t(window->id()), std::pair{entity, unmanaged == nullptr});
    // The windows the Space's own strips hold, gathered once: most listed windows
    // are among them, and those need no question to the application.
    std::unordered_set<Entity> held_by_space;
    for (auto [entity, strip, full_screen] : strips)
        if (strip.get().id == space)
            for (Entity window : strip.get().all_windows()) held_by_space.insert(window);

    std::vector<Entity> moved;
    std::vector<std::uint32_t> unresolved;
    // A listed id ends in one of three ways. Unknown ids go to unresolved. Windows that are
    // unmanaged, already held by this Space or in full screen are passed over. What remains has
    // come from elsewhere and goes to moved.
    for (const auto raw : *listed) {
        const auto id = std::uint32_t(raw);
        const auto found = by_id.find(id);
        if (found == by_id.end()) {
            unresolved.push_back(id);
            continue;
        }
        const auto [entity, managed] = found->second;
        if (!managed) continue;
        const model::Window& window = std::get<1>(*windows.get(entity));
        if (held_by_space.contains(entity) || window->is_full_screen()) continue;
        moved.push_back(entity);
    }

    // Ids asked about before are dropped, so a window that no application reports does not cause a
    // full query of the applications on every switch to its Space.
    std::erase_if(unresolved, [&](std::uint32_t id) { return retried->ids.contains(id); });
    if (!unresolved.empty()) {
        std::vector<std::unique_ptr<manager::WindowApi>> found;
        for (const model::Application& application : applications) {
            if (!application.application) continue;
            // Matching windows are moved out of the application's list into found, and ownership
            // then passes on with the SpawnWindows event.
            for (auto& window : application->window_list(*config))
                if (window && std::find(unresolved.begin(), unresolved.end(), std::uint32_t(window->id())) !=
                                  unresolved.end())
                    found.push_back(std::move(window));
        }
        if (!found.empty()) {
            std::string ids;
            for (const auto& window : found) ids += (ids.empty() ? "" : " ") + std::to_string(window->id());
            spdlog::debug("retrying unresolved windows: {}", ids);
            commands.trigger(model::SpawnWindows{std::move(found)});
        }
        // The ids are recorded whether or not a window was found for them, which is what limits
        // the question to one attempt per id.
        retried->ids.insert(unresolved.begin(), unresolved.end());
    }

    // The strips are changed only after the scan is complete, so held_by_space stays correct for
    // as long as it is being consulted.
    for (const Entity window : moved) spaces_detail::take_group_into(strips, window, in_use, space);
}

// Handles windows that left a Space but still exist. It looks up which Spaces list them now and
// moves each one that no row there holds into the row in use of the first such Space, preferring
// Spaces that are on show.
void detect_windows_moved_between_spaces(ecs::MessageReader<platform::Event> events, ecs::Query<model::Display> displays,
                                         SpaceStripsWithFullScreen strips, SpaceWindows windows,
                                         ecs::Query<Entity, ecs::With<model::SelectedVirtualMarker>> selected,
                                         ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    std::vector<std::uint32_t> left;
    // Only notices that come from a Space notification count here. They say that a window is gone
    // from a Space, which happens both when it closes and when it moves, so the validity check
    // below tells the two apart.
    for (const platform::Event& event : events.read())
        if (const auto* destroyed = event.get_if<platform::events::WindowDestroyed>();
            destroyed && destroyed->source == platform::WindowDestroySource::SpaceNotification)
            left.push_back(std::uint32_t(destroyed->window_id));
    if (left.empty() || !window_manager->api) return;
    // The managed windows still alive that left a Space.
    std::vector<std::pair<Entity, std::uint32_t>> moved;
    for (auto [entity, window, unmanaged] : windows)
        if (unmanaged == nullptr && window.window && window->is_valid() &&
            std::find(left.begin(), left.end(), std::uint32_t(window->id())) != left.end())
            moved.emplace_back(entity, std::uint32_t(window->id()));
    if (moved.empty()) return;
    // The Spaces the displays show first, where a moved window shows at once,
    // then every other Space the engine keeps rows for, by id.
    std::vector<std::uint64_t> spaces;
    // Two displays may report the same Space, so an id is added only once. The order matters,
    // because the first Space that lists a window is the one it joins.
    for (const model::Display& display : displays)
        if (const auto space = window_manager->api->active_display_space(display.id);
            space && std::find(spaces.begin(), spaces.end(), *space) == spaces.end())
            spaces.push_back(*space);
    std::vector<std::uint64_t> others;
    for (auto [entity, strip, full_screen] : strips)
        if (full_screen == nullptr && std::find(spaces.begin(), spaces.end(), strip.get().id) == spaces.end() &&
            std::find(others.begin(), others.end(), strip.get().id) == others.end())
            others.push_back(strip.get().id);
    // Sorting makes the choice independent of the order in which the strips are stored.
    std::sort(others.begin(), others.end());
    spaces.insert(spaces.end(), others.begin(), others.end());
    // Full-screen strips count as holding a window too, unlike in the list of other Spaces above.
    const auto held_on = [&](Entity window, std::uint64_t space) {
        for (auto [entity, strip, full_screen] : strips)
            if (strip.get().id == space && strip.get().contains(window)) return true;
        return false;
    };
    // Where each window is listed now; a window a row of any of those Spaces
    // holds stays where it is (a window shown on every Space is listed on each).
    std::vector<std::vector<std::uint64_t>> listed_on(moved.size());
    // Each Space is asked once and the answer is checked against all moved windows. A Space whose
    // list cannot be read is skipped, as if it listed none of them.
    for (const std::uint64_t space : spaces) {
        const auto listed = window_manager->api->windows_in_space(space);
        if (!listed) continue;
        for (std::size_t i = 0; i < moved.size(); ++i)
            if (std::find(listed->begin(), listed->end(), moved[i].second) != listed->end())
                listed_on[i].push_back(space);
    }
    for (std::size_t i = 0; i < moved.size(); ++i) {
        const Entity window = moved[i].first;
        const auto& on = listed_on[i];
        // A window listed nowhere is left where it is, since there is no Space to move it to.
        if (on.empty() || std::any_of(on.begin(), on.end(), [&](std::uint64_t s) { return held_on(window, s); }))
            continue;
        const std::uint64_t space = on.front();
        // The Space's row in use: its selected row, else its lowest.
        std::optional<Entity> row;
        // The starting value has no meaning of its own. The test for an empty row below makes the
        // first candidate set it, so a Space whose rows begin at 2 still finds its lowest.
        std::uint32_t lowest = 0;
        for (auto [entity, strip, full_screen] : strips) {
            if (strip.get().id != space || full_screen != nullptr) continue;
            // A selected row ends the search at once, even if a lower one was met before it.
            if (selected.contains(entity)) {
                row = entity;
                break;
            }
            if (!row || strip.get().virtual_index < lowest) row = entity, lowest = strip.get().virtual_index;
        }
        if (!row) continue;
        const std::vector<Entity> taken = spaces_detail::take_group_into(strips, window, *row, space);
        // Placed where that strip shows it, in the display's usable area. A
        // strip shown in this very frame keeps the place it is shown at, and
        // a column whose place in it is the one it had in its old strip (the
        // first, say) would be left where the window server put the window.
        model::reshuffle_around(commands, window);
        // Runs after the reshuffle commands queued above and marks the places as changed even if
        // their values are equal. The list is captured by copy, and it is empty for a window that
        // stayed in full screen, in which case nothing is marked.
        commands.queue([taken](ecs::World& world) {
            for (const Entity member : taken)
                if (auto place = world.get_mut<model::LayoutPosition>(member)) place.set_changed();
        });
    }
}

// Clears away what the engine keeps for a destroyed Space without losing its windows. For each
// event it returns a full-screen window to its old column first, then hands the remaining columns
// to another strip or to the rescue step, and at the end despawns the rows.
void workspace_destroyed_handler(
    ecs::MessageReader<platform::Event> events,
    ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::NativeFullscreenMarker>,
               ecs::Maybe<model::ActiveWorkspaceMarker>, ecs::Maybe<model::SelectedVirtualMarker>, ecs::Maybe<ecs::ChildOf>>
        strips,
    ecs::Query<Entity, model::FloatingLayer> layers, ecs::Query<model::Display> displays,
    ecs::ResMut<model::FocusHistory> history, ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    using namespace spaces_detail;
    for (const platform::Event& event : events.read()) {
        const auto* destroyed = event.get_if<ev::SpaceDestroyed>();
        if (destroyed == nullptr) continue;
        const std::uint64_t space = destroyed->space_id;
        history->strips.erase(space);
        for (auto [layer_entity, layer] : layers)
            if (layer.space_id == space) commands.entity(layer_entity).try_despawn();
        // All rows of the Space are collected first, so that later searches can leave them out as
        // destinations: they are about to be despawned.
        std::vector<Entity> rows;
        for (auto [entity, strip, full_screen, active, selected, parent] : strips)
            if (strip.get().id == space) rows.push_back(entity);
        if (rows.empty()) continue;
        auto is_row = [&](Entity e) { return std::find(rows.begin(), rows.end(), e) != rows.end(); };

        // A full-screen window goes back to its column.
        {
            auto [entity, strip, full_screen, active, selected, parent] = *strips.get(rows.front());
            const auto first = strip.get().first();
            if (full_screen != nullptr && first && first->head()) {
                const Entity window = *first->head();
                // The exact strip the window came from is preferred, provided it still exists and
                // is not itself being removed. Otherwise the first row found in its former Space
                // is used, and with neither the window is treated like the others below.
                std::optional<Entity> origin;
                if (strips.contains(full_screen->previous_strip) && !is_row(full_screen->previous_strip))
                    origin = full_screen->previous_strip;
                for (auto [other, other_strip, f, a, s, p] : strips)
                    if (!origin && !is_row(other) && other_strip.get().id == full_screen->previous_space) origin = other;
                if (origin) {
                    spdlog::debug("previously fullscreened window {} inserted at {}", window.to_string(),
                                  full_screen->column);
                    // Taken out here so that the hand-over of columns further down does not move
                    // the window a second time.
                    strip->remove_window(window);
                    ecs::Mut<model::LayoutStrip> back = std::get<1>(*strips.get(*origin));
                    // Another handler may have put the window back already. Removing it first
                    // keeps it from appearing twice in the strip.
                    back->remove_window(window);
                    // The strip may have shrunk in the meantime. A stored column of 2 is used
                    // while the strip has at least three columns, and with two or fewer the window
                    // goes to the end.
                    if (full_screen->column < back.get().columns().size()) {
                        back->insert_window_at(full_screen->column, window);
                    } else {
                        back->append_window(window);
                    }
                    model::reshuffle_around(commands, window);
                }
            }
        }

        // Every other window of the Space's rows joins the strip in use; when
        // that is one of these rows, the Space the display shows now.
        std::optional<Entity> target;
        for (auto [entity, strip, full_screen, active, selected, parent] : strips)
            if (active != nullptr && !is_row(entity)) target = entity;
        if (!target) {
            // The display is found through the parent of the first row. Without a parent, a known
            // display or an answer from the window server, target stays empty and the windows are
            // rescued.
            const ecs::ChildOf* parent = std::get<5>(*strips.get(rows.front()));
            const model::Display* display = parent ? displays.get(parent->parent) : nullptr;
            std::optional<std::uint64_t> shown;
            if (display != nullptr && window_manager->api)
                if (auto read = window_manager->api->active_display_space(display->id)) shown = *read;
            if (shown) {
                // The first row of the shown Space is taken as a fallback, and a selected row met
                // later replaces it.
                for (auto [entity, strip, full_screen, active, selected, parent_of] : strips)
                    if (!is_row(entity) && strip.get().id == *shown && (!target || selected != nullptr)) target = entity;
            }
        }
        for (const Entity row : rows) {
            ecs::Mut<model::LayoutStrip> strip = std::get<1>(*strips.get(row));
            if (!strip.get().columns().empty()) {
                // A full-screen strip takes no columns: the row's windows are rescued instead.
                bool taken = false;
                if (target) taken = std::get<1>(*strips.get(*target))->take_columns_from(*strip).ok();
                // Also used when there is no target at all. The rescue is queued ahead of the
                // despawn below, so the row and its windows still exist when it runs.
                if (!taken)
                    commands.queue([row](ecs::World& world) { displays::rescue_strip_windows(world, row); });
            }
            spdlog::debug("Workspace destroyed {} {}", space, row.to_string());
            commands.entity(row).try_despawn();
        }
    }
}

}  // namespace korvix_engine::workspaces
