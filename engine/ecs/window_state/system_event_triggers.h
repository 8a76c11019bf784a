#pragma once
// Happenings of the system as a whole:
//   mission_control_trigger  Mission Control shows: every strip stops scrolling;
//                            it closes: windows dragged to another Space leave
//                            the active strip
//   theme_changed_trigger    the appearance turned light or dark: the flag, and
//                            the inactive windows dimmed for the new appearance
//   config_watch_trigger     the configuration file changed: reloaded, with the
//                            displays' menu-bar override and the focused
//                            window's pass-through keys brought up to date

#include <filesystem>
#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/window_state/window_state_observers.h"
#include "engine/platform/event.h"

namespace korvix_engine::config {
class KeyboardLayoutService;
}

namespace korvix_engine::model {

// The engine's TOML configuration file as start-up found it (none: there is no
// file to reload), and the keyboard layouts its key names resolve through: the
// desktop's layout in use (null only in models built without a desktop, which
// take the US layout).
struct ConfigurationFile {
    static constexpr bool reaches_outside = true;  // the schedule never trusts it unchanged
    std::optional<std::filesystem::path> path;
    config::KeyboardLayoutService* layouts = nullptr;
};

}  // namespace korvix_engine::model

namespace korvix_engine::window_state {

// A path the reload leaves alone: a Lua file beside the configuration, by its
// extension in any letter case.
bool is_lua_file(const std::filesystem::path& path);

void mission_control_trigger(ecs::MessageReader<platform::Event> events,
                             ecs::ResMut<model::MissionControlActive> shown,
                             ecs::Query<Entity, ecs::With<model::Scrolling>> scrolling,
                             ecs::Query<ecs::Mut<LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>> active_strips,
                             ecs::Query<Entity, model::Window> windows,
                             ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

// The appearance part of theme_changed_trigger: stores `dark` when it differs
// and dims every window but the focused one for the new appearance.
void follow_appearance(bool dark, ecs::ResMut<model::DarkMode>& stored, const config::Config& config,
                       manager::WindowManagerApi* window_manager,
                       const ecs::Query<model::Window, ecs::Without<model::FocusedMarker>>& unfocused);

void theme_changed_trigger(ecs::MessageReader<platform::Event> events,
                           ecs::ResMut<model::DarkMode> stored, ecs::Res<model::PlatformHandle> platform,
                           ecs::Res<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                           ecs::Query<model::Window, ecs::Without<model::FocusedMarker>> unfocused);

void config_watch_trigger(ecs::MessageReader<platform::Event> events,
                          ecs::ResMut<model::ConfigWatcher> watcher, ecs::Res<model::ConfigurationFile> file,
                          ecs::ResMut<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                          ecs::Query<ecs::Mut<model::Display>> displays,
                          ecs::Query<model::Window, ecs::ChildOf, ecs::With<model::FocusedMarker>> focused,
                          Applications applications);

}  // namespace korvix_engine::window_state
