/*
 * Settles strips that have lost their display: they go back under a display that lists their
 * Space, or their windows are made floating. A removed display's strips get their timer from
 * orphan_timeout, and find_orphaned_workspaces then applies a rule to each orphan. The timer's
 * callback and the Rescue case both lead to rescue_strip_windows, which does nothing for a strip
 * that is already empty. Changes to the world are queued, so a step that needs an earlier one must
 * be queued after it.
 */
#include "engine/ecs/displays/orphaned_strips.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/spdlog.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/displays/display_reconciliation.h"
#include "engine/layout/floating_frame.h"
#include "engine/layout/strip_relocation.h"

namespace korvix_engine::displays {

namespace orphan_detail {

// The display a rescued window goes to: the active one, else any.
std::optional<std::pair<Entity, model::Display>> rescue_display(ecs::World& world) {
    std::optional<std::pair<Entity, model::Display>> any;
    for (auto [entity, display, active] :
         ecs::Query<Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>>(world)) {
        if (active) return std::pair{entity, display};
        // Remembers the first display but keeps looking, since the active one may come later. The
        // result is empty only when there is no display at all.
        if (!any) any = std::pair{entity, display};
    }
    return any;
}

// The frame the window has or is heading for.
std::optional<layout::Rect> heading_frame(const ecs::World& world, Entity window) {
    const auto* position = world.get<model::Position>(window);
    const auto* bounds = world.get<model::Bounds>(window);
    if (position == nullptr || bounds == nullptr) return std::nullopt;
    layout::Point origin{position->x, position->y};
    // A pending move takes precedence over the current position. A window of 800 by 600 at (100,
    // 50) with a pending move to (2000, 50) gives the frame (2000, 50) to (2800, 650). The
    // additions saturate, so a far-off origin cannot overflow.
    if (const auto* pending = world.get<model::RepositionMarker>(window)) origin = {pending->x, pending->y};
    return layout::Rect{origin, {layout::add_sat(origin.x, bounds->width), layout::add_sat(origin.y, bounds->height)}};
}

bool on_some_display(ecs::World& world, const layout::Rect& frame) {
    for (const model::Display& display : ecs::Query<model::Display>(world)) {
        const layout::Rect& b = display.bounds;
        // The comparisons are strict: touching an edge is not overlap, but a single unit is. For a
        // display from x = 0 to 1440, a frame starting at 1440 is off it and one starting at 1439
        // is on it, provided they also overlap vertically.
        if (frame.min.x < b.max.x && frame.max.x > b.min.x && frame.min.y < b.max.y && frame.max.y > b.min.y)
            return true;
    }
    return false;
}

}  // namespace orphan_detail

model::Timeout orphan_timeout(const model::LayoutStrip& strip) {
    // The message is put together now, so it names the columns as they were when the strip was
    // orphaned, not when the timer ends.
    model::Timeout timeout = model::Timeout::with_message(
        kOrphanTimeout, fmt::format("Orphaned strip {} ({}) could not be re-inserted after {}s.", strip.id,
                                    describe_columns(strip), kOrphanTimeout.count()));
    // With a callback set, expire_component_timers does not simply despawn the strip, which would
    // skip the rescue. Rescue and despawn share one queued step because the windows must be read
    // from the strip before its entity goes.
    timeout.on_expiry = [](ecs::Commands& commands, Entity orphan) {
        commands.queue([orphan](ecs::World& world) {
            rescue_strip_windows(world, orphan);
            world.despawn(orphan);
        });
    };
    return timeout;
}

void rescue_strip_windows(ecs::World& world, Entity strip) {
    using namespace orphan_detail;
    ecs::Mut<model::LayoutStrip> layout_strip = world.get_mut<model::LayoutStrip>(strip);
    if (!layout_strip) return;
    // A list of its own, needed because the loop below removes windows from the strip while going
    // through them.
    const std::vector<Entity> windows = layout_strip.get().all_windows();
    if (windows.empty()) return;
    spdlog::debug("Rescue windows from timed out orphan {}.", layout_strip.get().id);
    // Out of the strip first: a window floating out of a strip that is not shown keeps its frame.
    for (Entity window : windows) layout_strip->remove_window(window);

    const auto target = rescue_display(world);
    for (Entity window : windows) {
        // Entities that are not windows, and windows that are already unmanaged, leave the strip
        // but get no new state or frame.
        if (!world.has<model::Window>(window) || world.has<model::Unmanaged>(window)) continue;
        world.insert(window, model::Unmanaged{model::Unmanaged::Floating});
        const auto frame = heading_frame(world, window);
        // The window floats in any case. It is moved only when a display exists, its frame is
        // known and that frame lies on none of the displays.
        if (!target || !frame || on_some_display(world, *frame)) continue;
        const layout::Rect usable = arrange::display_usable_area(world, target->first, target->second);
        const layout::Rect fitted = layout::fit_floating_frame(*frame, usable);
        world.insert(window, model::RepositionMarker{fitted.min.x, fitted.min.y});
        const layout::Size size{layout::width_of(fitted), layout::height_of(fitted)};
        // A resize is requested only if fitting changed the size; otherwise the window is just
        // moved.
        if (size != layout::Size{layout::width_of(*frame), layout::height_of(*frame)})
            world.insert(window, model::ResizeMarker{size.width, size.height});
    }
}

// Writes columns separated by commas and the windows of one column separated by spaces: "[a b, c]"
// stands for two columns, the first with two windows. A strip without columns gives "[]".
std::string describe_columns(const model::LayoutStrip& strip) {
    std::string text = "[";
    bool first_column = true;
    for (const layout::StripColumn& column : strip.columns()) {
        if (!first_column) text += ", ";
        first_column = false;
        bool first_window = true;
        column.for_each_window([&](Entity window) {
            if (!first_window) text += ' ';
            first_window = false;
            text += window.to_string();
        });
    }
    return text + "]";
}

void find_orphaned_workspaces(Orphans orphans, ecs::Query<Entity, model::Display> displays,
                              ecs::Query<Entity, model::FloatingLayer, ecs::Maybe<ecs::ChildOf>> layers,
                              ecs::Res<model::WindowManager> window_manager, ecs::MessageWriter<platform::Event> events,
                              ecs::Commands commands) {
    // Nothing to settle costs no question to the window server.
    if (orphans.is_empty() || !window_manager->api) return;
    spdlog::debug("find_orphaned_workspaces");
    // Read once and used for all orphans of this run.
    const std::vector<manager::DisplaySpaces> present = window_manager->api->present_displays();
    bool rehomed = false;
    for (auto [entity, strip, timeout, parent] : orphans) {
        switch (layout::orphan_rule(!strip.columns().empty(), strip.virtual_index, parent != nullptr,
                                    timeout.timer.finished())) {
            case layout::OrphanRule::Despawn:
                commands.entity(entity).try_despawn();
                spdlog::debug("despawning empty orphan workspace {}", strip.id);
                break;
            case layout::OrphanRule::ClearTimer:
                commands.entity(entity).try_remove<model::Timeout>();
                spdlog::debug("layout strip {} was re-parented, removing timeout.", strip.id);
                break;
            case layout::OrphanRule::Rescue:
                // Only empties the strip; unlike the timer's callback, this step does not despawn
                // it.
                commands.queue([entity](ecs::World& world) { rescue_strip_windows(world, entity); });
                break;
            case layout::OrphanRule::Rehome: {
                std::optional<std::pair<std::uint32_t, Entity>> home;
                for (const auto& [display, spaces] : present) {
                    if (std::find(spaces.begin(), spaces.end(), strip.id) == spaces.end()) continue;
                    // Being listed is not enough: the display must also have an entity here. If it
                    // has none, `home` stays empty and the search goes on.
                    for (auto [display_entity, known] : displays)
                        if (known.id == display.id) home = std::pair{display.id, display_entity};
                    if (home) break;
                }
                // Rehome asks for a display to be looked for and does not promise one. Without a
                // match the strip keeps its timer and stays an orphan.
                if (!home) break;
                spdlog::debug("Re-parenting orphaned strip {} to display {}", strip.id, home->first);
                commands.entity(entity).try_remove<model::Timeout>();
                commands.entity(entity).try_insert(ecs::ChildOf{home->second});
                // Only a floating layer without a parent is adopted; one that already hangs under
                // a display stays there.
                for (auto [layer_entity, layer, layer_parent] : layers)
                    if (layer.space_id == strip.id && layer_parent == nullptr)
                        commands.entity(layer_entity).try_insert(ecs::ChildOf{home->second});
                commands.queue([entity](ecs::World& world) {
                    std::optional<Entity> focused;
                    for (Entity window : ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world)) {
                        focused = window;
                        break;
                    }
                    // Queued after the ChildOf insert, so the new parent is in place when this
                    // runs. The old corner is not known here, and nullopt sends the strip to the
                    // corner of its new display.
                    reposition_strip_on_display(world, entity, std::nullopt, focused);
                });
                rehomed = true;
                break;
            }
        }
    }
    // One event for the whole batch, however many strips found a home. It makes
    // display_change_handler check the active display again and write SpaceChanged.
    if (rehomed) events.write(platform::events::DisplayChanged{});
}

}  // namespace korvix_engine::displays
