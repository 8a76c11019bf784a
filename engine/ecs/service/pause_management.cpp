#include "engine/ecs/service/pause_management.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "ecs/query.h"
#include "engine/ecs/arrange/whole_strip_layout.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/session/window_restore.h"
#include "engine/platform/event.h"
#include "engine/platform/input_gates.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

void set_management_paused(ecs::World& world, bool paused) {
    auto state = world.resource_mut<ServiceState>();
    state->paused = paused;
    platform::input_gates().management_paused.store(paused);
    platform::input_gates().modifier_scroll_enabled.store(state.get().configuration.modifier_scroll);
}

}  // namespace

void pause_management(ecs::World& world) {
    // The sizes the layout gave its tiled windows, kept for the resume; a
    // second pause finds the windows already handed back and keeps the first.
    std::vector<std::pair<ecs::Entity, PausedBounds>> kept;
    for (auto [entity, bounds, resizing] :
         ecs::Query<ecs::Entity, model::Bounds, ecs::Maybe<model::ResizeMarker>, ecs::With<model::Window>,
                    ecs::Without<model::Unmanaged>, ecs::Without<PausedBounds>>(world)) {
        const model::Bounds size = resizing ? model::Bounds{resizing->width, resizing->height} : bounds;
        kept.emplace_back(entity, PausedBounds{size});
    }
    for (auto& [entity, paused] : kept) world.insert(entity, paused);
    set_management_paused(world, true);
    (void)session::restore_all_windows(world);
    spdlog::info("window management paused");
}

void resume_management(ecs::World& world) {
    set_management_paused(world, false);
    // The strips come back as they were before the pause: each tiled window
    // gets the size the layout had given it (the pause put it back at the size
    // it had before the engine), every strip is laid out and placed again at
    // the offset it kept, and so shows the windows it showed.
    std::vector<std::pair<ecs::Entity, std::optional<model::Bounds>>> sizes;
    for (auto [entity, paused, unmanaged] :
         ecs::Query<ecs::Entity, PausedBounds, ecs::Maybe<model::Unmanaged>>(world)) {
        // A window floated meanwhile is the user's, at whatever size it has.
        sizes.emplace_back(entity, unmanaged ? std::nullopt : std::optional(paused.bounds));
    }
    for (const auto& [entity, size] : sizes) {
        world.remove<PausedBounds>(entity);
        if (!size) continue;
        if (auto bounds = world.get_mut<model::Bounds>(entity)) bounds.set_if_neq(*size);
    }
    std::vector<ecs::Entity> strips;
    for (ecs::Entity strip : ecs::Query<ecs::Entity, ecs::With<model::LayoutStrip>>(world)) strips.push_back(strip);
    for (const ecs::Entity strip : strips) arrange::lay_out_whole_strip(world, strip);
    spdlog::info("window management resumed");
}

void HandleTogglePause::operator()(ecs::World& world) {
    const auto* state = world.resource<ServiceState>();
    const auto* queue = world.resource<ecs::Messages<platform::Event>>();
    if (state == nullptr || queue == nullptr) return;
    ecs::MessageReader<platform::Event> events(*queue, cursor);
    while (const platform::Event* event = events.next()) {
        const auto* command = event->get_if<platform::events::Command>();
        if (command == nullptr || !command->command.is<types::Command::TogglePause>()) continue;
        // One toggle per frame; later messages wait for the next.
        if (state->paused) {
            resume_management(world);
        } else {
            pause_management(world);
        }
        return;
    }
}

}  // namespace korvix_engine::service
