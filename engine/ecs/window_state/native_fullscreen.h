#pragma once
// Windows that go into macOS's own full-screen mode and come back (update
// phase). Entering takes the window out of its strip and marks it so nothing
// moves it; leaving waits for the application to settle the window's frame,
// narrows a window that still spans the display, adopts the frame and returns
// the window to its earlier state (window_managed_trigger puts a tiled window
// back into its strip).

#include <optional>

#include "ecs/commands.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::window_state {

using model::Entity;

using FullscreenWatchedWindows =
    ecs::Query<Entity, ecs::Ref<model::Window>, ecs::Maybe<model::Unmanaged>, ecs::Maybe<model::FullscreenExclusion>,
               ecs::Maybe<model::FullscreenSeen>, ecs::Maybe<model::FocusedMarker>,
               ecs::Maybe<model::FullscreenLeaving>>;

using NewlyAddedWindows = ecs::Query<Entity, ecs::Added<model::Window>>;
using FullscreenExcludedWindows = ecs::Query<Entity, ecs::With<model::FullscreenExclusion>>;
// The strips a window in full screen leaves: not the strip of its full-screen
// Space, which holds it while it is there.
using TiledStrips = ecs::Query<ecs::Mut<model::LayoutStrip>, ecs::Without<model::NativeFullscreenMarker>>;

// Notices windows entering or leaving native full screen: new windows, resized
// windows, windows focused for the first time, and on a Space change the
// windows already excluded, the focused one and those on a full-screen Space.
void track_native_fullscreen(ecs::MessageReader<platform::Event> events,
                              ecs::Res<model::WindowManager> window_manager,
                              FullscreenWatchedWindows windows, NewlyAddedWindows new_windows,
                              FullscreenExcludedWindows excluded, TiledStrips strips,
                              ecs::Commands commands);

using ActiveDisplayQuery =
    ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>;

// Finishes the return of windows that left native full screen once their frame
// has settled.
void finish_fullscreen_exit(ecs::Query<Entity, model::Window, ecs::Mut<model::FullscreenLeaving>,
                                       model::FullscreenExclusion, ecs::Mut<model::Position>,
                                       ecs::Mut<model::Bounds>, ecs::Mut<model::WidthRatio>>
                                leaving,
                            ecs::Res<ecs::Time> time, ecs::Res<config::Config> config, ActiveDisplayQuery displays,
                            ecs::Commands commands);

}  // namespace korvix_engine::window_state
