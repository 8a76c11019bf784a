#pragma once
// Every window entity is made here, by the observer of SpawnWindows, from
// window objects the platform already admitted:
//   window_creation_event  WindowCreated events (pre-update);
//   resolve_unknown_focus  a focus on a window the model does not know: the
//                          applications are asked for it, front ones first;
//   spawn_window_trigger   drops duplicates, windows without an application and
//                          the menu-bar application's own, registers the
//                          window's notifications, reads its frame (the
//                          applications side by side on the task pool) and
//                          spawns the entity under its application.
// Placement in a strip follows in the placement group.

#include <optional>
#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "ecs/commands.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/platform/event.h"

namespace korvix_engine::session {
struct SessionRestore;
}

namespace korvix_engine::intake {

namespace macos = platform::macos;
using model::Entity;

// The bundle id of the menu-bar application, whose windows are never managed.
inline constexpr std::string_view kMenuBarAppBundleId = "com.korvix.mac";

void window_creation_event(ecs::MessageReader<platform::Event> events,
                           ecs::Res<model::PlatformHandle> platform, ecs::Commands commands);

using SpawnDisplays = ecs::Query<model::Display, ecs::Maybe<model::ActiveDisplayMarker>>;

void spawn_window_trigger(ecs::Trigger<model::SpawnWindows> trigger, ecs::Query<model::Window> windows,
                          ecs::Query<Entity, model::Application> applications, SpawnDisplays displays,
                          std::optional<ecs::Res<model::Initializing>> initializing,
                          std::optional<ecs::Res<session::SessionRestore>> restoring,
                          ecs::Res<ecs::TaskPool> pool, ecs::Commands commands);

// Window ids no application would produce: a focus report for one is not
// looked into again (each look asks every application) until the set passes
// kUnmanageableLimit ids and starts over.
struct UnmanageableIds {
    std::unordered_set<std::int32_t> ids;
};
inline constexpr std::size_t kUnmanageableLimit = 1000;

void resolve_unknown_focus(ecs::MessageReader<platform::Event> events, ecs::Local<UnmanageableIds> unmanageable,
                           ecs::Res<config::Config> config,
                           ecs::Query<model::Window> windows, ecs::Query<model::Application> applications,
                           ecs::Commands commands);

}  // namespace korvix_engine::intake
