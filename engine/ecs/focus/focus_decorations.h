#pragma once
// Everything but the focused window dimmed, and a border around it, drawn by
// the overlay windows (post-update). The overlays go away whenever they would
// be wrong: during a swipe, in Mission Control, on a native full-screen Space,
// while the focused window is on another Space, or while an application the
// engine keeps no window of is in front (Korvix's own settings window, key,
// is never greyed or crossed by a border).

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::focus {

using model::Entity;

// The focused window's corner radii, kept while the same window stays focused
// and the configuration does not change.
struct DecorationCache {
    bool valid = false;
    platform::macos::WindowId window_id = 0;
    std::optional<double> rule_radius;
    std::optional<double> system_radius;
};

using ActiveStripForDecorations =
    ecs::Query<model::LayoutStrip, ecs::Maybe<model::Scrolling>, ecs::With<model::ActiveWorkspaceMarker>>;
using FocusedForDecorations = ecs::Query<Entity, model::Window, model::Position, model::Bounds,
                                         ecs::Maybe<ecs::ChildOf>, ecs::With<model::FocusedMarker>>;

void update_overlays(ActiveStripForDecorations active, FocusedForDecorations focused,
                              ecs::Query<model::Application> applications,
                              ecs::Res<config::Config> config, ecs::Res<model::WindowManager> window_manager,
                              ecs::Res<model::MissionControlActive> mission_control,
                              ecs::Res<model::UnmanagedFront> unmanaged_front,
                              ecs::Res<model::OverlayWindowsHandle> overlays, ecs::Local<DecorationCache> cache,
                              ecs::Commands commands);

}  // namespace korvix_engine::focus
