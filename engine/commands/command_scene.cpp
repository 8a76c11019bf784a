/*
 * Decides whether a command handler may act, gathers the entities it acts on, and gives handlers
 * common readings of window frames and display geometry. The gate and the scene parts are worked
 * out before a Scene exists; its methods then look components up in the world each time they are
 * called. Posted notices and sent commands go into world resources directly, not through the
 * queued entity commands.
 */
#include "engine/commands/command_scene.h"

#include "base/spdlog.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::commands {

std::optional<std::string_view> closed_gate(ecs::World& world, Gate gate) {
    if (gate == Gate::Always) return std::nullopt;
    // A world without a ServiceState counts as not paused. This test comes before the strip test,
    // so a paused service is the reason reported when both would close the gate.
    if (const auto* state = world.resource<service::ServiceState>(); state && state->paused)
        return "window management is paused";
    if (gate == Gate::UnpausedScrolling &&
        !schedule::CommandsEnabled{}(ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>>(world)))
        return "the active strip is in a fixed layout";
    return std::nullopt;
}

namespace {

// The one entity of the query, none when there are none or several.
template <class Query>
std::optional<Entity> only_one(const Query& query) {
    std::optional<Entity> found;
    for (Entity entity : query) {
        // A second match ends the search with none, so an ambiguous world looks the same to the
        // caller as an empty one.
        if (found) return std::nullopt;
        found = entity;
    }
    return found;
}

}  // namespace

// Only a missing strip or display can make this fail. The focused window, the target and the
// window manager may be absent even on success, so each body has to test those itself.
std::optional<SceneParts> fetch_scene(ecs::World& world, Needs needs) {
    SceneParts parts;
    parts.focused = ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world).first();
    if (const auto* target = world.resource<model::CommandTarget>()) parts.target = target->window;
    parts.strip = only_one(ecs::Query<Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>>(world));
    parts.display = only_one(ecs::Query<Entity, ecs::With<model::Display>, ecs::With<model::ActiveDisplayMarker>>(world));
    if (const auto* manager = world.resource<model::WindowManager>()) parts.window_manager = manager->api.get();
    if (needs == Needs::StripAndDisplay && (!parts.strip || !parts.display)) return std::nullopt;
    return parts;
}

const layout::LayoutStrip& Scene::active_strip() const { return *world.get<layout::LayoutStrip>(*strip); }

layout::LayoutStrip& Scene::edit_active_strip() { return *world.get_mut<layout::LayoutStrip>(*strip); }

const model::Display& Scene::active_display() const { return *world.get<model::Display>(*display); }

layout::Rect Scene::usable_area(Entity display_entity) const {
    const auto* found = world.get<model::Display>(display_entity);
    if (found == nullptr) return {};
    return arrange::display_usable_area(world, display_entity, *found);
}

std::optional<layout::Rect> Scene::frame_of(Entity window) const {
    const auto* position = world.get<model::Position>(window);
    const auto* bounds = world.get<model::Bounds>(window);
    if (position == nullptr || bounds == nullptr) return std::nullopt;
    layout::Point origin{position->x, position->y};
    layout::Size size{bounds->width, bounds->height};
    // A pending move replaces only the origin and a pending resize only the size. A window at x
    // 100, 800 wide, with a move to x 300 waiting reads as 300 to 1100.
    if (const auto* moving = world.get<model::RepositionMarker>(window)) origin = {moving->x, moving->y};
    if (const auto* resizing = world.get<model::ResizeMarker>(window)) size = {resizing->width, resizing->height};
    return layout::Rect{origin, {layout::add_sat(origin.x, size.width), layout::add_sat(origin.y, size.height)}};
}

const model::Window* Scene::lookup_window(Entity window) const {
    const auto* found = world.get<model::Window>(window);
    if (found == nullptr || !found->window) {
        spdlog::warn("unable to find window: {}", window.to_string());
        return nullptr;
    }
    return found;
}

void Scene::post_notice(std::string_view code) {
    if (auto notices = world.resource_mut<model::Notices>()) notices->leave(code);
}

void Scene::send_command(types::Command command) {
    // The command travels as an ordinary event, so the handler that accepts it collects it through
    // its own inbox. Without the queue resource it is dropped.
    if (auto queue = world.resource_mut<ecs::Messages<platform::Event>>())
        queue->write(platform::Event(platform::events::Command{std::move(command)}));
}

// An override replaces the measured height, even when it is 0: bounds starting at 0 with height 24
// and override 30 give 30.
std::int32_t usable_top(const model::Display& display) {
    return layout::add_sat(display.bounds.min.y, display.menubar_height_override.value_or(display.menubar_height));
}

layout::Point display_centre(const model::Display& display) {
    // Summed in 64 bits, since two large 32-bit edges could overflow. The division drops the half:
    // 0 and 1441 give 720.
    const std::int64_t x = (std::int64_t(display.bounds.min.x) + display.bounds.max.x) / 2;
    const std::int64_t y = (std::int64_t(usable_top(display)) + display.bounds.max.y) / 2;
    return {korvix::saturate_i32(x), korvix::saturate_i32(y)};
}

}  // namespace korvix_engine::commands
