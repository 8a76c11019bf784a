#pragma once
// Which display is the active one (the one showing the active menu bar) and
// where each display's Dock sits.
//   display_change_handler        one DisplayChanged per frame: marks the display
//                                 macOS reports active, and asks the workspace
//                                 systems to read its Space again (SpaceChanged)
//   cleanup_active_display_marker ActiveDisplayMarker added: every other display
//                                 loses it, so exactly one display is active
//   refresh_dock_edge             after a Dock or menu-bar change, every display is
//                                 measured again at 0.4 s and 1.5 s
//   apply_dock_position           a display whose Dock moved (not its first
//                                 measurement) has its strips laid out again, around
//                                 the focused window

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/layout/display_timing.h"
#include "engine/platform/event.h"

namespace korvix_engine::displays {

using model::Entity;

void display_change_handler(ecs::MessageReader<platform::Event> events,
                            ecs::Query<Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>> displays,
                            ecs::Res<model::WindowManager> window_manager, ecs::MessageWriter<platform::Event> written,
                            ecs::Commands commands);

void cleanup_active_display_marker(ecs::OnAdd<model::ActiveDisplayMarker> added,
                                   ecs::Query<Entity, ecs::With<model::ActiveDisplayMarker>> marked,
                                   ecs::Commands commands);

void refresh_dock_edge(ecs::MessageReader<platform::Event> events, ecs::Local<layout::DockRereadTimer> timer,
                       ecs::Query<Entity, ecs::With<model::Display>> displays, ecs::Res<ecs::Time> time,
                       ecs::Commands commands);

void apply_dock_position(ecs::Query<Entity, ecs::Ref<model::DockPosition>, ecs::Changed<model::DockPosition>,
                                    ecs::With<model::Display>>
                             moved,
                         ecs::Query<ecs::Mut<model::LayoutStrip>, ecs::ChildOf> strips,
                         ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused, ecs::Commands commands);

}  // namespace korvix_engine::displays
