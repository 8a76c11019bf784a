/*
 * Builds the status document from the ECS world, the service state and one set of desktop
 * readings, either as a JSON object or straight as text. Both ways share the same collectors for
 * displays, windows, strips and slot groups, so a new member or key belongs in those and not in
 * one of the two entry points. The text way keeps the compact text of scroll columns, windows and
 * the configuration in a StatusTextCache and writes again only what differs from the last call.
 * While a strip is in its layout focus it drops that cache and writes the whole object.
 * ServiceState must already be a resource of the world.
 */
#include "engine/ecs/service/status_document.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/core/config_json.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "base/json/compact_text.h"
#include "engine/ecs/service/status_pieces.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/layout/neighbours.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

using ecs::Entity;
using layout::Rect;
using model::Display;

// Any axis other than Vertical is written as "horizontal".
std::string axis_name(core::LayoutAxis axis) {
    return axis == core::LayoutAxis::Vertical ? "vertical" : "horizontal";
}

// Orders the corners on each axis by itself, so min is never beyond max: (10,0)-(4,8) becomes
// (4,0)-(10,8).
Rect normalised_rect(const Rect& r) {
    return {{std::min(r.min.x, r.max.x), std::min(r.min.y, r.max.y)},
            {std::max(r.min.x, r.max.x), std::max(r.min.y, r.max.y)}};
}

// Moves a rectangle measured from `origin` to where it stands on the desktop. With origin
// (100,25), (0,0)-(50,40) becomes (100,25)-(150,65). The corners are ordered after the move.
Rect placed_at(const Rect& r, layout::Point origin) {
    return normalised_rect({{layout::add_sat(origin.x, r.min.x), layout::add_sat(origin.y, r.min.y)},
                       {layout::add_sat(origin.x, r.max.x), layout::add_sat(origin.y, r.max.y)}});
}

// Takes in disabled displays as well; the bounds are the full ones, not those below the menu bar.
std::vector<Rect> bounds_of_displays(ecs::World& world) {
    std::vector<Rect> bounds;
    for (const Display& display : ecs::Query<Display>(world)) bounds.push_back(display.bounds);
    return bounds;
}

// Everything one build reads more than once, read once.
struct DocumentBuild {
    // The first four members are references, so what they name must outlive the build.
    ecs::World& world;
    const ServiceState& state;
    const core::Config& config;
    const DesktopReadings& desktop;
    // Filled by its own initialiser, which reads `world`; it must stay declared after that member,
    // since members are initialised in the order of declaration.
    std::vector<Rect> display_edges = bounds_of_displays(world);

    // Empty when the readings hold no space for the display; callers then treat its strips as not
    // shown.
    std::optional<std::uint64_t> current_space(std::uint32_t display) const { return desktop.space_of(display); }

    // Empty for an entity without a Window component or with an empty handle. Callers leave such a
    // window out of id lists or write null.
    std::optional<std::int32_t> window_id(Entity window) const {
        const model::Window* handle = world.get<model::Window>(window);
        if (handle == nullptr || !handle->window) return std::nullopt;
        return written_window_id(handle->window->id());
    }
};

// ---- Profiles -------------------------------------------------------------------

korvix::json::Array profile_entries(const ServiceState& state) {
    korvix::json::Array profiles;
    for (const formats::StoredProfile& profile : state.stored_profiles) {
        korvix::json::Object entry;
        entry.set("axis", axis_name(profile.config.axis));
        entry.set("full", profile.full);
        entry.set("gap", profile.config.gap);
        entry.set("id", profile.id);
        entry.set("layoutMode", core::layout_mode_value(profile.config.layout_mode));
        entry.set("layoutSlots", profile.config.layout_slots);
        entry.set("name", profile.name);
        profiles.emplace_back(std::move(entry));
    }
    return profiles;
}

// ---- Displays and windows --------------------------------------------------------

// Each display's id, its frame below the menu bar and its bounds, in query order.
struct DisplaysBelowMenuBar {
    // The three lists run in step: index i means the same display in each. The overlap search
    // returns an index into `frames` that is then used on `ids`.
    std::vector<std::uint32_t> ids;
    std::vector<Rect> frames;
    std::vector<Rect> bounds;
};

// The workspace is counted from 1, one more than the strip's virtual index.
struct StripRow {
    std::uint32_t display = 0;
    std::uint64_t workspace = 0;
};

// `visible` is empty when every strip on the display's current space is parked or there is none;
// `occupied` is ascending and without duplicates once display_workspaces has filled it.
struct WorkspacesShown {
    std::optional<std::uint64_t> visible;
    std::vector<std::uint64_t> occupied;
};

DisplaysBelowMenuBar display_records(ecs::World& world) {
    DisplaysBelowMenuBar records;
    for (const Display& display : ecs::Query<Display>(world)) {
        records.ids.push_back(display.id);
        records.frames.push_back(manager::display::frame_below_menu_bar(display));
        records.bounds.push_back(display.bounds);
    }
    return records;
}

// The strip row of each window a strip holds, looked up by window: a list by
// entity slot rather than a hash map, which would allocate a node for every
// window of every build.
class WindowPlacements {
public:
    // Of two strips holding one window, the later one added wins.
    void add(Entity window, StripRow row) {
        // A placeholder stands for no entity, and its index must not decide the size of the list.
        if (window.is_placeholder()) return;
        // Grows to just fit the index: index 7 makes 8 slots, the ones between staying unheld.
        if (window.index >= slots_.size()) slots_.resize(std::size_t(window.index) + 1);
        // Overwrites whatever the slot held, so an earlier entity that used the same index is no
        // longer found.
        slots_[window.index] = Slot{window.generation, true, row};
    }
    // The pointer is good until the next add, which may move the slots.
    const StripRow* find(Entity window) const {
        if (window.index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[window.index];
        // Indexes are reused by later entities; comparing the generation keeps a new window from
        // inheriting the row of a dead one.
        return slot.held && slot.generation == window.generation ? &slot.row : nullptr;
    }

private:
    // `held` tells a filled slot from one that only exists because a higher index was added; a
    // generation of 0 alone could not.
    struct Slot {
        std::uint32_t generation = 0;
        bool held = false;
        StripRow row;
    };
    std::vector<Slot> slots_;
};

// Covers strips under a display only: the query leaves out strips without a parent, and a parent
// that is no display is skipped. Their windows are then placed by overlap in window_entry_list.
WindowPlacements window_placements(ecs::World& world) {
    WindowPlacements placements;
    for (auto [strip, parent] : ecs::Query<model::LayoutStrip, ecs::ChildOf>(world)) {
        const Display* display = world.get<Display>(parent.parent);
        if (display == nullptr) continue;
        // Virtual index 0 is written as workspace 1.
        const StripRow placement{display->id, std::uint64_t(strip.virtual_index) + 1};
        for (Entity window : strip.all_windows()) placements.add(window, placement);
    }
    return placements;
}

// Works out, for each display, which workspace shows and which hold windows, looking only at
// strips of the display's current space. A display without a known space gets no entry, and
// display_entries then writes null and an empty list.
std::unordered_map<std::uint32_t, WorkspacesShown> display_workspaces(DocumentBuild& context) {
    struct StripItem {
        Entity display;
        std::uint64_t space;
        bool has_columns;
        std::uint64_t workspace;
        bool parked;
    };
    // Strips are gathered once, so the loop over displays below scans a plain list instead of
    // running the query again for each one.
    std::vector<StripItem> items;
    for (auto [strip_entity, strip, parent] : ecs::Query<Entity, model::LayoutStrip, ecs::ChildOf>(context.world))
        items.push_back({parent.parent, strip.id, !strip.columns().empty(), std::uint64_t(strip.virtual_index) + 1,
                         context.world.has<model::PreviousStripPosition>(strip_entity)});

    std::unordered_map<std::uint32_t, WorkspacesShown> workspaces;
    for (auto [display_entity, display] : ecs::Query<Entity, Display>(context.world)) {
        const std::optional<std::uint64_t> space = context.current_space(display.id);
        if (!space) continue;
        WorkspacesShown entry;
        for (const StripItem& item : items) {
            // A strip's id is the space it belongs to, so strips of the display's other spaces
            // drop out here.
            if (item.display != display_entity || item.space != *space) continue;
            // The first strip in query order without a PreviousStripPosition wins.
            if (!entry.visible && !item.parked) entry.visible = item.workspace;
            // Parked strips count too: a hidden workspace with columns is still occupied.
            if (item.has_columns) entry.occupied.push_back(item.workspace);
        }
        // std::unique removes only neighbouring duplicates, so the sort has to come first: {3,1,3}
        // becomes {1,3,3} and then {1,3}.
        std::sort(entry.occupied.begin(), entry.occupied.end());
        entry.occupied.erase(std::unique(entry.occupied.begin(), entry.occupied.end()), entry.occupied.end());
        workspaces[display.id] = std::move(entry);
    }
    return workspaces;
}

korvix::json::Array display_entries(DocumentBuild& context, const std::unordered_map<std::uint32_t, WorkspacesShown>& workspaces) {
    korvix::json::Array entries;
    for (auto [display_entity, display] : ecs::Query<Entity, Display>(context.world)) {
        const std::optional<std::uint64_t> space = context.current_space(display.id);
        // With a known space the workspace's own settings apply. Without one the axis falls back
        // to the display's setting, but the layout mode and slots to the global ones.
        const core::LayoutAxis axis =
            space ? context.config.axis_for_workspace(display.id, *space) : context.config.axis_for_display(display.id);
        const core::LayoutPolicy policy = space ? context.config.layout_for_workspace(display.id, *space)
                                                : core::LayoutPolicy{context.config.layout_mode, context.config.layout_slots};
        const Rect frame = manager::display::frame_below_menu_bar(display);

        korvix::json::Object entry;
        // Matches the 14 keys set below.
        entry.reserve(14);
        entry.set("active", context.world.has<model::ActiveDisplayMarker>(display_entity));
        entry.set("axis", axis_name(axis));
        entry.set("enabled", context.config.display_enabled(display.id));
        entry.set("height", layout::height_of(frame));
        entry.set("id", display.id);
        entry.set("layoutMode", core::layout_mode_value(policy.mode));
        entry.set("layoutSlots", policy.slots);
        entry.set("name", "Display " + std::to_string(display.id));
        // Null, not 0, says that the current space is unknown.
        entry.set("spaceId", space ? korvix::json::Value(*space) : korvix::json::Value(nullptr));
        entry.set("width", layout::width_of(frame));
        korvix::json::Value visible = nullptr;
        korvix::json::Array occupied;
        // The search fails for a display whose space is unknown; `visible` then stays null and
        // `occupied` empty.
        if (auto found = workspaces.find(display.id); found != workspaces.end()) {
            if (found->second.visible) visible = *found->second.visible;
            for (std::uint64_t workspace : found->second.occupied) occupied.emplace_back(workspace);
        }
        entry.set("workspace", std::move(visible));
        entry.set("workspaces", std::move(occupied));
        entry.set("x", frame.min.x);
        entry.set("y", frame.min.y);
        entries.emplace_back(std::move(entry));
    }
    return entries;
}

// An application's bundle identifier and name, read once per build however
// many windows it has.
struct ApplicationNames {
    std::optional<std::string> bundle_id;
    std::optional<std::string> name;
};

// Holds views, not copies: the names belong to the ApplicationNames map passed to
// window_entry_list, which must outlive the entries.
struct WindowEntry {
    std::string_view app_name;
    std::string_view bundle_id;
    WindowEntryPlace place;
};

// Every listed window in query order; the names point into `texts`.
std::vector<WindowEntry> window_entry_list(ecs::World& world, const WindowPlacements& placements,
                                           const DisplaysBelowMenuBar& displays,
                                           std::unordered_map<Entity, ApplicationNames>& texts) {
    // The views stay good while the map grows, because an unordered_map never moves its elements
    // when it rehashes.
    std::vector<WindowEntry> entries;
    for (auto [entity, window, parent] : ecs::Query<Entity, model::Window, ecs::ChildOf>(world)) {
        if (!window.window) continue;
        const model::Application* application = world.get<model::Application>(parent.parent);
        const bool has_application = application != nullptr && application->application;
        // Keyed by the parent entity, so an application with ten windows is asked for its bundle
        // identifier once. `fresh` is true for the first of its windows only.
        auto [cached, fresh] = texts.try_emplace(parent.parent);
        if (fresh && has_application) cached->second.bundle_id = (*application)->bundle_id();
        // The engine's own windows are left out. An empty bundle identifier never equals a value,
        // so windows of an unknown application stay listed.
        if (cached->second.bundle_id == kOwnBundleId) continue;
        if (world.has<model::FullscreenExclusion>(entity)) continue;
        // Asked only after both skips above, so an application whose windows are all left out is
        // never asked for its name.
        if (has_application && !cached->second.name) cached->second.name = (*application)->name();

        WindowEntry& entry = entries.emplace_back();
        const ApplicationNames& names = cached->second;
        // A missing name or identifier leaves the view empty, which is written as an empty string
        // and not as null.
        if (names.name) entry.app_name = *names.name;
        if (names.bundle_id) entry.bundle_id = *names.bundle_id;
        WindowEntryPlace& place = entry.place;
        place.frame = told_frame(world, entity, *window.window, displays.bounds);
        // The strip decides display and workspace even when the window's frame lies elsewhere, as
        // with a column scrolled out of view. A window placed by overlap gets a display but no
        // workspace.
        if (const StripRow* placed = placements.find(entity)) {
            place.display_id = placed->display;
            place.workspace = placed->workspace;
        } else if (const std::optional<std::size_t> index = layout::most_overlapped(place.frame, displays.frames)) {
            // A window no strip holds belongs to the display it overlaps most; of
            // equal overlaps the later display wins, so a window on no display gets the last one.
            place.display_id = displays.ids[*index];
        }
        place.floating = world.has<model::Unmanaged>(entity);
        // Set only together with `floating`, so a managed window still carrying the EngineFloated
        // mark is not reported as floated.
        place.floated_by_engine = place.floating && world.has<model::EngineFloated>(entity);
        place.focused = world.has<model::FocusedMarker>(entity);
        place.id = written_window_id(window->id());
    }
    return entries;
}

// Used by both the object and the text way, which keeps a window's keys the same in each. The
// reserve matches the 9 keys.
korvix::json::Object window_entry_value(const WindowEntry& entry) {
    const WindowEntryPlace& place = entry.place;
    korvix::json::Object value;
    value.reserve(9);
    value.set("appName", entry.app_name);
    value.set("bundleId", entry.bundle_id);
    value.set("displayId", place.display_id ? korvix::json::Value(*place.display_id) : korvix::json::Value(nullptr));
    value.set("floatedByEngine", place.floated_by_engine);
    value.set("floating", place.floating);
    value.set("focused", place.focused);
    value.set("frame", frame_json(place.frame.min, place.frame.max));
    value.set("id", place.id);
    value.set("workspace", place.workspace ? korvix::json::Value(*place.workspace) : korvix::json::Value(nullptr));
    return value;
}

korvix::json::Array window_entries(ecs::World& world, const WindowPlacements& placements,
                                   const DisplaysBelowMenuBar& displays) {
    // Declared ahead of the loop because the entries point into it until the last one is turned
    // into a value.
    std::unordered_map<Entity, ApplicationNames> texts;
    korvix::json::Array entries;
    for (const WindowEntry& entry : window_entry_list(world, placements, displays, texts))
        entries.emplace_back(window_entry_value(entry));
    return entries;
}

// ---- Groups ---------------------------------------------------------------------

// The status groups with the strip each came from, so a strip's own groups can
// be told apart from every other's without reading their ids.
struct StatusGroups {
    // `groups` and `owners` have the same length and are paired by index; add through add_from to
    // keep them so.
    korvix::json::Array groups;
    std::vector<Entity> owners;
    // The id of the window in layout focus, or null; slot_groups sets it.
    korvix::json::Value focus_window = nullptr;

    // Takes the array by value and empties it, so callers hand over what they built.
    void add_from(Entity strip, korvix::json::Array built) {
        for (korvix::json::Value& group : built) {
            groups.push_back(std::move(group));
            owners.push_back(strip);
        }
    }
};

// Display 0 with no usable area means that the strip sits under no display.
struct StripDisplay {
    std::uint32_t display_id = 0;
    std::optional<Rect> usable;  // only under a display
};

// A missing parent and a parent that is no display give the same result: id 0 and no usable area.
// Callers that need a frame must test `usable` before anything else.
StripDisplay strip_display(ecs::World& world, const ecs::ChildOf* parent) {
    StripDisplay site;
    if (parent == nullptr) return site;
    if (const Display* display = world.get<Display>(parent->parent)) {
        site.display_id = display->id;
        site.usable = arrange::display_usable_area(world, parent->parent, *display);
    }
    return site;
}

// True only when the display is enabled, the strip isn't parked, and the display's current space
// is known and is the strip's own. Pausing is not looked at here; slot_groups adds that test.
bool strip_is_shown(DocumentBuild& context, Entity strip_entity, const model::LayoutStrip& strip, std::uint32_t display) {
    if (!context.config.display_enabled(display) || context.world.has<model::PreviousStripPosition>(strip_entity))
        return false;
    const std::optional<std::uint64_t> space = context.current_space(display);
    return space && *space == strip.id;
}

// A strip without fixed-layout state has no layout focus. A true result therefore also promises
// that `strip.fixed` is set, which capture_groups relies on.
bool shows_layout_focus(const model::LayoutStrip& strip) { return strip.fixed && strip.fixed->focus; }

// Calls `each` with every scrolling strip not in its layout focus and its place, in query order.
template <class Each>
void for_each_scroll_strip(DocumentBuild& context, Each each) {
    // Maybe keeps strips without a parent in the loop; they are handed on with display 0 and no
    // bounds.
    for (auto [strip_entity, strip, parent] :
         ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>>(context.world)) {
        // The counterpart of the test in slot_groups: a strip passes at most one of the two, so it
        // is never listed twice.
        if (strip.layout_mode != core::LayoutMode::Strip || shows_layout_focus(strip)) continue;
        const StripDisplay site = strip_display(context.world, parent);
        StripPlacement placement;
        placement.display_id = site.display_id;
        placement.display_bounds = site.usable;
        placement.visible = strip_is_shown(context, strip_entity, strip, site.display_id);
        placement.display_edges = context.display_edges;
        each(strip_entity, strip, placement);
    }
}

// The object form of the scrolling strips' groups; write_status_text walks the same strips but
// keeps them as ColumnGroup values to compare.
void scroll_groups(DocumentBuild& context, StatusGroups& out) {
    for_each_scroll_strip(context, [&](Entity strip_entity, const model::LayoutStrip& strip, const StripPlacement& placement) {
        korvix::json::Array built;
        groups_to_value(context.world, strip, placement, built);
        out.add_from(strip_entity, std::move(built));
    });
}

// The keys every slot and capture group shares.
korvix::json::Object fixed_layout_group(DocumentBuild& context, const model::LayoutStrip& strip, const StripDisplay& site,
                         const std::vector<Entity>& windows, const Rect& frame, bool tabbed, bool visible) {
    // Needs `site.usable` to be set, since both ratios are taken against it; the two callers skip
    // strips without it.
    korvix::json::Array ids;
    bool focused = false;
    for (Entity window : windows) {
        // A window without an id is missing from the list but can still make the group focused.
        if (auto id = context.window_id(window)) ids.emplace_back(*id);
        focused = focused || context.world.has<model::FocusedMarker>(window);
    }
    korvix::json::Object group;
    // Room for the 12 keys set here and the three that slot_groups adds; capture groups add only
    // an id.
    group.reserve(15);
    group.set("axis", axis_name(strip.axis));
    group.set("displayId", site.display_id);
    group.set("focused", focused);
    group.set("frame", frame_json(frame.min, frame.max));
    // The share of the usable height that the frame takes: a frame 400 high in an area 800 high
    // covers half.
    group.set("heightRatio", share_of(layout::height_of(frame), layout::height_of(*site.usable)));
    group.set("layoutMode", core::layout_mode_value(strip.layout_mode));
    group.set("spaceId", strip.id);
    group.set("tabbed", tabbed);
    group.set("visible", visible);
    group.set("widthRatio", share_of(layout::width_of(frame), layout::width_of(*site.usable)));
    group.set("windowIds", std::move(ids));
    group.set("workspace", std::uint64_t(strip.virtual_index) + 1);
    return group;
}

// Writes one group for each rectangle of a fixed layout, and for scrolling strips that are in
// layout focus. It also finds the focused window's id for the document.
void slot_groups(DocumentBuild& context, StatusGroups& out) {
    for (auto [strip_entity, strip, parent] :
         ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>>(context.world)) {
        // A scrolling strip comes through only while it has a layout focus; otherwise
        // scroll_groups lists it.
        if (!strip.fixed || (strip.layout_mode == core::LayoutMode::Strip && !strip.fixed->focus)) continue;
        const StripDisplay site = strip_display(context.world, parent);
        if (!site.usable) continue;
        const layout::FixedState& fixed = *strip.fixed;
        // While the engine is paused the slot groups are still listed, but none is marked visible
        // and no focus window is reported.
        const bool visible = !context.state.paused && strip_is_shown(context, strip_entity, strip, site.display_id);
        // Should several visible strips have a layout focus, the last in query order with a known
        // id is the one reported.
        if (visible && fixed.focus)
            if (auto id = context.window_id(*fixed.focus)) out.focus_window = *id;

        korvix::json::Array built;
        // The rectangles set the number of groups. `slots`, `tabbed` and `selected` may be
        // shorter, so each is checked before it is indexed, and a rectangle without windows still
        // gives a group.
        for (std::size_t i = 0; i < fixed.rects.size(); ++i) {
            // A named empty vector lets the conditional below yield a reference; a temporary in
            // its place would copy the slot's windows on each pass.
            static const std::vector<Entity> kEmpty;
            const std::vector<Entity>& windows = i < fixed.slots.size() ? fixed.slots[i] : kEmpty;
            const bool holds_focus =
                fixed.focus && std::find(windows.begin(), windows.end(), *fixed.focus) != windows.end();
            // The slot with the focused window is reported over the whole usable area. The other
            // slots keep their own frames but are marked not visible below.
            const Rect frame = holds_focus ? *site.usable : placed_at(fixed.rects[i], site.usable->min);
            // Tabs are not reported for any slot while the strip has a layout focus.
            const bool tabbed = i < fixed.tabbed.size() && fixed.tabbed[i] && !fixed.focus;
            korvix::json::Object group = fixed_layout_group(context, strip, site, windows, frame, tabbed,
                                             visible && (!fixed.focus || holds_focus));
            korvix::json::Value selected = nullptr;
            if (i < fixed.selected.size())
                if (auto id = context.window_id(fixed.selected[i])) selected = *id;
            // The strip's entity bits keep ids of different strips apart. The id counts slots from
            // 0 and the "slot" key from 1, so the first slot ends in ":slot:0" and has slot 1.
            group.set("id", std::to_string(strip_entity.to_bits()) + ":slot:" + std::to_string(i));
            group.set("selectedWindowId", std::move(selected));
            group.set("slot", i + 1);
            built.emplace_back(std::move(group));
        }
        out.add_from(strip_entity, std::move(built));
    }
}

// The groups with every strip in its layout focus shown by its real slots or
// columns; null when no strip is in its layout focus.
korvix::json::Value capture_groups(DocumentBuild& context, const StatusGroups& groups) {
    // Points at components in the world, so strips must not be added or removed while the list is
    // in use.
    struct FocusStrip {
        Entity entity;
        const model::LayoutStrip* strip;
        const ecs::ChildOf* parent;
    };
    std::vector<FocusStrip> focus_strips;
    for (auto [strip_entity, strip, parent] :
         ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>>(context.world))
        if (shows_layout_focus(strip)) focus_strips.push_back({strip_entity, &strip, parent});
    if (focus_strips.empty()) return nullptr;

    // A copy, because the caller still writes the plain groups from `groups`.
    StatusGroups captured = groups;
    for (const FocusStrip& focus : focus_strips) {
        const StripDisplay site = strip_display(context.world, focus.parent);
        // slot_groups also skips a strip without a usable area, so there are no groups of its own
        // to take out.
        if (!site.usable) continue;
        const model::LayoutStrip& strip = *focus.strip;
        // Unlike slot_groups this ignores pausing and doesn't hide the slots beside the focused
        // one: the layout is described as it stands behind the focus.
        const bool visible = strip_is_shown(context, focus.entity, strip, site.display_id);
        // Out with the strip's own slot groups, whatever the ids of other strips' groups look like.
        korvix::json::Array kept;
        std::vector<Entity> owners;
        for (std::size_t i = 0; i < captured.groups.size(); ++i) {
            if (captured.owners[i] == focus.entity) continue;
            kept.push_back(std::move(captured.groups[i]));
            owners.push_back(captured.owners[i]);
        }
        // Both lists are replaced together to stay paired. Groups of other strips keep their
        // order, and this strip's new ones go to the end.
        captured.groups = std::move(kept);
        captured.owners = std::move(owners);

        // Both layout modes are brought to one form, windows with a rectangle measured from the
        // usable area's corner, so the loop below serves both.
        std::vector<ColumnWindows> items;
        if (strip.layout_mode == core::LayoutMode::Strip) {
            // The columns are collected with the bounds saved in the fixed state, not with the
            // strip's present ones.
            collect_column_windows(context.world, strip, *site.usable, strip.fixed->saved_bounds, items);
        } else {
            const layout::FixedState& fixed = *strip.fixed;
            for (std::size_t i = 0; i < fixed.rects.size(); ++i)
                items.push_back({i < fixed.slots.size() ? fixed.slots[i] : std::vector<Entity>{}, fixed.rects[i],
                                 i < fixed.tabbed.size() && fixed.tabbed[i]});
        }
        korvix::json::Array built;
        for (std::size_t n = 0; n < items.size(); ++n) {
            const ColumnWindows& item = items[n];
            // Items in which no window has an id are dropped, empty slots included. The number `n`
            // still counts them, so with the second of three dropped the ids end in ":capture:0"
            // and ":capture:2".
            if (std::none_of(item.windows.begin(), item.windows.end(),
                             [&](Entity w) { return context.window_id(w).has_value(); }))
                continue;
            korvix::json::Object group = fixed_layout_group(context, strip, site, item.windows,
                                             placed_at(item.size, site.usable->min), item.tabbed, visible);
            group.set("id", std::to_string(focus.entity.to_bits()) + ":capture:" + std::to_string(n));
            built.emplace_back(std::move(group));
        }
        captured.add_from(focus.entity, std::move(built));
    }
    return std::move(captured.groups);
}

}  // namespace

// For callers without desktop readings at hand; it takes them now, while the other form lets one
// set serve several uses.
korvix::json::Object build_status_document(ecs::World& world) { return build_status_document(world, read_desktop(world)); }

namespace {

// Every member but "groups" and "windows", which grow with the windows.
korvix::json::Object members_but_lists(DocumentBuild& context, korvix::json::Value focus_window,
                                       korvix::json::Value captured, korvix::json::Value config_value) {
    const ServiceState& state = context.state;
    const core::Config& config = context.config;
    korvix::json::Object document;
    document.set("activeProfile", state.active_profile ? korvix::json::Value(*state.active_profile) : korvix::json::Value(nullptr));
    document.set("axis", axis_name(config.axis));
    document.set("capabilities", korvix::json::Array{"fixed-layouts", "focus-layout"});
    // Null unless a strip is in its layout focus.
    document.set("captureGroups", std::move(captured));
    document.set("config", std::move(config_value));
    document.set("displays", display_entries(context, display_workspaces(context)));
    document.set("engineVersion", kStatusEngineVersion);
    document.set("focusWindowId", std::move(focus_window));
    // Like "windows" further down, null at this point: build_status_document sets both afterwards,
    // and write_status_text writes them from its callback.
    document.set("groups", nullptr);
    document.set("layoutMode", core::layout_mode_value(config.layout_mode));
    document.set("layoutSlots", config.layout_slots);
    // Without a notice text the key is left out altogether, not set to null. The count goes along
    // as the serial, next to the text.
    if (const auto* notices = context.world.resource<model::Notices>(); notices && notices->text) {
        korvix::json::Object notice;
        notice.set("code", *notices->text);
        notice.set("serial", notices->count);
        document.set("notice", std::move(notice));
    }
    document.set("paused", state.paused);
    document.set("permissionGranted", context.desktop.trusted);
    document.set("profiles", profile_entries(state));
    document.set("running", true);
    document.set("undoCount", state.undo_history.size());
    document.set("upstreamVersion", kUpstreamVersion);
    document.set("windows", nullptr);
    return document;
}

// Decides whether write_status_text may use its cache; stops at the first such strip.
bool any_strip_shows_layout_focus(ecs::World& world) {
    for (const model::LayoutStrip& strip : ecs::Query<model::LayoutStrip>(world))
        if (shows_layout_focus(strip)) return true;
    return false;
}

// An array's item kept between revisions: its compact text after a comma, so
// that every item but the first goes out as it is kept.
std::string kept_item(const korvix::json::Value& value) {
    // The leading comma also means that a kept text is never empty, which join_runs needs to tell
    // fresh texts from old ones.
    std::string text = ",";
    korvix::json::append_compact(text, value);
    return text;
}

// Makes room for `count` entries; the runs whose entries are no longer the
// same ones are joined again.
template <class Entry>
void fit_runs(StatusTextCache::Runs<Entry>& runs, std::size_t count) {
    // Rounds the number of runs up. If a run held 4 entries, 10 entries would need 3 runs, the
    // last one half full.
    constexpr std::size_t kRun = StatusTextCache::kRun;
    const std::size_t before = runs.entries.size();
    const std::size_t run_count = (count + kRun - 1) / kRun;
    // Entries added here have no text yet; the caller must give them one through write_entry
    // before join_runs.
    runs.entries.resize(count);
    runs.texts.resize(run_count);
    runs.stale.resize(run_count, true);
    if (count == before) return;
    // Starts at the run in which the shorter of the two lists ends. With runs of 4, going from 8
    // to 10 entries marks run 2, going from 10 to 9 also marks run 2, and going from 10 to 8 marks
    // none, as both remaining runs are full.
    for (std::size_t run = std::min(before, count) / kRun; run < run_count; ++run) runs.stale[run] = true;
}

// Gives entry `i` a text written anew; its run is joined again.
template <class Entry>
void write_entry(StatusTextCache::Runs<Entry>& runs, std::size_t i, std::string text) {
    // The text must not be empty: join_runs takes an empty `fresh` to mean that the entry's bytes
    // stand in the old run.
    runs.entries[i].text.fresh = std::move(text);
    runs.stale[i / StatusTextCache::kRun] = true;
}

// Joins the entries of every stale run: the fresh texts, and the others from
// where they stand in the run's old text, after which each entry's text is
// held by its run alone.
template <class Entry>
void join_runs(StatusTextCache::Runs<Entry>& runs) {
    // Each entry keeps only its offset and size in the run's text. If entries of 10, 12 and 9
    // bytes stand at 0, 10 and 22 and the second is rewritten with 15 bytes, they end up at 0, 10
    // and 25.
    constexpr std::size_t kRun = StatusTextCache::kRun;
    for (std::size_t run = 0; run < runs.texts.size(); ++run) {
        // A run that is not stale keeps its very string, so the next document can share it without
        // copying.
        if (!runs.stale[run] && runs.texts[run]) continue;
        // Looks into the old string, which the run keeps alive until its pointer is replaced at
        // the end of the pass.
        const std::string_view old = runs.texts[run] ? std::string_view(*runs.texts[run]) : std::string_view();
        const std::size_t end = std::min(runs.entries.size(), (run + 1) * kRun);
        // Adds up the sizes first, so that the new string is allocated once.
        std::size_t size = 0;
        for (std::size_t i = run * kRun; i < end; ++i) {
            const StatusTextCache::EntryText& entry = runs.entries[i].text;
            size += entry.fresh.empty() ? entry.size : entry.fresh.size();
        }
        // A new string instead of an edit of the old one: documents written earlier were given the
        // same pointer, and the unchanged entries are still to be copied out of it.
        auto text = std::make_shared<std::string>();
        text->reserve(size);
        for (std::size_t i = run * kRun; i < end; ++i) {
            StatusTextCache::EntryText& entry = runs.entries[i].text;
            // Must be read before `at` and `size` are overwritten below, because they say where
            // the old bytes stand.
            const std::string_view bytes = entry.fresh.empty() ? old.substr(entry.at, entry.size) : entry.fresh;
            entry.at = static_cast<std::uint32_t>(text->size());
            entry.size = static_cast<std::uint32_t>(bytes.size());
            text->append(bytes);
            // Swapping with an empty string gives the memory back, which clear() would not
            // promise.
            std::string().swap(entry.fresh);
        }
        runs.texts[run] = std::move(text);
        runs.stale[run] = false;
    }
}

// Writes the runs' entries as the next items of an array whose "[" is written;
// `first`: no item before them. Returns whether there is still none.
template <class Entry>
bool share_runs(StatusTextWriter& out, bool first, const StatusTextCache::Runs<Entry>& runs) {
    // Needs join_runs to have run before, since each text is dereferenced. No run is empty, so
    // there is a leading comma to take off; with no runs at all `first` comes back unchanged.
    for (const std::shared_ptr<const std::string>& text : runs.texts) {
        std::string_view bytes = *text;
        // Only the view is shortened. The kept text still has its comma, in case another item
        // comes before it in a later document.
        if (first) bytes.remove_prefix(1);
        out.share(text, bytes);
        first = false;
    }
    return first;
}

}  // namespace

// Builds the document as one JSON object and keeps nothing between calls.
korvix::json::Object build_status_document(ecs::World& world, const DesktopReadings& desktop) {
    const ServiceState& state = *world.resource<ServiceState>();
    DocumentBuild context{world, state, state.configuration, desktop};

    const DisplaysBelowMenuBar displays = display_records(world);
    const auto placements = window_placements(world);

    StatusGroups groups;
    // Scrolling strips come before slots, and write_status_text writes them in the same order.
    scroll_groups(context, groups);
    slot_groups(context, groups);
    // Has to follow both collectors, as it starts from their finished groups, and to come before
    // those are moved into the document.
    korvix::json::Value captured = capture_groups(context, groups);

    korvix::json::Object document = members_but_lists(context, std::move(groups.focus_window), std::move(captured),
                                                      core::config_to_value(context.config));
    document.set("groups", std::move(groups.groups));
    document.set("windows", window_entries(world, placements, displays));
    return document;
}

// Gives the same members as build_status_document but as text, sharing the kept pieces with the
// result. The cache must be the one from the previous call, or an empty one, in which case each
// entry is written.
StatusText write_status_text(ecs::World& world, const DesktopReadings& desktop, StatusTextCache& cache) {
    // Capture groups copy the other groups; rare enough to be written whole.
    if (any_strip_shows_layout_focus(world)) {
        // Nothing kept is brought up to date on this path, so the cache is emptied and the next
        // call without a layout focus writes each entry anew.
        cache = {};
        return StatusText::of(build_status_document(world, desktop));
    }
    const ServiceState& state = *world.resource<ServiceState>();
    DocumentBuild context{world, state, state.configuration, desktop};

    std::vector<ColumnGroup> columns;
    // The number of columns in the last document is a good first guess for this one.
    columns.reserve(cache.columns.entries.size());
    for_each_scroll_strip(context, [&](Entity, const model::LayoutStrip& strip, const StripPlacement& placement) {
        column_groups(world, strip, placement, columns);
    });
    // Slot groups are not cached; they are built on each call and written out below.
    StatusGroups slots;
    slot_groups(context, slots);

    // Must come before the comparison, which indexes the kept entries by position. A column
    // inserted at the front therefore shifts the rest, and each shifted entry that differs from
    // its predecessor is written again.
    fit_runs(cache.columns, columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        StatusTextCache::Column& kept = cache.columns.entries[i];
        if (!kept.text.written() || kept.group != columns[i]) {
            // The text is made before the next line moves the column into the cache.
            write_entry(cache.columns, i, kept_item(column_group_value(columns[i])));
            kept.group = std::move(columns[i]);
        }
    }
    join_runs(cache.columns);

    // Has to outlive `windows`, whose names point into it.
    std::unordered_map<Entity, ApplicationNames> texts;
    const std::vector<WindowEntry> windows =
        window_entry_list(world, window_placements(world), display_records(world), texts);
    fit_runs(cache.windows, windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const WindowEntry& entry = windows[i];
        StatusTextCache::Window& kept = cache.windows.entries[i];
        // An entry never written is caught first; after that, any difference in place, name or
        // bundle identifier is enough to write it again.
        if (!kept.text.written() || kept.place != entry.place || kept.app_name != entry.app_name ||
            kept.bundle_id != entry.bundle_id) {
            write_entry(cache.windows, i, kept_item(window_entry_value(entry)));
            kept.app_name = entry.app_name;
            kept.bundle_id = entry.bundle_id;
            kept.place = entry.place;
        }
    }
    join_runs(cache.windows);

    // The configuration changes seldom; its text is kept while it stays the same.
    if (!cache.config || *cache.config != context.config) {
        auto text = std::make_shared<std::string>();
        korvix::json::append_compact(*text, core::config_to_value(context.config));
        cache.config = context.config;
        cache.config_text = std::move(text);
    }

    // No strip has a layout focus on this path, so null is the true value of the capture groups.
    // The configuration is null because its text comes from the callback.
    const korvix::json::Object document = members_but_lists(context, std::move(slots.focus_window), nullptr, nullptr);
    // The callback returns true for the three keys it writes itself and false for the others,
    // whose values are in `document`.
    StatusText written = write_status_document(document, [&](std::string_view key, StatusTextWriter& out) {
        if (key == "config") {
            out.share(cache.config_text, *cache.config_text);
            return true;
        }
        if (key == "groups") {
            out.text().push_back('[');
            // `first` carries over from the columns to the slot groups: it stays true when there
            // are no columns, and the first slot group then goes without a comma.
            bool first = share_runs(out, true, cache.columns);
            for (const korvix::json::Value& group : slots.groups) {
                // Slot groups are written without the leading comma of kept items, so it is added
                // here.
                if (!first) out.text().push_back(',');
                korvix::json::append_compact(out.text(), group);
                first = false;
            }
            out.text().push_back(']');
            return true;
        }
        if (key == "windows") {
            out.text().push_back('[');
            // The result is not needed, as no items follow the windows.
            share_runs(out, true, cache.windows);
            out.text().push_back(']');
            return true;
        }
        return false;
    });
    return written;
}

}  // namespace korvix_engine::service
