/*
 * Pairs the windows of a saved session with live ones, rebuilds the saved columns from the pairs
 * and picks a display and Space for each rebuilt workspace. plan_workspaces walks the saved state
 * in order and hands each column to a SessionMatcher, whose claims carry over from one record to
 * the next, so the walk order decides who gets a window. Whatever finds no match drops out, and
 * emptied strips and workspaces go with it. place_workspace then handles one workspace per call,
 * and its calls share the set of taken Spaces.
 */
#include "engine/layout/session_matching.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <variant>

#include "base/spdlog.h"

namespace korvix_engine::layout {

namespace session_matching_detail {

using formats::SavedWindow;

// Visits in saved order and has no early exit, so the searches built on it keep their own found
// flag and skip the comparison after a hit.
template <class F>
void for_each_saved_window(const formats::OndrikState& state, F&& visit) {
    for (const formats::SavedWorkspace& workspace : state.workspaces)
        for (const formats::SavedStrip& strip : workspace.strips)
            for (const formats::SavedColumn& column : strip.columns)
                for (const SavedWindow* window : saved_column_windows(column)) visit(*window);
}

// All five texts must be equal; a changed title alone rules out a match by text.
bool same_texts(const LiveWindow& live, const SavedWindow& saved) {
    return live.bundle_id == saved.bundle_id && live.title == saved.title && live.identifier == saved.identifier &&
           live.role == saved.role && live.subrole == saved.subrole;
}

// A tab group reduced to one window becomes a plain single column rather than a group of one.
std::optional<StripColumn> column_of_windows(std::vector<Entity> windows) {
    if (windows.empty()) return std::nullopt;
    if (windows.size() == 1) return StripColumn::single(windows.front());
    return StripColumn::tabs(std::move(windows));
}

}  // namespace session_matching_detail

namespace detail_ns = session_matching_detail;

std::size_t WindowKeyHash::operator()(const WindowKey& key) const {
    const std::size_t text = std::hash<std::string_view>{}(key.bundle_id);
    // The casts to 32 unsigned bits stop sign extension: a negative pid widened directly would set
    // the upper half and wipe out the window id. Window 7 with pid 300 packs as 7 in the high half
    // and 300 in the low half.
    const std::uint64_t ids = (std::uint64_t(std::uint32_t(key.window_id)) << 32) | std::uint32_t(key.pid);
    return text ^ (std::hash<std::uint64_t>{}(ids) + 0x9e3779b97f4a7c15ULL + (text << 6) + (text >> 2));
}

WindowKey key_of(const formats::SavedWindow& saved) { return WindowKey{saved.bundle_id, saved.window_id, saved.pid}; }

// The pointers refer into the given column, so they hold only while it lives and its window lists
// are not changed.
std::vector<const formats::SavedWindow*> saved_column_windows(const formats::SavedColumn& column) {
    std::vector<const formats::SavedWindow*> windows;
    auto add_tabs = [&](const formats::SavedTabs& tabs) {
        for (const formats::SavedWindow& w : tabs.windows) windows.push_back(&w);
    };
    if (const auto* single = std::get_if<formats::SavedSingle>(&column)) {
        windows.push_back(&single->window);
    } else if (const auto* full = std::get_if<formats::SavedFullscreen>(&column)) {
        windows.push_back(&full->window);
    } else if (const auto* tabs = std::get_if<formats::SavedTabs>(&column)) {
        add_tabs(*tabs);
    } else {
        // The branches above leave only the stack alternative; std::get would throw for another
        // one, so a new kind of column needs its own branch here and in restore_column.
        for (const formats::SavedStackEntry& row : std::get<formats::SavedStack>(column).rows) {
            if (const auto* one = std::get_if<formats::SavedSingle>(&row)) {
                windows.push_back(&one->window);
            } else {
                add_tabs(std::get<formats::SavedTabs>(row));
            }
        }
    }
    return windows;
}

WindowKeySet saved_window_keys(const formats::OndrikState& state) {
    WindowKeySet keys;
    detail_ns::for_each_saved_window(state, [&](const formats::SavedWindow& w) { keys.insert(key_of(w)); });
    return keys;
}

bool saved_state_holds(const formats::OndrikState& state, const WindowKey& key) {
    bool found = false;
    detail_ns::for_each_saved_window(state, [&](const formats::SavedWindow& w) {
        // The two integers are compared first, so the string comparison runs only when both ids
        // agree.
        found = found || (w.window_id == key.window_id && w.pid == key.pid && w.bundle_id == key.bundle_id);
    });
    return found;
}

bool any_saved_title(const formats::OndrikState& state) {
    bool found = false;
    detail_ns::for_each_saved_window(state, [&](const formats::SavedWindow& w) { found = found || !w.title.empty(); });
    return found;
}

bool restorable_width_ratio(double ratio) { return std::isfinite(ratio) && ratio >= 0.05 && ratio <= 2.0; }

// ---- Matching ------------------------------------------------------------------

SessionMatcher::SessionMatcher(std::span<const LiveWindow> live, const WindowKeySet& saved_keys)
    : live_(live), saved_keys_(saved_keys), live_claimed_(live.size(), false) {}

// Skipping claimed windows means that a second record with the same identity cannot take the same
// live window again.
std::optional<std::size_t> SessionMatcher::exact(const formats::SavedWindow& saved) const {
    for (std::size_t i = 0; i < live_.size(); ++i) {
        const LiveWindow& live = live_[i];
        if (!live_claimed_[i] && live.window_id == saved.window_id && live.pid == saved.pid &&
            live.bundle_id == saved.bundle_id)
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> SessionMatcher::fuzzy(const formats::SavedWindow& saved) {
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < live_.size(); ++i) {
        const LiveWindow& live = live_[i];
        // A live window that some record names exactly is left for that record. Say records A and
        // B share their texts, A's window is gone and B's is still open: without this test A,
        // coming first, would take B's window.
        if (live_claimed_[i] || !detail_ns::same_texts(live, saved) || saved_keys_.contains(live.key())) continue;
        if (found) {
            // The second fit ends the search with nothing claimed. Each failed record adds to just
            // one counter, ambiguous here or missing below.
            ++ambiguous_;
            return std::nullopt;
        }
        found = i;
    }
    if (!found) ++missing_;
    return found;
}

std::optional<Entity> SessionMatcher::match_saved_window(const formats::SavedWindow& saved) {
    std::optional<std::size_t> index = exact(saved);
    if (!index) {
        // Without a title the other texts are too weak to tell windows apart, and live texts may
        // be empty because they were not read. The record counts as missing here, since fuzzy,
        // which would count it, is not called.
        if (saved.title.empty()) {
            ++missing_;
            return std::nullopt;
        }
        index = fuzzy(saved);
        if (!index) return std::nullopt;
    }
    // The claim is kept twice: by index for the searches over live_, and by entity for claimed()
    // and matched(). Both must be set together.
    live_claimed_[*index] = true;
    const Entity window = live_[*index].entity;
    claimed_.insert(window);
    // A ratio outside the accepted range is dropped without undoing the match; the window then
    // simply has no entry.
    if (saved.width_ratio && restorable_width_ratio(*saved.width_ratio)) width_ratios_[window] = *saved.width_ratio;
    return window;
}

// Unmatched windows leave no gap, and the rest keep their saved order.
std::vector<Entity> SessionMatcher::match_all(const std::vector<formats::SavedWindow>& windows) {
    std::vector<Entity> matched;
    for (const formats::SavedWindow& w : windows)
        if (auto window = match_saved_window(w)) matched.push_back(*window);
    return matched;
}

// Rebuilds one stack row, with the same collapse as for columns: no window gives no row, and a
// lone survivor of a tab group becomes a single row.
std::optional<StackEntry> SessionMatcher::restore_entry(const formats::SavedStackEntry& entry) {
    if (const auto* one = std::get_if<formats::SavedSingle>(&entry)) {
        if (auto window = match_saved_window(one->window)) return StackEntry::single(*window);
        return std::nullopt;
    }
    std::vector<Entity> tabs = match_all(std::get<formats::SavedTabs>(entry).windows);
    if (tabs.empty()) return std::nullopt;
    if (tabs.size() == 1) return StackEntry::single(tabs.front());
    return StackEntry::tabs(std::move(tabs));
}

std::optional<StripColumn> SessionMatcher::restore_column(const formats::SavedColumn& column) {
    if (const auto* single = std::get_if<formats::SavedSingle>(&column)) {
        if (auto window = match_saved_window(single->window)) return StripColumn::single(*window);
        return std::nullopt;
    }
    if (const auto* full = std::get_if<formats::SavedFullscreen>(&column)) {
        if (auto window = match_saved_window(full->window)) return StripColumn::fullscren(*window);
        return std::nullopt;
    }
    if (const auto* tabs = std::get_if<formats::SavedTabs>(&column))
        return detail_ns::column_of_windows(match_all(tabs->windows));
    // Rows that lost all their windows are skipped. The list may end up empty or with one row, and
    // from_stack_entries is left to deal with both.
    std::vector<StackEntry> kept;
    for (const formats::SavedStackEntry& row : std::get<formats::SavedStack>(column).rows)
        if (auto entry = restore_entry(row)) kept.push_back(std::move(*entry));
    return StripColumn::from_stack_entries(std::move(kept));
}

// ---- Plans ---------------------------------------------------------------------

std::optional<std::uint32_t> chosen_row(std::span<const std::uint32_t> plan_indices,
                                        std::optional<std::uint32_t> saved_active) {
    std::optional<std::uint32_t> best;
    auto distance = [&](std::uint32_t index) {
        // Subtracting the smaller from the larger keeps the unsigned difference from wrapping.
        // Without a saved row the distance is the index itself, so the smallest index wins.
        return saved_active ? (index > *saved_active ? index - *saved_active : *saved_active - index) : index;
    };
    for (std::uint32_t index : plan_indices) {
        // The last test settles ties whatever the order of the input: with saved row 3 and plans 4
        // and 2, both are 1 away and 2 is chosen.
        if (!best || distance(index) < distance(*best) || (distance(index) == distance(*best) && index < *best))
            best = index;
    }
    return best;
}

std::vector<WorkspacePlan> plan_workspaces(const formats::OndrikState& state, SessionMatcher& matcher) {
    std::vector<WorkspacePlan> plans;
    for (const formats::SavedWorkspace& workspace : state.workspaces) {
        WorkspacePlan plan{workspace.workspace_id, workspace.display_id, {}, std::nullopt};
        std::vector<std::uint32_t> indices;
        for (const formats::SavedStrip& strip : workspace.strips) {
            StripPlan strip_plan{strip.virtual_index, {}};
            for (const formats::SavedColumn& column : strip.columns)
                if (auto restored = matcher.restore_column(column)) strip_plan.columns.push_back(std::move(*restored));
            // A dropped strip does not renumber the others: if row 1 of rows 0 to 2 is lost, the
            // plan keeps 0 and 2, and the chosen row is picked from those.
            if (strip_plan.columns.empty()) continue;
            indices.push_back(strip_plan.virtual_index);
            plan.strips.push_back(std::move(strip_plan));
        }
        if (plan.strips.empty()) continue;
        plan.chosen_row = chosen_row(indices, workspace.active_virtual_index);
        plans.push_back(std::move(plan));
    }
    return plans;
}

// ---- Places --------------------------------------------------------------------

PlanPlace place_workspace(std::uint64_t space_id, std::optional<std::uint32_t> saved_display,
                          std::span<const LiveStripView> strips, std::span<const LiveDisplayView> displays,
                          std::unordered_set<std::uint64_t>& taken_spaces) {
    // Starts with the saved Space and no display, so an early return without a display tells the
    // caller to skip the plan.
    PlanPlace place{std::nullopt, space_id, {}};
    auto display_index = [&](std::uint32_t id) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < displays.size(); ++i)
            if (displays[i].id == id) return i;
        return std::nullopt;
    };

    // (a) The display a strip of the Space hangs under.
    for (const LiveStripView& strip : strips) {
        // Only a strip whose display is among `displays` settles the place; otherwise the search
        // goes on as for a Space that is gone. This path does not add to taken_spaces, so the
        // caller must have put the Spaces that saved workspaces name in there beforehand.
        if (strip.space_id != space_id || !strip.display_id) continue;
        if (auto index = display_index(*strip.display_id)) {
            if (saved_display && *saved_display != *strip.display_id)
                place.notes.push_back(fmt::format(
                    "Session restore remapping workspace {} from saved display Some({}) to current display {}",
                    space_id, *saved_display, *strip.display_id));
            place.display = index;
            return place;
        }
    }

    // (b) The saved display, (c) the active one, else the smallest id.
    if (saved_display) {
        // An unknown id leaves the display empty, which lets the fallbacks below run.
        place.display = display_index(*saved_display);
        if (!place.display)
            place.notes.push_back(fmt::format("Session restore remapping workspace {} from missing display {}",
                                              space_id, *saved_display));
    }
    if (!place.display) {
        for (std::size_t i = 0; i < displays.size() && !place.display; ++i)
            if (displays[i].active) place.display = i;
    }
    if (!place.display) {
        for (std::size_t i = 0; i < displays.size(); ++i)
            if (!place.display || displays[i].id < displays[*place.display].id) place.display = i;
    }
    // Reached only when there are no displays at all.
    if (!place.display) return place;

    // The Space is gone: use the display's current Space when no one else does.
    const std::uint32_t display_id = displays[*place.display].id;
    // The active strip marks the current Space; when the display has none, its first strip with
    // virtual index 0 stands in.
    std::optional<std::uint64_t> current;
    for (const LiveStripView& strip : strips)
        if (strip.display_id == display_id && strip.active) {
            current = strip.space_id;
            break;
        }
    if (!current) {
        for (const LiveStripView& strip : strips)
            if (strip.display_id == display_id && strip.virtual_index == 0) {
                current = strip.space_id;
                break;
            }
    }
    // The display has no usable strip to take a Space from, so the saved Space id is kept.
    if (!current) return place;
    if (!taken_spaces.contains(*current)) {
        // Recording the Space at once keeps a later workspace from moving into it too. Say a
        // display has Space 5, active, and Space 6, and the saved Spaces 90, 91 and 92 are gone:
        // 90 moves to 5, 91 to 6, and 92 joins 5.
        taken_spaces.insert(*current);
        place.space_id = *current;
        place.notes.push_back(
            fmt::format("Session restore remapping workspace {} to current space {}", space_id, *current));
        return place;
    }
    for (const LiveStripView& strip : strips) {
        // Looking only at strips with virtual index 0 skips the further rows of a Space.
        if (strip.display_id != display_id || strip.virtual_index != 0 || taken_spaces.contains(strip.space_id))
            continue;
        taken_spaces.insert(strip.space_id);
        place.space_id = strip.space_id;
        place.notes.push_back(
            fmt::format("Session restore remapping workspace {} to free space {}", space_id, strip.space_id));
        return place;
    }
    // Every candidate is taken. The current Space is already in the set, so nothing is added, and
    // joins_space tells the caller to append the rows instead of treating the Space as this
    // workspace's own.
    place.space_id = *current;
    place.joins_space = true;
    place.notes.push_back(
        fmt::format("Session restore adding the rows of workspace {} to space {}", space_id, *current));
    return place;
}

}  // namespace korvix_engine::layout
