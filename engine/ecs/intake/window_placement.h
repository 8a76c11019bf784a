#pragma once
// A new window's first shape and place. apply_window_defaults applies the
// matching [windows] entries (paddings, the grid cell of a floating window, the
// initial width) and the global new-window width; apply_window_positions floats
// the window or inserts it into the active strip and hands it the focus. Both
// leave a window that has just joined a tab group to its group. The
// decisions are the pure functions below; the systems only read and write the
// model around them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/query.h"
#include "ecs/task_pool.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/session/session_restore.h"
#include "engine/ecs/intake/window_params.h"
#include "engine/formats/session_file.h"

namespace korvix_engine::model {

// A window that floats because of the engine's own test (a floating subrole or
// a window that cannot be resized), not because a configuration entry said so.
struct EngineFloated {};

}  // namespace korvix_engine::model

namespace korvix_engine::intake {

using model::Entity;

// ---- Grid cells ----------------------------------------------------------------------

// "c:r:x:y:w:h", a cell w by h cells large at cell (x, y) of a c-by-r grid, as
// fractions of the area. Pieces that are not numbers are dropped; exactly six
// numbers must remain, and they must describe a non-empty cell inside the grid
// (a cell of zero size or outside the grid would resize a window to nothing or
// move it off screen).
std::optional<GridCell> grid_cell_of(std::string_view text);

// The cell of the first entry whose grid text is usable.
std::optional<GridCell> first_usable_grid_cell(std::span<const config::WindowParams> entries);

// The cell's frame in an area: origin and size rounded half away from zero.
layout::Rect grid_cell_frame(const GridCell& cell, const layout::Rect& area);

// ---- Sizes -----------------------------------------------------------------------------

// A configured padding held to 0..50 points; 0 when unset.
std::int32_t clamp_padding(std::optional<std::int32_t> padding);

struct WindowPaddings {
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    friend bool operator==(const WindowPaddings&, const WindowPaddings&) = default;
};

// The paddings the first entries that set them give a window, each held to 0..50.
WindowPaddings entry_paddings(const WindowParamsMatch& match);

// 1 − the focused window's width ratio when that is a positive finite number
// below 0.95; 1.0 otherwise (and without a single focused window).
double focused_complement(std::optional<double> focused_ratio);

// The width an entry's `width` asks for: a ratio of the display's full width,
// or complement_focused.
std::int32_t entry_width(const config::InitialWindowWidth& width, double complement, std::int32_t display_width);

// ---- Insertion ---------------------------------------------------------------------------

// Where a new tiled window goes in the active strip: the entry's index, else
// right after the focused window's column, else at the end (none).
std::optional<std::size_t> insertion_index(std::optional<std::uint64_t> entry_index,
                                           std::optional<std::size_t> focused_column, std::size_t column_count);

// The usable area of a display, with its own Dock, else the shared one.
layout::Rect usable_area(const model::Display& display, const model::DockPosition* dock,
                         const model::DockPosition* shared_dock, const config::Config& config);

// ---- Systems -------------------------------------------------------------------------------

using PlacementEnabledNewWindows =
    ecs::Query<Entity, model::Window, ecs::ChildOf, ecs::Maybe<model::FullscreenSeen>, ecs::Maybe<model::Unmanaged>,
               ecs::Added<model::Window>, ecs::Without<model::DisabledWindow>>;
using PlacementFocusedRatio = ecs::Query<ecs::Maybe<model::WidthRatio>, ecs::With<model::FocusedMarker>>;
using PlacementNewWindows = ecs::Query<Entity, model::Window, ecs::ChildOf, ecs::Maybe<model::FullscreenSeen>,
                                       ecs::Maybe<model::Unmanaged>, ecs::Added<model::Window>>;

// A window that opened while window management was paused waits to be placed
// until the resume; minimised or hidden meanwhile, it is placed once it shows
// again, as any window coming back, and not laid out while it is away.
bool away_until_shown(const model::Unmanaged* unmanaged);

// Whether a window is in native full screen: as the full-screen tracker saw it
// (it looks at every new window before placement runs), else asked.
bool in_full_screen(const manager::WindowApi& window, const model::FullscreenSeen* seen);
using PlacementApplications = ecs::Query<model::Application>;
using PlacementActiveDisplay =
    ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>;
using PlacementGeometry =
    ecs::Query<ecs::Mut<model::Position>, ecs::Mut<model::Bounds>, ecs::Maybe<ecs::Mut<model::WidthRatio>>>;
using PlacementStrips = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>>;

void apply_window_defaults(PlacementEnabledNewWindows added, PlacementApplications applications,
                           ecs::Query<model::LayoutStrip> strips, PlacementGeometry geometry,
                           PlacementFocusedRatio focused,
                           PlacementActiveDisplay active_display, ecs::Res<config::Config> config,
                           std::optional<ecs::Res<model::DockPosition>> shared_dock,
                           std::optional<ecs::Res<model::Initializing>> initializing, ecs::Res<ecs::TaskPool> pool,
                           ecs::Commands commands);

using PaddedWindows = ecs::Query<Entity, model::Window, ecs::ChildOf, ecs::Maybe<model::Unmanaged>,
                                 ecs::Without<model::DisabledWindow>, ecs::Without<model::FullscreenExclusion>>;

// A configuration reloaded or committed may give the tiled windows other
// paddings (a new gap, a [windows] entry): each takes the ones its entries
// give now, and one whose paddings changed is drawn again where the layout
// has it. A window minimised or hidden takes them too, and is drawn with them
// when it comes back. The windows taken in at start-up have theirs already.
void refresh_window_paddings(PaddedWindows windows, PlacementApplications applications, PlacementGeometry geometry,
                             ecs::Res<config::Config> config, ecs::Local<bool> started, ecs::Res<ecs::TaskPool> pool);

void apply_window_positions(PlacementNewWindows added, PlacementApplications applications, PlacementStrips strips,
                            ecs::Query<Entity, model::Window, ecs::With<model::FocusedMarker>> focused,
                            ecs::Res<config::Config> config, std::optional<ecs::Res<model::Initializing>> initializing,
                            std::optional<ecs::Res<session::SessionRestore>> session_restore,
                            std::optional<ecs::Res<formats::OndrikState>> saved_session, ecs::Commands commands);

}  // namespace korvix_engine::intake
