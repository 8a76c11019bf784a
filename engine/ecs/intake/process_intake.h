#pragma once
// Running programs into the model. At start-up:
//   gather_initial_processes  reads the event channel itself until
//     ProcessesLoaded and spawns an existing-process entity for every process
//     that is regular or forced into management by a [windows] rule;
//   add_existing_process      gives each of them its application entity;
//   add_existing_application  lists the windows each application already has
//     (SpawnWindows), searching other Spaces in the background when needed;
//   finish_setup              waits for both, reconciles every strip with its
//     Space, picks the first focused window and ends start-up.
// Afterwards:
//   await_process_ready       spawns fresh processes on ApplicationLaunched and
//     despawns them (with application and windows) on ApplicationTerminated;
//   add_launched_process      (every 200 ms) gives a ready process its application;
//   promote_fresh_applications (every 200 ms) hands a fresh application's first
//     windows on.
// An existing process whose application cannot be made within 5 s at start-up
// is left to this road, as a fresh process.
// Fresh processes have 5 s to become ready, and are then kept aside as stalled
// until their application is activated, launches again or opens a window,
// when they get another 5 s; fresh applications have 10 s to show a window,
// and their Timeout then despawns them.

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ecs/app.h"
#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::intake {

namespace macos = platform::macos;

using model::Entity;
using WindowList = std::vector<std::unique_ptr<manager::WindowApi>>;

// A background search for an existing application's windows on other Spaces.
struct BruteforceWindows {
    static constexpr bool reaches_outside = true;  // the search finishes on another thread
    ecs::Task<WindowList> task;
};

inline constexpr std::chrono::seconds kProcessReadyTimeout{5};
inline constexpr std::chrono::seconds kApplicationObservableTimeout{10};
// A start-up intake step that keeps failing gives up after this long, so that
// start-up always ends.
inline constexpr std::chrono::seconds kStartupStepLimit{5};

// Whether a [windows] rule forces management of the process's application.
bool forced_management(const config::Config& config, const manager::ProcessApi& process);

// The configuration arrives with the initial processes, so their gathering
// alone may run without it.
void gather_initial_processes(ecs::ResMut<model::EventReceiverHandle> receiver, ecs::Res<model::PlatformHandle> platform,
                              ecs::Res<ecs::TaskPool> pool, std::optional<ecs::Res<config::Config>> config,
                              ecs::Query<ecs::Mut<model::Display>> displays,
                              ecs::MessageWriter<ecs::AppExit> exits, ecs::Commands commands);

// Since when each process has failed to give its application.
struct FailingSince {
    std::unordered_map<Entity, ecs::Duration> entities;
};

void add_existing_process(ecs::Res<model::WindowManager> window_manager, ecs::Res<ecs::TaskPool> pool,
                          ecs::Query<Entity, model::BProcess, ecs::With<model::ExistingMarker>> processes,
                          ecs::Res<ecs::Time> time, ecs::Local<FailingSince> failing, ecs::Commands commands);

void add_existing_application(ecs::Res<model::WindowManager> window_manager, ecs::Res<model::PlatformHandle> platform,
                              ecs::Res<ecs::TaskPool> pool, ecs::Res<config::Config> config,
                              ecs::Query<model::LayoutStrip> strips,
                              ecs::Query<Entity, ecs::Mut<model::Application>, ecs::With<model::ExistingMarker>> apps,
                              ecs::Commands commands);

using IntakeWindows =
    ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>, ecs::Maybe<model::FullscreenSeen>>;
using NewWindows = ecs::Query<Entity, ecs::Added<model::Window>>;
using IntakeStrips = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>,
                                ecs::Maybe<model::SelectedVirtualMarker>, ecs::Mut<model::Position>,
                                ecs::Maybe<ecs::ChildOf>, ecs::Maybe<model::VerticalStrip>,
                                ecs::Maybe<model::FixedProjection>>;
using IntakeDisplays = ecs::Query<model::Display, ecs::Maybe<model::DockPosition>>;

void finish_setup(ecs::Res<model::WindowManager> window_manager,
                  ecs::Query<Entity, ecs::With<model::ExistingMarker>> existing,
                  ecs::Query<Entity, ecs::Mut<BruteforceWindows>> searches, IntakeWindows windows,
                  IntakeStrips strips, IntakeDisplays displays, ecs::Res<config::Config> config,
                  ecs::Query<model::Application> applications, NewWindows new_windows, ecs::Commands commands);

void await_process_ready(ecs::MessageReader<platform::Event> events, ecs::Res<model::PlatformHandle> platform,
                         ecs::Query<Entity, model::BProcess, ecs::Maybe<model::StalledProcess>> processes,
                         ecs::Commands commands);

void add_launched_process(
    ecs::Res<model::WindowManager> window_manager, ecs::Res<config::Config> config,
    ecs::Query<Entity, ecs::Mut<model::BProcess>, ecs::Maybe<ecs::Children>, ecs::With<model::FreshMarker>> processes,
    ecs::Query<Entity, ecs::With<model::Application>> applications, ecs::Commands commands);

void promote_fresh_applications(
    ecs::Res<config::Config> config,
    ecs::Query<Entity, model::Application, ecs::Maybe<ecs::Children>, ecs::With<model::FreshMarker>> applications,
    ecs::Query<model::Window> windows, ecs::Commands commands);

}  // namespace korvix_engine::intake
