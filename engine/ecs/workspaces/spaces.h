#pragma once
// macOS Spaces and their strips. Every Space the engine manages has at least
// one strip (its rows of virtual workspaces share the Space's id).
//   workspace_change_handler    one SpaceChanged a frame: the active display's
//                               current Space's selected row (else its lowest row)
//                               becomes the strip in use; a native full-screen Space
//                               gets a strip holding the window that went full screen
//   workspace_created_handler   SpaceCreated: an empty first row on the display in use
//   space_change_trigger        any Space event: every Space a display lists has its
//                               strips under that display (a Space made or moved on a
//                               display that is not the active one included)
//   detect_moved_windows        after a switch: windows the window server lists on the
//                               Space but no row of it holds (moved in Mission
//                               Control) join the strip in use
//   detect_windows_moved_between_spaces
//                               a window the window server reports gone from its
//                               Space while it lives on, and now lists on another
//                               Space the engine keeps rows for, joins that Space's
//                               row in use
//   workspace_destroyed_handler SpaceDestroyed: a full-screen window goes back to its
//                               column; every row of the Space goes, its windows into
//                               the strip in use

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::workspaces {

using model::Entity;

using ActiveDisplay = ecs::Query<Entity, model::Display, ecs::With<model::ActiveDisplayMarker>>;
using SpaceStrips = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>,
                               ecs::Maybe<model::SelectedVirtualMarker>>;
using SpaceWindows = ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>>;
using SpaceStripsWithFullScreen =
    ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::NativeFullscreenMarker>>;

// The window of a full-screen Space that `strip` holds: the first the window
// server lists on the Space, else the first held that reports full screen,
// else the focused window when held and in full screen.
std::optional<Entity> first_window_on_space(std::uint64_t space, const model::LayoutStrip& strip,
                                            const SpaceWindows& windows, std::optional<Entity> focused,
                                            manager::WindowManagerApi& window_manager);

void workspace_change_handler(ecs::MessageReader<platform::Event> events, ActiveDisplay displays, SpaceStrips strips,
                              SpaceWindows windows, ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                              ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

void workspace_created_handler(ecs::MessageReader<platform::Event> events, ActiveDisplay displays,
                               ecs::Query<model::LayoutStrip> strips, ecs::Commands commands);

void space_change_trigger(ecs::MessageReader<platform::Event> events, ecs::Query<Entity, model::Display> displays,
                          ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>> strips,
                          ecs::Query<Entity, model::FloatingLayer, ecs::Maybe<ecs::ChildOf>> layers,
                          ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

// The window ids already looked for once among the applications' windows.
struct RetriedWindows {
    std::unordered_set<std::uint32_t> ids;
};

void detect_moved_windows(ecs::Query<Entity, model::LayoutStrip, ecs::Added<model::ActiveWorkspaceMarker>> shown,
                          SpaceStripsWithFullScreen strips, SpaceWindows windows,
                          ecs::Query<model::Application> applications, ecs::Res<config::Config> config,
                          ecs::Res<model::WindowManager> window_manager, ecs::Local<RetriedWindows> retried,
                          ecs::Commands commands);

// A window moved to another Space (in Mission Control, or by its Window menu)
// belongs to that Space from then on: the engine takes it into that Space's
// row in use rather than laying it out where it was, which would pull it back
// onto its old display, or leave the row it left placing it where its Space
// no longer shows it. A Space another display shows comes first: the window
// shows there at once.
void detect_windows_moved_between_spaces(ecs::MessageReader<platform::Event> events, ecs::Query<model::Display> displays,
                                         SpaceStripsWithFullScreen strips, SpaceWindows windows,
                                         ecs::Query<Entity, ecs::With<model::SelectedVirtualMarker>> selected,
                                         ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

void workspace_destroyed_handler(
    ecs::MessageReader<platform::Event> events,
    ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::NativeFullscreenMarker>,
               ecs::Maybe<model::ActiveWorkspaceMarker>, ecs::Maybe<model::SelectedVirtualMarker>, ecs::Maybe<ecs::ChildOf>>
        strips,
    ecs::Query<Entity, model::FloatingLayer> layers, ecs::Query<model::Display> displays,
    ecs::ResMut<model::FocusHistory> history, ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

}  // namespace korvix_engine::workspaces
