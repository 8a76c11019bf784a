#include "engine/ecs/service/pause_management.h"

#include <vector>

#include "base/spdlog.h"
#include "ecs/query.h"
#include "engine/ecs/arrange/placed_strip.h"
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
    set_management_paused(world, true);
    (void)session::restore_all_windows(world);
    spdlog::info("window management paused");
}

void resume_management(ecs::World& world) {
    set_management_paused(world, false);
    // The pause put every window back where it was before management; laying
    // the strips out again only sizes windows whose place in the strip is the
    // same as before, so every strip's origin is marked moved too, which puts
    // each of its windows back at its place on screen. What a strip was last
    // placed against no longer says where its windows are: a window parked off
    // the display (a hidden row's, one scrolled aside) stood there before the
    // pause only, and must be parked again.
    std::vector<ecs::Entity> placed;
    for (auto [entity, strip, origin] :
         ecs::Query<ecs::Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<ecs::Mut<model::Position>>>(world)) {
        strip.set_changed();
        if (origin) origin.set_changed();
        placed.push_back(entity);
    }
    for (const ecs::Entity strip : placed) world.remove<arrange::PlacedStrip>(strip);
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
