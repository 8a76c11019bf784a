#include "engine/ecs/window_state/native_tabs.h"

#include <algorithm>
#include <cstdlib>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"

namespace korvix_engine::window_state {

namespace native_tabs_detail {

bool within(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

bool wholly_inside(const TabCandidate& candidate, const layout::Rect& area) {
    const std::int64_t x = candidate.position.x, y = candidate.position.y;
    return within(x, area.min.x, area.max.x) && within(y, area.min.y, area.max.y) &&
           within(x + candidate.size.width, area.min.x, area.max.x) &&
           within(y + candidate.size.height, area.min.y, area.max.y);
}

// The first strip carrying ActiveWorkspaceMarker.
std::optional<Entity> active_strip_of(const TabStrips& strips) {
    for (auto [entity, strip, active] : strips)
        if (active) return entity;
    return std::nullopt;
}

// Adds `tab` to the group of `target` in the strip that holds `target`.
bool fold_into(TabStrips& strips, Entity target, Entity tab) {
    for (auto [entity, strip, active] : strips) {
        if (!strip.get().contains(target)) continue;
        auto added = strip->add_tab(target, tab);
        if (!added) {
            spdlog::error("Failed to convert to tabs: {}", added.error().display());
            return false;
        }
        return true;
    }
    return false;
}

// The accessibility window lists of applications, read once per run.
struct ApplicationWindowIds {
    const ecs::Query<model::Application>& applications;
    std::unordered_map<Entity, std::vector<macos::WindowId>> lists;

    const std::vector<macos::WindowId>& of(Entity application) {
        auto found = lists.find(application);
        if (found != lists.end()) return found->second;
        std::vector<macos::WindowId> ids;
        if (const model::Application* app = applications.get(application); app && app->application)
            ids = (*app)->window_ids();
        return lists.emplace(application, std::move(ids)).first->second;
    }
};

}  // namespace native_tabs_detail

bool contains_in_both(std::span<const macos::WindowId> application_ids, std::span<const macos::WindowId> on_screen,
                      macos::WindowId id) {
    if (std::find(on_screen.begin(), on_screen.end(), id) == on_screen.end()) return false;
    return application_ids.empty() || std::find(application_ids.begin(), application_ids.end(), id) != application_ids.end();
}

bool near(layout::Point a, layout::Point b) {
    return std::llabs(std::int64_t{a.x} - b.x) < 2 && std::llabs(std::int64_t{a.y} - b.y) < 2;
}

bool near(layout::Size a, layout::Size b) {
    return near(layout::Point{a.width, a.height}, layout::Point{b.width, b.height});
}

layout::Rect tab_display_area(const model::Display& display) {
    layout::Rect area = display.bounds;
    const std::uint32_t menubar = display.menubar_height_override.value_or(display.menubar_height);
    area.min.y = layout::add_sat(area.min.y, std::max(menubar, display.notch_height));
    return area;
}

std::optional<Entity> tab_leader(layout::Point position, std::span<const TabCandidate> candidates,
                                 const layout::Rect& display_area) {
    using namespace native_tabs_detail;
    for (const auto& candidate : candidates)
        if (near(candidate.position, position) && !candidate.visible) return candidate.window;

    std::vector<const TabCandidate*> by_distance;
    for (const auto& candidate : candidates) by_distance.push_back(&candidate);
    std::stable_sort(by_distance.begin(), by_distance.end(), [&](const TabCandidate* a, const TabCandidate* b) {
        return std::llabs(std::int64_t{a->position.x} - position.x) < std::llabs(std::int64_t{b->position.x} - position.x);
    });
    for (const TabCandidate* candidate : by_distance) {
        if (wholly_inside(*candidate, display_area)) continue;
        if (candidate->visible) return std::nullopt;
        return candidate->window;
    }
    return std::nullopt;
}

std::vector<std::pair<Entity, Entity>> stray_tab_folds(std::span<const HeadRecord> heads) {
    std::vector<std::pair<Entity, Entity>> folds;
    for (const auto& hidden : heads) {
        if (hidden.visible || !hidden.alone) continue;
        for (const auto& shown : heads) {
            if (shown.window == hidden.window || !shown.visible || shown.application != hidden.application) continue;
            if (!near(shown.position, hidden.position) || !near(shown.size, hidden.size)) continue;
            folds.emplace_back(hidden.window, shown.window);
            break;
        }
    }
    return folds;
}

// ---- Systems ----------------------------------------------------------------------------

void adopt_tabbed_windows(ecs::Query<Entity, model::Position, model::Bounds, ecs::ChildOf, ecs::Added<model::Window>>
                              added,
                          TabWindows candidates, ecs::Query<model::Application> applications, TabStrips strips,
                          ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>> active_display,
                          ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    using namespace native_tabs_detail;
    if (added.is_empty()) return;
    const auto display = active_display.single();
    if (!display || !window_manager->api) return;
    const auto active = active_strip_of(strips);
    if (!active) return;
    // Without the on-screen list every window would count as hidden, and a new
    // window opened over an older one of the same application would be folded
    // into it by mistake: adopt nothing this time.
    const auto on_screen = window_manager->api->on_screen_window_ids();
    if (!on_screen) return;
    const layout::Rect area = tab_display_area(**display);
    ApplicationWindowIds ids{applications, {}};

    for (auto [entity, position, bounds, parent] : added) {
        const layout::Size size{bounds.width, bounds.height};
        std::vector<TabCandidate> found;
        for (Entity other : std::get<1>(*strips.get(*active)).get().all_windows()) {
            if (other == entity) continue;
            auto candidate = candidates.get(other);
            if (!candidate) continue;
            const auto& [window_entity, window, other_position, other_bounds, other_parent] = *candidate;
            if (other_parent.parent != parent.parent) continue;
            const layout::Size other_size{other_bounds.width, other_bounds.height};
            if (!near(other_size, size)) continue;
            found.push_back(TabCandidate{other, {other_position.x, other_position.y}, other_size,
                                         contains_in_both(ids.of(parent.parent), *on_screen, window->id())});
        }
        const auto leader = tab_leader({position.x, position.y}, found, area);
        if (!leader) continue;
        spdlog::debug("Tabbed window detected: adding {} to leader {}", entity.to_string(), leader->to_string());
        if (fold_into(strips, *leader, entity)) model::focus_entity(commands, entity, false);
    }
}

void fold_stray_native_tabs(TabWindows heads, ecs::Query<model::Application> applications, TabStrips strips,
                            std::optional<ecs::Res<model::WindowManager>> window_manager,
                            std::optional<ecs::Res<model::MissionControlActive>> mission_control,
                            ecs::Commands commands) {
    using namespace native_tabs_detail;
    if (mission_control && (*mission_control)->active) return;
    if (!window_manager || !(*window_manager)->api) return;
    const auto active = active_strip_of(strips);
    if (!active) return;
    const auto on_screen = (*window_manager)->api->on_screen_window_ids();
    if (!on_screen) return;

    const model::LayoutStrip& strip = std::get<1>(*strips.get(*active)).get();
    layout::WindowSet alone;
    for (const auto& column : strip.columns)
        if (column.kind() == layout::ColumnKind::Single) alone.insert(column.window());

    ApplicationWindowIds ids{applications, {}};
    std::vector<HeadRecord> records;
    for (Entity head : strip.column_heads()) {
        auto found = heads.get(head);
        if (!found) continue;
        const auto& [entity, window, position, bounds, parent] = *found;
        records.push_back(HeadRecord{entity, {position.x, position.y}, {bounds.width, bounds.height},
                                     contains_in_both(ids.of(parent.parent), *on_screen, window->id()), parent.parent,
                                     alone.contains(entity)});
    }

    std::optional<Entity> first_folded;
    for (const auto& [hidden, shown] : stray_tab_folds(records)) {
        spdlog::debug("stray native tab {} folded into the column of {}", hidden.to_string(), shown.to_string());
        if (fold_into(strips, shown, hidden) && !first_folded) first_folded = hidden;
    }
    if (first_folded) model::reshuffle_around(commands, *first_folded);
}

}  // namespace korvix_engine::window_state
