#pragma once
// The markers the workspace systems talk through, kept consistent whoever sets
// them, and three small housekeeping systems:
//   cleanup_active_workspace_marker  ActiveWorkspaceMarker added: the strip becomes
//                                    its Space's selected row and every other strip
//                                    loses the marker (one strip in use, engine-wide)
//   cleanup_selected_space_marker    SelectedVirtualMarker added: the other rows of
//                                    its Space lose it (one selected row per Space)
//   normalize_workspace_strips       new strips: no two rows of a Space share a number
//   reap_empty_workspace_strips      after a switch, the empty rows of that Space go
//                                    (not its first row, not the row shown)
//   reap_vanished_windows            once a second: a tiled window the window server
//                                    ordered out and whose element no longer answers
//                                    is closed as if macOS had said so (the windows
//                                    listed on screen are not asked about)

#include <cstdint>
#include <optional>
#include <vector>

#include "ecs/commands.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/on_screen_windows.h"
#include "engine/ecs/model/platform_resources.h"

namespace korvix_engine::workspaces {

using model::Entity;

// The rows of a Space: every strip of that Space id, in query order.
template <class Strips>
std::vector<Entity> rows_of_space(const Strips& strips, std::uint64_t space) {
    std::vector<Entity> rows;
    for (auto item : strips)
        if (std::get<1>(item).id == space) rows.push_back(std::get<0>(item));
    return rows;
}

void cleanup_active_workspace_marker(ecs::OnAdd<model::ActiveWorkspaceMarker> added,
                                     ecs::Query<Entity, ecs::Maybe<model::ActiveWorkspaceMarker>,
                                                ecs::With<model::LayoutStrip>>
                                         strips,
                                     ecs::Commands commands);

void cleanup_selected_space_marker(ecs::OnAdd<model::SelectedVirtualMarker> added,
                                   ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<model::SelectedVirtualMarker>> strips,
                                   ecs::Commands commands);

void normalize_workspace_strips(ecs::Query<model::LayoutStrip, ecs::Added<model::LayoutStrip>> added,
                                ecs::Query<Entity, ecs::Mut<model::LayoutStrip>> strips);

void reap_empty_workspace_strips(ecs::Query<Entity, model::LayoutStrip, ecs::Added<model::ActiveWorkspaceMarker>> shown,
                                 ecs::Query<Entity, model::LayoutStrip> strips, ecs::Commands commands);

// The on-screen list is the frame's shared reading (OnScreenWindows).
void reap_vanished_windows(ecs::Query<model::LayoutStrip> strips, ecs::Query<model::Window> windows,
                           ecs::Res<model::WindowManager> window_manager,
                           ecs::ResMut<model::OnScreenWindows> on_screen, ecs::Res<ecs::FrameCount> frame,
                           ecs::Commands commands);

}  // namespace korvix_engine::workspaces
