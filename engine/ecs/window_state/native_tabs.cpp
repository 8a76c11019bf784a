#include "engine/ecs/window_state/native_tabs.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "base/spdlog.h"
#include "ecs/fan_out.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/manager/display.h"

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

std::optional<Entity> hidden_at(layout::Point position, std::span<const TabCandidate> candidates) {
    for (const auto& candidate : candidates)
        if (near(candidate.position, position) && !candidate.visible) return candidate.window;
    return std::nullopt;
}

std::optional<Entity> tab_leader(layout::Point position, std::span<const TabCandidate> candidates,
                                 const layout::Rect& display_area) {
    using namespace native_tabs_detail;
    if (auto at = hidden_at(position, candidates)) return at;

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

namespace native_tabs_detail {

// Indices of `heads` by application, each list in record order.
std::unordered_map<Entity, std::vector<std::size_t>> heads_by_application(std::span<const HeadRecord> heads) {
    std::unordered_map<Entity, std::vector<std::size_t>> groups;
    for (std::size_t i = 0; i < heads.size(); ++i) groups[heads[i].application].push_back(i);
    return groups;
}

bool lies_under(const HeadRecord& shown, const HeadRecord& hidden) {
    return shown.window != hidden.window && shown.application == hidden.application &&
           near(shown.position, hidden.position) && near(shown.size, hidden.size);
}

}  // namespace native_tabs_detail

std::vector<std::pair<Entity, Entity>> stray_tab_folds(std::span<const HeadRecord> heads) {
    using namespace native_tabs_detail;
    const auto groups = heads_by_application(heads);
    std::vector<std::pair<Entity, Entity>> folds;
    for (const auto& hidden : heads) {
        if (hidden.visible || !hidden.alone) continue;
        for (std::size_t i : groups.at(hidden.application)) {
            const HeadRecord& shown = heads[i];
            if (!shown.visible || !lies_under(shown, hidden)) continue;
            folds.emplace_back(hidden.window, shown.window);
            break;
        }
    }
    return folds;
}

std::vector<HeadShape> fold_shape(std::span<const HeadRecord> members) {
    using namespace native_tabs_detail;
    std::vector<HeadShape> shape;
    shape.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        HeadShape head{members[i].window, members[i].visible, members[i].alone, {}};
        for (std::size_t j = 0; j < members.size(); ++j)
            if (lies_under(members[j], members[i])) head.under.push_back(j);
        shape.push_back(std::move(head));
    }
    return shape;
}

std::vector<Entity> applications_that_may_fold(std::span<const HeadRecord> heads) {
    using namespace native_tabs_detail;
    std::vector<Entity> applications;
    for (const auto& [application, members] : heads_by_application(heads)) {
        const bool may_fold = std::any_of(members.begin(), members.end(), [&](std::size_t lone) {
            return heads[lone].alone && std::any_of(members.begin(), members.end(), [&](std::size_t shown) {
                       return heads[shown].visible && lies_under(heads[shown], heads[lone]);
                   });
        });
        if (may_fold) applications.push_back(application);
    }
    std::sort(applications.begin(), applications.end());
    return applications;
}

// ---- Systems ----------------------------------------------------------------------------

void adopt_tabbed_windows(
    ecs::Query<Entity, model::Window, model::Position, model::Bounds, ecs::ChildOf, ecs::Added<model::Window>> added,
    TabWindows candidates, ecs::Query<model::Application> applications, TabStrips strips,
    ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>> active_display,
    ecs::Res<model::WindowManager> window_manager, ecs::Commands commands) {
    using namespace native_tabs_detail;
    if (added.is_empty()) return;
    const auto display = active_display.single();
    if (!display || !window_manager->api) return;
    const auto active = active_strip_of(strips);
    if (!active) return;
    const layout::Rect area = manager::display::frame_below_menu_bar(**display);
    ApplicationWindowIds ids{applications, {}};
    // Read once, and only for a window that has candidates: at start-up the
    // strips are still empty while a thousand windows come in.
    bool asked = false;
    std::optional<std::vector<macos::WindowId>> on_screen;
    const std::uint64_t active_space = std::get<1>(*strips.get(*active)).get().id;

    for (auto [entity, new_window, position, bounds, parent] : added) {
        const layout::Size size{bounds.width, bounds.height};
        // The candidates among one strip's windows, with their ids and model sizes.
        struct Found {
            std::vector<TabCandidate> candidates;
            std::vector<macos::WindowId> ids;
            std::vector<layout::Size> bounds;
        };
        const auto candidates_in = [&](const model::LayoutStrip& strip) {
            Found found;
            for (Entity other : strip.all_windows()) {
                if (other == entity) continue;
                auto candidate = candidates.get(other);
                if (!candidate) continue;
                const auto& [window_entity, window, other_position, other_bounds, other_parent] = *candidate;
                if (other_parent.parent != parent.parent) continue;
                // A tab opens with its window's frame as it shows: where a display's
                // edge holds the window short (a parked column), that is the frame
                // the display left of it, not the model's.
                const layout::Size other_size{other_bounds.width, other_bounds.height};
                TabCandidate match{other, {other_position.x, other_position.y}, other_size, false};
                if (!near(other_size, size)) {
                    const manager::Frame shown = window->frame();
                    const layout::Size shown_size{layout::width_of(shown), layout::height_of(shown)};
                    if (!near(shown_size, size)) continue;
                    match.position = shown.min;
                    match.size = shown_size;
                }
                found.candidates.push_back(match);
                found.ids.push_back(window->id());
                found.bounds.push_back(other_size);
            }
            return found;
        };

        // Without the on-screen list every window would count as hidden, and a new
        // window opened over an older one of the same application would be folded
        // into it by mistake: adopt nothing then.
        const auto leader_among = [&](Found& found, bool at_its_place_only) -> std::optional<Entity> {
            if (!asked) on_screen = window_manager->api->on_screen_window_ids();
            asked = true;
            if (!on_screen) return std::nullopt;
            for (std::size_t i = 0; i < found.candidates.size(); ++i)
                found.candidates[i].visible = contains_in_both(ids.of(parent.parent), *on_screen, found.ids[i]);
            if (at_its_place_only) return hidden_at({position.x, position.y}, found.candidates);
            return tab_leader({position.x, position.y}, found.candidates, area);
        };
        Found found = candidates_in(std::get<1>(*strips.get(*active)).get());
        std::optional<Entity> leader;
        if (!found.candidates.empty()) leader = leader_among(found, false);
        // A tab opens on its window's Space, which need not be the one shown
        // (one switched away from): the rows of the Space the window server
        // lists the new window on hold its window. In a row of the Space shown
        // but not in view the window waits parked, out of the display like any
        // other there: only a window at the tab's very place leads it.
        for (auto [strip_entity, strip, strip_active] : strips) {
            if (leader || (asked && !on_screen)) break;
            if (strip_entity == *active) continue;
            const bool space_shown = strip.get().id == active_space;
            Found elsewhere = candidates_in(strip.get());
            if (elsewhere.candidates.empty()) continue;
            if (!space_shown) {
                const auto listed = window_manager->api->windows_in_space(strip.get().id);
                if (!listed || std::find(listed->begin(), listed->end(), new_window->id()) == listed->end()) continue;
            }
            leader = leader_among(elsewhere, space_shown);
            if (leader) found = std::move(elsewhere);
        }
        if (asked && !on_screen) return;
        if (!leader) continue;
        spdlog::debug("Tabbed window detected: adding {} to leader {}", entity.to_string(), leader->to_string());
        if (!fold_into(strips, *leader, entity)) continue;
        // The tab joins its window's column at the column's width: the model's
        // size of the window, whatever the display left of it on screen.
        for (std::size_t i = 0; i < found.candidates.size(); ++i)
            if (found.candidates[i].window == *leader && found.bounds[i] != size)
                commands.entity(entity).try_insert(model::Bounds{found.bounds[i].width, found.bounds[i].height});
        model::focus_entity(commands, entity, false);
    }
}

void fold_stray_native_tabs(TabWindows heads, ecs::Query<Entity, ecs::Added<model::Window>> fresh,
                            ecs::Query<model::Application> applications, TabStrips strips,
                            ecs::Local<StrayTabMemory> memory, ecs::Res<model::WindowManager> window_manager,
                            ecs::ResMut<model::OnScreenWindows> on_screen_list, ecs::Res<ecs::FrameCount> frame,
                            ecs::Res<model::MissionControlActive> mission_control,
                            std::optional<ecs::Res<ecs::TaskPool>> pool, ecs::Commands commands) {
    using namespace native_tabs_detail;
    if (mission_control->active) return;
    if (!window_manager->api) return;
    const auto active = active_strip_of(strips);
    if (!active) return;
    const auto& on_screen = model::on_screen_window_ids(on_screen_list, *frame, *window_manager->api);
    if (!on_screen) return;

    const model::LayoutStrip& strip = std::get<1>(*strips.get(*active)).get();
    layout::WindowSet alone;
    for (const auto& column : strip.columns())
        if (column.kind() == layout::ColumnKind::Single) alone.insert(column.window());

    // Visibility from the on-screen list alone first: asking an application for
    // its window ids costs a call per window, so only applications where a fold
    // is possible at all are asked, to tell hidden tabs from shown windows.
    // The list may have been read before a window that came in since the last
    // check: such a window is taken as shown this time rather than as a hidden tab.
    std::unordered_set<Entity> came_in;
    if (memory->checked_before)
        for (Entity entity : fresh) came_in.insert(entity);
    memory->checked_before = true;
    std::vector<HeadRecord> records;
    std::vector<macos::WindowId> record_ids;
    for (Entity head : strip.column_heads()) {
        auto found = heads.get(head);
        if (!found) continue;
        const auto& [entity, window, position, bounds, parent] = *found;
        const macos::WindowId id = window->id();
        records.push_back(HeadRecord{entity, {position.x, position.y}, {bounds.width, bounds.height},
                                     model::lists(on_screen, id) || came_in.contains(entity), parent.parent,
                                     alone.contains(entity)});
        record_ids.push_back(id);
    }
    // Heads as they were at the last check, which folded nothing: so would this
    // one, with the lists it keeps. The rest is most of an idle second's work at
    // a thousand windows.
    if (records == memory->last_records && !memory->folded_last) return;
    memory->last_records = records;
    memory->folded_last = false;
    // Asking costs a call per window on macOS: an application whose heads stand
    // as they did last time keeps what its list showed then, and the others are
    // asked side by side, each on its own.
    struct MayFold {
        Entity application;
        std::vector<std::size_t> members;
        std::vector<HeadShape> shape;
        std::optional<std::vector<bool>> shown;  // known from last time
        manager::ApplicationApi* api = nullptr;
        std::vector<macos::WindowId> listed;
    };
    const auto groups = heads_by_application(records);
    std::vector<MayFold> may_fold;
    std::vector<std::size_t> to_ask;
    for (Entity application : applications_that_may_fold(records)) {
        MayFold item{application, groups.at(application), {}, {}, nullptr, {}};
        std::vector<HeadRecord> members;
        for (std::size_t i : item.members) members.push_back(records[i]);
        item.shape = fold_shape(members);
        if (auto before = memory->seen.find(application);
            before != memory->seen.end() && before->second.first == item.shape) {
            item.shown = std::move(before->second.second);
        } else if (const model::Application* app = applications.get(application); app && app->application) {
            item.api = app->application.get();
            to_ask.push_back(may_fold.size());
        }
        may_fold.push_back(std::move(item));
    }
    ecs::fan_out(pool ? &**pool : nullptr, to_ask.size(), [&](std::size_t k) {
        MayFold& item = may_fold[to_ask[k]];
        item.listed = item.api->window_ids();
    });
    std::unordered_map<Entity, std::pair<std::vector<HeadShape>, std::vector<bool>>> seen;
    for (MayFold& item : may_fold) {
        if (!item.shown) {
            const std::unordered_set<macos::WindowId> listed_ids(item.listed.begin(), item.listed.end());
            item.shown.emplace();
            for (std::size_t i : item.members)
                item.shown->push_back(records[i].visible && (item.listed.empty() || listed_ids.contains(record_ids[i])));
        }
        for (std::size_t k = 0; k < item.members.size(); ++k) records[item.members[k]].visible = (*item.shown)[k];
        seen.emplace(item.application, std::make_pair(std::move(item.shape), std::move(*item.shown)));
    }
    memory->seen = std::move(seen);

    std::optional<Entity> first_folded;
    for (const auto& [hidden, shown] : stray_tab_folds(records)) {
        spdlog::debug("stray native tab {} folded into the column of {}", hidden.to_string(), shown.to_string());
        memory->folded_last = true;
        if (fold_into(strips, shown, hidden) && !first_folded) first_folded = hidden;
    }
    if (first_folded) model::reshuffle_around(commands, *first_folded);
}

}  // namespace korvix_engine::window_state
