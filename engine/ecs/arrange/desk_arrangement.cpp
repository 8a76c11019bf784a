/*
 * Arranges windows into columns on one or more displays from a JSON request. arrange_desk parses
 * the whole request, resolves displays to strips and window ids to entities, and collects a plan
 * for each display. Only then does it take the undo snapshot and let arrange_display change the
 * world, so every failure it reports comes before the first change. Each plan rebuilds its strip
 * with the requested columns in front and the strip's other windows behind them, and removes the
 * requested windows from other strips.
 */
#include "engine/ecs/arrange/desk_arrangement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/core/size_ratios.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/desk_widths.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {

namespace desk_detail {

using namespace model;

// Gives none for a value that is not an integer, and also for an unsigned one above INT64_MAX,
// which would turn negative in the cast.
std::optional<std::int64_t> integer_of(const korvix::json::Value& value) {
    if (value.kind() == korvix::json::Value::Kind::Signed) return value.as_signed();
    if (value.kind() == korvix::json::Value::Kind::Unsigned && value.as_unsigned() <= std::uint64_t(INT64_MAX))
        return static_cast<std::int64_t>(value.as_unsigned());
    return std::nullopt;
}

// A column resolved to live windows.
struct PlannedColumn {
    std::vector<layout::Entity> windows;
    DeskColumnLayout layout = DeskColumnLayout::Single;
    // Share of the usable area along the strip's axis. Without it the windows keep the sizes they
    // have.
    std::optional<double> size_ratio;
};

// arrange_desk keeps only plans with at least one column and columns with at least one window. The
// front() calls further on rely on that.
struct PlannedDisplay {
    layout::Entity strip;
    std::vector<PlannedColumn> columns;
};

// The strip a display's desk goes to: the row in view of the Space the display
// shows, or without a display id the active workspace's strip.
std::optional<layout::Entity> target_strip(ecs::World& world, std::optional<std::uint32_t> display_id) {
    if (!display_id) {
        return ecs::Query<layout::Entity, ecs::With<layout::LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world).first();
    }
    const auto* window_manager = world.resource<WindowManager>();
    // Without a window manager the Space on show cannot be asked for, so the display counts as
    // having no strip.
    if (window_manager == nullptr || !window_manager->api) return std::nullopt;
    auto space = window_manager->api->active_display_space(*display_id);
    if (!space) return std::nullopt;
    for (auto [entity, strip, parent] :
         ecs::Query<layout::Entity, layout::LayoutStrip, ecs::ChildOf, ecs::Without<PreviousStripPosition>>(world)) {
        if (strip.id != *space) continue;
        // A matching Space id is not enough: the strip must also hang under the requested display.
        const Display* display = world.get<Display>(parent.parent);
        if (display != nullptr && display->id == *display_id) return entity;
    }
    return std::nullopt;
}

// Window-server id → managed window entity. Ids compare through the same cast
// the requests use for window ids.
std::unordered_map<std::int32_t, layout::Entity> managed_windows_by_id(ecs::World& world) {
    std::unordered_map<std::int32_t, layout::Entity> by_id;
    // Entries without a live window object are passed over, because their id cannot be read. If
    // two ids came out equal after the cast, the first window found would keep the entry.
    for (auto [entity, window] : ecs::Query<layout::Entity, Window, ecs::Without<Unmanaged>>(world))
        if (window.window) by_id.emplace(static_cast<std::int32_t>(window->id()), entity);
    return by_id;
}

// Needs at least one window. Two or more always form a stack here, whatever layout was asked for;
// arrange_display turns the stack into tabs afterwards where requested. So three windows sent with
// the word "single" end up stacked.
layout::StripColumn desk_column(const std::vector<layout::Entity>& windows) {
    if (windows.size() == 1) return layout::StripColumn::single(windows.front());
    std::vector<layout::StackEntry> entries;
    for (layout::Entity w : windows) entries.push_back(layout::StackEntry::single(w));
    return layout::StripColumn::stack(std::move(entries));
}

// A previous column with the desk's windows taken out; none when nothing is left.
std::optional<layout::StripColumn> without_windows(const layout::StripColumn& column, const std::unordered_set<layout::Entity>& taken) {
    switch (column.kind()) {
        case layout::ColumnKind::Single:
        case layout::ColumnKind::Fullscren:
            if (taken.contains(column.window())) return std::nullopt;
            return column;
        // Tabs A, B and C with B taken become tabs A and C; with B and C taken, A is left as a
        // single column and not as a group of one.
        case layout::ColumnKind::Tabs: {
            std::vector<layout::Entity> left;
            for (layout::Entity w : column.tab_windows())
                if (!taken.contains(w)) left.push_back(w);
            if (left.empty()) return std::nullopt;
            if (left.size() == 1) return layout::StripColumn::single(left.front());
            return layout::StripColumn::tabs(std::move(left));
        }
        case layout::ColumnKind::Stack: {
            std::vector<layout::StackEntry> entries;
            for (const layout::StackEntry& entry : column.entries()) {
                // A stack entry is either one window or a tab group of its own, so each kind is
                // filtered separately and the order of the survivors is kept.
                if (!entry.is_tabs()) {
                    if (!taken.contains(entry.window())) entries.push_back(entry);
                    continue;
                }
                std::vector<layout::Entity> left;
                for (layout::Entity w : entry.tab_windows())
                    if (!taken.contains(w)) left.push_back(w);
                if (!left.empty()) entries.push_back(layout::StackEntry::tabs(std::move(left)));
            }
            return layout::StripColumn::from_stack_entries(std::move(entries));
        }
    }
    return std::nullopt;
}

// A fixed state seeded from the strip's columns: one group per column, the
// groups past the last slot packed into it.
layout::FixedState seeded_fixed_state(const layout::LayoutStrip& strip, std::size_t slots) {
    layout::FixedState state;
    // At least one slot is filled even when slots is 0. Otherwise the first group would go to the
    // else branch and call back() on an empty list. The capacity recorded below is still the
    // number passed in.
    const std::size_t capacity = std::max<std::size_t>(slots, 1);
    for (const layout::StripColumn& column : strip.columns()) {
        std::vector<layout::Entity> group = column.windows();
        if (group.empty()) continue;
        if (state.slots.size() < capacity) {
            state.slots.push_back(std::move(group));
        } else {
            // With two slots and columns A, then B and C, then D, the slots become A and then B,
            // C, D.
            state.slots.back().insert(state.slots.back().end(), group.begin(), group.end());
        }
    }
    // The first window of each slot is selected. Slots are never empty, since empty groups were
    // skipped above.
    for (const auto& slot : state.slots) state.selected.push_back(slot.front());
    state.capacity = slots;
    return state;
}

struct DisplayInfo {
    layout::Entity entity;
    const Display* display = nullptr;
};

// The pointer is null when the strip has no parent or the parent is not a display, so callers must
// check it.
DisplayInfo display_of_strip(ecs::World& world, layout::Entity strip) {
    const auto* parent = world.get<ecs::ChildOf>(strip);
    if (parent == nullptr) return {};
    return {parent->parent, world.get<Display>(parent->parent)};
}

// Applies one plan. The steps depend on their order: earlier strips are recorded before any strip
// changes, the new strip is complete before it is written, and windows are placed and sized last.
void arrange_display(ecs::World& world, const PlannedDisplay& plan) {
    std::unordered_set<layout::Entity> taken;
    for (const PlannedColumn& column : plan.columns) taken.insert(column.windows.begin(), column.windows.end());
    // Remembers where each window came from. Once the strips are rewritten below, this can no
    // longer be found out.
    std::unordered_map<layout::Entity, layout::Entity> previous_strip;
    for (auto [entity, strip] : ecs::Query<layout::Entity, layout::LayoutStrip>(world))
        map_strip_windows(previous_strip, taken, strip, entity);

    const layout::LayoutStrip& target = *world.get<layout::LayoutStrip>(plan.strip);
    std::vector<layout::StripColumn> columns;
    // The requested columns come first in the order given, then what remains of the old columns in
    // their old order.
    for (const PlannedColumn& column : plan.columns) columns.push_back(desk_column(column.windows));
    for (const layout::StripColumn& column : target.columns())
        if (auto kept = without_windows(column, taken)) columns.push_back(std::move(*kept));

    // Built as a separate value with the same Space id, virtual index and axis, so the target can
    // still be read while its replacement takes shape.
    layout::LayoutStrip arranged = LayoutStrip::for_space(target.id, target.virtual_index);
    arranged.axis = target.axis;
    arranged.append_columns(columns);
    // The call is a toggle, so it depends on desk_column having just made a plain stack. One
    // window was made a single column and has no stack to turn into tabs.
    for (const PlannedColumn& column : plan.columns)
        if (column.layout == DeskColumnLayout::Tabs && column.windows.size() >= 2)
            arranged.toggle_tabbed_stack(column.windows.front());

    const DisplayInfo display = display_of_strip(world, plan.strip);
    if (display.display != nullptr) {
        if (const auto* service = world.resource<service::ServiceState>()) {
            const core::LayoutPolicy policy = service->configuration.layout_for_workspace(display.display->id, arranged.id);
            // These two modes keep their windows in slots. The slots are seeded from the new
            // columns, so this has to follow the appending and the tab changes above.
            if (policy.mode == core::LayoutMode::Grid || policy.mode == core::LayoutMode::Columns) {
                arranged.layout_mode = policy.mode;
                arranged.fixed = seeded_fixed_state(arranged, policy.slots);
            }
        }
    }

    for (auto [entity, strip] : ecs::Query<layout::Entity, ecs::Mut<layout::LayoutStrip>>(world)) {
        if (entity == plan.strip) continue;
        // A strip holding none of the requested windows is left alone.
        if (!std::any_of(taken.begin(), taken.end(), [&](layout::Entity w) { return strip.get().contains(w); })) continue;
        // Every requested window is passed, including those this strip does not hold, so this
        // relies on remove_window accepting them.
        for (layout::Entity w : taken) strip->remove_window(w);
    }
    // Written after the other strips have given up their windows, so no window is listed in two
    // strips at once.
    world.get_mut<layout::LayoutStrip>(plan.strip).set_if_neq(std::move(arranged));
    // Without a display there is no usable area to place or measure against. The new column order
    // stands, but positions and size ratios are skipped.
    if (display.display == nullptr) return;

    // Windows from other strips start at the usable area's corner and slide into their columns.
    const layout::Rect usable = display_usable_area(world, display.entity, *display.display);
    for (layout::Entity w : taken) {
        auto previous = previous_strip.find(w);
        // A window that was already in this strip stays where it is on screen. One that came from
        // another strip, or from none, is moved.
        if (previous != previous_strip.end() && previous->second == plan.strip) continue;
        if (const auto* window = world.get<Window>(w); window && window->window)
            window->window->reposition(usable.min.x, usable.min.y);
        // The stored position is set together with the window's own, so the model and the screen
        // start from the same corner.
        if (auto position = world.get_mut<Position>(w)) position.set_if_neq(Position{usable.min.x, usable.min.y});
        world.remove<RepositionMarker>(w);
    }

    const bool vertical = world.get<layout::LayoutStrip>(plan.strip)->axis == core::LayoutAxis::Vertical;
    for (const PlannedColumn& column : plan.columns) {
        if (!column.size_ratio) continue;
        const double ratio = *column.size_ratio;
        for (layout::Entity w : column.windows) {
            if (vertical) {
                model::PreferredDimensions preferred;
                // Starts from the stored preferences so that only the height changes and a
                // preferred width survives.
                if (const auto* existing = world.get<model::PreferredDimensions>(w)) preferred = *existing;
                preferred.height = layout::ratio_extent(ratio, layout::height_of(usable));
                world.insert(w, preferred);
            } else {
                // On a horizontal strip the ratio applies to the usable width, and every window of
                // the column gets the same width.
                apply_desk_widths(world, w, false, layout::ratio_extent(ratio, layout::width_of(usable)), ratio);
            }
        }
    }
}

}  // namespace desk_detail

// Validates one column and stops at the first problem, whose text goes back to the caller. An
// empty list of windows is accepted here; arrange_desk drops such a column later.
korvix::Result<DeskRequestColumn> collect_desk_column_windows(const korvix::json::Value& column) {
    const korvix::json::Value* windows = column.find("windows");
    if (windows == nullptr || !windows->is_array()) return korvix::fail("A desk column needs a list of windows");
    if (windows->as_array().size() > kMaxDeskColumnWindows)
        return korvix::fail("A desk column can have at most 32 windows");
    DeskRequestColumn parsed;
    for (const korvix::json::Value& entry : windows->as_array()) {
        const auto id = desk_detail::integer_of(entry);
        // Negative ids are allowed, because managed_windows_by_id casts window ids to the same
        // signed type. A value such as 4294967295 is refused and not wrapped to -1.
        if (!id || *id < std::numeric_limits<std::int32_t>::min() || *id > std::numeric_limits<std::int32_t>::max())
            return korvix::fail("Invalid window ID");
        parsed.windows.push_back(static_cast<std::int32_t>(*id));
    }
    // A layout that is missing or not a string leaves the default in place. Only a string with an
    // unknown word is an error, and the words are case-sensitive, so "Tabs" fails.
    if (const korvix::json::Value* layout = column.find("layout"); layout != nullptr && layout->is_string()) {
        const std::string& word = layout->as_string();
        if (word == "stack") {
            parsed.layout = DeskColumnLayout::Stack;
        } else if (word == "tabs") {
            parsed.layout = DeskColumnLayout::Tabs;
        } else if (word != "single") {
            return korvix::fail("Column layout must be single, stack or tabs");
        }
    }
    if (const korvix::json::Value* ratio = column.find("sizeRatio"); ratio != nullptr && !ratio->is_null()) {
        // A value that is not a number becomes NaN and fails the finite check below, so text and
        // out-of-range numbers share one message. Both limits themselves are accepted.
        const double value = ratio->is_number() ? ratio->as_double() : std::nan("");
        if (!std::isfinite(value) || value < core::kMinimumSizeRatio || value > core::kMaximumSizeRatio)
            return korvix::fail("Size ratio must be between 0.1 and 2.0");
        parsed.size_ratio = value;
    }
    return parsed;
}

korvix::Result<DeskRequestDisplay> parse_desk_display(const korvix::json::Value& display) {
    if (!display.is_object()) return korvix::fail("Missing columns");
    DeskRequestDisplay parsed;
    // A null id means the same as no id: the display is left open and target_strip picks the
    // active workspace.
    if (const korvix::json::Value* id = display.find("displayId"); id != nullptr && !id->is_null()) {
        const auto value = desk_detail::integer_of(*id);
        if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max())
            return korvix::fail("Invalid display ID");
        parsed.display_id = static_cast<std::uint32_t>(*value);
    }
    const korvix::json::Value* columns = display.find("columns");
    if (columns == nullptr) return korvix::fail("Missing columns");
    if (!columns->is_array()) return korvix::fail("A desk needs a list of columns");
    // The limit is checked before any column is parsed. An empty list passes and leads to no plan
    // for this display.
    if (columns->as_array().size() > kMaxDeskColumns) return korvix::fail("A desk can have at most 64 columns");
    for (const korvix::json::Value& column : columns->as_array()) {
        // A column that is not an object has no list of windows.
        auto parsed_column = collect_desk_column_windows(column);
        if (!parsed_column) return korvix::fail(parsed_column.error().message);
        parsed.columns.push_back(std::move(*parsed_column));
    }
    return parsed;
}

korvix::Result<std::vector<DeskRequestDisplay>> parse_desk_request(const korvix::json::Value& args) {
    const korvix::json::Value* displays = args.find("displays");
    std::vector<DeskRequestDisplay> parsed;
    // Short form: without a "displays" key the arguments themselves describe a single display.
    if (displays == nullptr) {
        auto one = parse_desk_display(args);
        if (!one) return korvix::fail(one.error().message);
        parsed.push_back(std::move(*one));
        return parsed;
    }
    // A null "displays" is not treated as missing, unlike a null "displayId"; it fails here.
    if (!displays->is_array()) return korvix::fail("displays must be a list");
    const auto& list = displays->as_array();
    if (list.empty() || list.size() > kMaxDeskDisplays) return korvix::fail("A desk covers one to 16 displays");
    for (const korvix::json::Value& display : list) {
        auto one = parse_desk_display(display);
        if (!one) return korvix::fail(one.error().message);
        parsed.push_back(std::move(*one));
    }
    return parsed;
}

// Adds to the map without clearing it, so it can be called once per strip. If two strips list the
// same window, the strip mapped last wins.
void map_strip_windows(std::unordered_map<layout::Entity, layout::Entity>& strip_of, const std::unordered_set<layout::Entity>& windows,
                       const layout::LayoutStrip& strip, layout::Entity strip_entity) {
    for (layout::Entity w : strip.all_windows())
        if (windows.contains(w)) strip_of[w] = strip_entity;
}

// A display without a strip and an id without a managed window are passed over silently. Failure
// is kept for a malformed request and for a target strip in full screen.
korvix::Status arrange_desk(ecs::World& world, const korvix::json::Value& args, const UndoSnapshot& snapshot) {
    using namespace desk_detail;
    auto request = parse_desk_request(args);
    if (!request) return korvix::fail(request.error().message);

    const std::unordered_map<std::int32_t, layout::Entity> windows = managed_windows_by_id(world);
    std::unordered_map<layout::Entity, layout::Entity> holder;
    for (auto [entity, strip] : ecs::Query<layout::Entity, layout::LayoutStrip>(world))
        for (layout::Entity w : strip.all_windows()) holder.emplace(w, entity);
    // Shared by all displays of the request, so a window gets one place in the whole desk.
    std::unordered_set<layout::Entity> placed;
    std::vector<PlannedDisplay> plans;
    for (const DeskRequestDisplay& display : *request) {
        const std::optional<layout::Entity> strip = target_strip(world, display.display_id);
        if (!strip) continue;
        const layout::LayoutStrip* target = world.get<layout::LayoutStrip>(*strip);
        // One full-screen target refuses the entire request, including displays planned before it;
        // their plans are simply discarded.
        if (target->is_fullscreen())
            return korvix::fail("A window is in full screen on that display");
        PlannedDisplay plan{*strip, {}};
        for (const DeskRequestColumn& column : display.columns) {
            PlannedColumn planned{{}, column.layout, column.size_ratio};
            for (std::int32_t id : column.windows) {
                auto found = windows.find(id);
                if (found == windows.end()) continue;
                // A window on another Space of the display stays there: no
                // frame brings it to this one.
                if (const auto held = holder.find(found->second);
                    held != holder.end() && model::on_other_spaces_of_one_display(world, held->second, *strip))
                    continue;
                // The first mention wins: id 7 listed on two displays goes to the first. The Space
                // check comes earlier, so a window refused for one display is not marked as placed
                // and a later display can still take it.
                if (!placed.insert(found->second).second) continue;
                planned.windows.push_back(found->second);
            }
            // Columns left without windows are dropped, and below a display left without columns
            // is dropped too.
            if (!planned.windows.empty()) plan.columns.push_back(std::move(planned));
        }
        if (!plan.columns.empty()) plans.push_back(std::move(plan));
    }
    // Nothing to place counts as success, and no undo snapshot is taken for it.
    if (plans.empty()) return {};

    // Taken once, after all checks and before the first change, so it holds the state ahead of all
    // displays.
    if (snapshot) snapshot(world);
    // When two plans name the same strip, the later one's columns end up in front, since
    // arrange_display puts its own first.
    for (const PlannedDisplay& plan : plans) arrange_display(world, plan);
    // One marker for the whole request, on the first window of the first plan; the filters above
    // guarantee that it exists.
    world.insert(plans.front().columns.front().windows.front(), ReshuffleAroundMarker{});
    return {};
}

}  // namespace korvix_engine::arrange
