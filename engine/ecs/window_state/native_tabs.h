#pragma once
// Native tabs: to the window server every tab of an application's tabbed window
// is a window of its own, and only the front one is on screen. Two systems fold
// such siblings into one Tabs column: adopt_tabbed_windows when a window is
// spawned at the place of a hidden older sibling, and fold_stray_native_tabs,
// once a second, for a hidden lone column sitting exactly under a visible column
// of the same application.

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/on_screen_windows.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::window_state {

using model::Entity;
namespace macos = platform::macos;

// True when `on_screen` holds the id and, unless `application_ids` is empty, so
// does `application_ids`: whether a window is visible.
bool contains_in_both(std::span<const macos::WindowId> application_ids, std::span<const macos::WindowId> on_screen,
                      macos::WindowId id);

// Two points or sizes whose coordinates each differ by at most 1.
bool near(layout::Point a, layout::Point b);
bool near(layout::Size a, layout::Size b);

// A same-application window of a strip whose size is near the new window's.
struct TabCandidate {
    Entity window;
    layout::Point position;
    layout::Size size;
    bool visible = false;
};

// The first hidden candidate at a near position: a tab opens where its window stands.
std::optional<Entity> hidden_at(layout::Point position, std::span<const TabCandidate> candidates);

// The window a new window at `position` is a native tab of: the first hidden
// candidate at a near position; else, nearest in x first, the first candidate
// not wholly inside the display area, when that one is hidden. None otherwise.
std::optional<Entity> tab_leader(layout::Point position, std::span<const TabCandidate> candidates,
                                 const layout::Rect& display_area);

// A column head of the active strip, as fold_stray_native_tabs sees it.
struct HeadRecord {
    Entity window;
    layout::Point position;
    layout::Size size;
    bool visible = false;
    Entity application;
    bool alone = false;  // the only window of a Single column
    friend bool operator==(const HeadRecord&, const HeadRecord&) = default;
};

// (hidden lone head, visible head it folds into), in record order: each hidden
// lone head goes to the first other visible head of its application with a
// near position and size.
std::vector<std::pair<Entity, Entity>> stray_tab_folds(std::span<const HeadRecord> heads);

// The applications, in entity order, with a lone head and another head under
// it that `visible` may be: the only ones whose window lists can make a fold.
// `visible` here is an upper bound (on screen), which the lists only narrow.
std::vector<Entity> applications_that_may_fold(std::span<const HeadRecord> heads);

// ---- Systems ----------------------------------------------------------------------

using TabWindows = ecs::Query<Entity, model::Window, model::Position, model::Bounds, ecs::ChildOf,
                              ecs::Without<model::Unmanaged>, ecs::Without<model::RepositionMarker>,
                              ecs::Without<model::ResizeMarker>>;
using TabStrips = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>>;

void adopt_tabbed_windows(
    ecs::Query<Entity, model::Window, model::Position, model::Bounds, ecs::ChildOf, ecs::Added<model::Window>> added,
    TabWindows candidates, ecs::Query<model::Application> applications, TabStrips strips,
    ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>> active_display,
    ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

// How one of an application's heads stands towards a fold, its window list
// aside: whether the on-screen list shows it, whether it sits alone, and which
// of the application's other heads lie at its place.
struct HeadShape {
    Entity window;
    bool visible = false;
    bool alone = false;
    std::vector<std::size_t> under;  // indices of the heads with a near position and size
    friend bool operator==(const HeadShape&, const HeadShape&) = default;
};

// The shape of one application's heads (`members`, in record order). Moving or
// resizing every head alike (a strip that scrolls, a size every window settles
// at) leaves it as it was; so does any change that decides no fold.
std::vector<HeadShape> fold_shape(std::span<const HeadRecord> members);

// What fold_stray_native_tabs saw of each application last time: the shape of
// its heads, and which of them its window list showed. An application whose
// shape stayed the same is not asked again: asking costs a call per window.
struct StrayTabMemory {
    std::unordered_map<Entity, std::pair<std::vector<HeadShape>, std::vector<bool>>> seen;
    bool checked_before = false;  // every window came in before the first check's list was read
    std::vector<HeadRecord> last_records;  // the heads at the last check, visibility from the on-screen list
    bool folded_last = false;              // that check folded a window
};

void fold_stray_native_tabs(TabWindows heads, ecs::Query<Entity, ecs::Added<model::Window>> fresh,
                            ecs::Query<model::Application> applications, TabStrips strips,
                            ecs::Local<StrayTabMemory> memory,
                            ecs::Res<model::WindowManager> window_manager,
                            ecs::ResMut<model::OnScreenWindows> on_screen_list, ecs::Res<ecs::FrameCount> frame,
                            ecs::Res<model::MissionControlActive> mission_control,
                            std::optional<ecs::Res<ecs::TaskPool>> pool, ecs::Commands commands);

}  // namespace korvix_engine::window_state
