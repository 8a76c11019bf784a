/*
 * Turns requests about windows and strips into queued commands. The functions log a trace line,
 * then put a marker component on the given entity or spawn a new one; focusing also triggers an
 * event. Callers cannot read an effect back until the queue has been applied.
 */
#include "engine/ecs/model/entity_operations.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "base/spdlog.h"
#include "ecs/hierarchy.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::model {

namespace {

// The span each operation opens, as one trace line with its arguments.
template <class... Args>
void trace_span(spdlog::format_string_t<Args...> format, Args&&... args) {
    // The level check saves only the formatting: arguments such as entity.to_string() are built by
    // the caller even when tracing is off. Doubled braces in the formats print as single ones.
    if (spdlog::should_log(spdlog::level::trace)) spdlog::trace(format, std::forward<Args>(args)...);
}

}  // namespace

void focus_entity(ecs::Commands& commands, ecs::Entity entity, bool raise) {
    trace_span("focus_entity{{entity={}, raise={}}}", entity.to_string(), raise);
    commands.entity(entity).try_insert(FocusedMarker{});
    commands.trigger_targets(FocusRequest{entity, raise}, entity);
}

void flash_message(ecs::Commands& commands, std::string message, float duration) {
    trace_span("flash_message{{message={:?}, duration={}}}", message, duration);
    // NaN, infinity, 0 and -2 all become 0 seconds, while 1.5 stays 1.5, so from_seconds gets a
    // finite value that is not negative.
    const double seconds = std::isfinite(duration) && duration > 0 ? double(duration) : 0.0;
    commands.spawn_empty().try_insert(Timeout::from_seconds(seconds), FlashMessage{std::move(message)});
}

void resize_entity(ecs::Commands& commands, ecs::Entity entity, layout::Size size) {
    trace_span("resize_entity{{entity={}, size=({}, {})}}", entity.to_string(), size.width, size.height);
    // A size of 0 by 600 stops here after it was traced, so a logged resize need not lead to a
    // marker.
    if (size.width < 1 || size.height < 1) return;
    commands.entity(entity).try_insert(ResizeMarker{size.width, size.height});
}

void ensure_visible(ecs::Commands& commands, ecs::Entity entity) {
    trace_span("ensure_visible{{entity={}}}", entity.to_string());
    ensure_visible_snap(commands, entity, false);
}

void ensure_visible_snap(ecs::Commands& commands, ecs::Entity entity, bool snap) {
    trace_span("ensure_visible_snap{{entity={}, snap={}}}", entity.to_string(), snap);
    commands.entity(entity).try_insert(EnsureVisibleMarker{snap});
}

void reshuffle_around(ecs::Commands& commands, ecs::Entity entity) {
    trace_span("reshuffle_around{{entity={}}}", entity.to_string());
    commands.entity(entity).try_insert(ReshuffleAroundMarker{});
}

void reposition_entity(ecs::Commands& commands, ecs::Entity entity, layout::Point origin) {
    trace_span("reposition_entity{{entity={}, origin=({}, {})}}", entity.to_string(), origin.x, origin.y);
    commands.entity(entity).try_insert(RepositionMarker{origin.x, origin.y});
}

ecs::EntityCommands spawn_layout_strip(ecs::Commands& commands, layout::LayoutStrip layout_strip,
                                       layout::Point origin, ecs::Entity display_entity, bool active) {
    trace_span("spawn_layout_strip{{space={}, origin=({}, {}), display_entity={}, active={}}}", layout_strip.id,
               origin.x, origin.y, display_entity.to_string(), active);
    ecs::EntityCommands strip = commands.spawn_empty();
    // The strip is moved from here, so the trace line has to read its id first.
    strip.try_insert(std::move(layout_strip), Position{origin.x, origin.y}, ecs::ChildOf{display_entity});
    // The new strip gets exactly one of the two markers. Nothing here takes ActiveWorkspaceMarker
    // off another strip of the display; that is left to the caller.
    if (active) {
        strip.try_insert(ActiveWorkspaceMarker{});
    } else {
        strip.try_insert(SelectedVirtualMarker{});
    }
    return strip;
}

}  // namespace korvix_engine::model
