#pragma once
// Focus that macOS rejected or lost, and a focused window's stale size:
//   detect_focus_rejection   300 ms after a requested focus, a window whose
//                            application focused another, unrelated window of
//                            its own is floated and that window focused instead
//   fix_window_size_on_focus a newly focused window's size is read back, once
//                            a move of the engine's under way has ended
//   recover_lost_focus       once a second, without exactly one focused window,
//                            the first window of the active strip is focused

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/display_edges.h"

namespace korvix_engine::focus {

using model::Entity;

// Windows whose focus was requested and is being verified.
using RequestedWindows =
    ecs::Query<Entity, model::Window, ecs::ChildOf, model::Timeout, ecs::With<model::VerifyFocus>>;
using KnownWindows = ecs::Query<Entity, model::Window, ecs::Maybe<ecs::ChildOf>>;

void detect_focus_rejection(RequestedWindows requested, KnownWindows windows, ecs::Query<model::Application> applications,
                            ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                            ecs::Query<ecs::Mut<model::LayoutStrip>> strips,
                            ecs::Query<model::Position, model::Bounds> frames, ecs::Commands commands);

// The focused windows, and whether a resize or a move of the engine's is under
// way for each.
using FocusedWindowSizes =
    ecs::Query<Entity, ecs::Mut<model::Window>, ecs::Mut<model::Bounds>, ecs::Maybe<model::ResizeMarker>,
               ecs::Maybe<model::RepositionMarker>, ecs::Ref<model::FocusedMarker>>;

// The window focused while a move of the engine's was under way, read once the move ends.
struct SizeReadAfterMove {
    std::optional<Entity> window;
};

// A newly focused window's size is read back. A size a display's edge holds
// short (the window is parked past it) stays the model's; nothing is read
// while a resize of the engine's is under way (its own check reads it after),
// and a window still moving is read once its move has ended.
void fix_window_size_on_focus(FocusedWindowSizes focused, ecs::Query<model::ModifierDrag> drags,
                              model::DisplayBounds displays, ecs::Local<SizeReadAfterMove> after_move);

void recover_lost_focus(ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                        ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active,
                        ecs::Commands commands);

}  // namespace korvix_engine::focus
