/*
 * Turns the live model into the session document. Window texts are read first, in parallel by
 * application, because they need round trips to other processes; the walk over the strips then
 * uses them while converting columns to their saved form. Strips are grouped into workspaces by
 * id, and each display collects the workspace ids met under it, so the display records are written
 * last. Columns and stack rows left without a describable window are dropped, while strips are
 * kept even when empty.
 */
#include "engine/ecs/session/session_snapshot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ecs/fan_out.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/task_pool.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/session_matching.h"
#include "engine/manager/display.h"

namespace korvix_engine::session {

namespace {

using formats::SavedColumn;
using formats::SavedWindow;

std::string text_or_empty(const manager::EngineResult<std::string>& text) { return text ? *text : std::string(); }

// A window's accessibility texts, each empty when unreadable.
struct WindowTexts {
    std::string title, identifier, role, subrole;
};

WindowTexts read_texts(const manager::WindowApi& window) {
    return {text_or_empty(window.title()), text_or_empty(window.identifier()), text_or_empty(window.role()),
            text_or_empty(window.subrole())};
}

using TextsByWindow = std::unordered_map<ecs::Entity, WindowTexts>;

// The texts of every window the strips hold. The identifier is asked anew each
// time, a round trip to the window's application: the applications are asked
// side by side, each one's windows in turn.
TextsByWindow read_strip_window_texts(ecs::World& world) {
    // Three linked tables: windows is a flat list, by_application holds indexes into it, and
    // group_of maps an application's entity to its place in by_application.
    std::vector<std::pair<ecs::Entity, const manager::WindowApi*>> windows;
    std::vector<std::vector<std::size_t>> by_application;
    std::unordered_map<ecs::Entity, std::size_t> group_of;
    for (const layout::LayoutStrip& strip : ecs::Query<layout::LayoutStrip>(world)) {
        for (ecs::Entity entity : strip.all_windows()) {
            const model::Window* window = world.get<model::Window>(entity);
            const ecs::ChildOf* parent = world.get<ecs::ChildOf>(entity);
            // Windows without an entry here are not lost at this point: capture passes null for
            // them and describe_window makes its own checks.
            if (window == nullptr || !window->window || parent == nullptr) continue;
            // The current group count serves as the next group's index. The first application gets
            // 0 and a group is appended; its second window finds 0 again and appends nothing;
            // another application then gets 1.
            auto [group, fresh] = group_of.try_emplace(parent->parent, by_application.size());
            if (fresh) by_application.emplace_back();
            by_application[group->second].push_back(windows.size());
            windows.emplace_back(entity, window->window.get());
        }
    }
    // Sized in full before the fan-out, so the workers assign to existing slots and the vector
    // never grows under them.
    std::vector<WindowTexts> texts(windows.size());
    ecs::fan_out(world.resource<ecs::TaskPool>(), by_application.size(), [&](std::size_t group) {
        // An index belongs to exactly one group, so no two groups write the same slot and no lock
        // is needed. Windows of one application are read one after another.
        for (std::size_t i : by_application[group]) texts[i] = read_texts(*windows[i].second);
    });
    TextsByWindow by_window;
    by_window.reserve(windows.size());
    // Should an entity stand in more than one strip, the first reading is kept.
    for (std::size_t i = 0; i < windows.size(); ++i) by_window.try_emplace(windows[i].first, std::move(texts[i]));
    return by_window;
}

// Declared ahead because ColumnCapture calls it from its capture method. A null known means the
// texts are read from the window on the spot.
std::optional<SavedWindow> describe_window(ecs::World& world, ecs::Entity entity,
                                           std::optional<std::int32_t> display_width, const WindowTexts* known);

// Rounded to four decimals, halves away from zero.
double four_decimals(double value) { return std::round(value * 10000.0) / 10000.0; }

// Converts one strip column to its saved form, or to none when no window in it can be described.
// It holds references to the world and the text table, so it must not outlive either;
// collect_saved_state makes a new one for each strip, since the display width can differ between
// them.
class ColumnCapture {
public:
    ColumnCapture(ecs::World& world, std::optional<std::int32_t> display_width, const TextsByWindow& texts)
        : world_(world), display_width_(display_width), texts_(texts) {}

    std::optional<SavedColumn> operator()(const layout::StripColumn& column) const {
        switch (column.kind()) {
            case layout::ColumnKind::Single:
                if (auto window = capture(column.window())) return formats::SavedSingle{std::move(*window)};
                return std::nullopt;
            case layout::ColumnKind::Fullscren:
                if (auto window = capture(column.window())) return formats::SavedFullscreen{std::move(*window)};
                return std::nullopt;
            case layout::ColumnKind::Tabs:
                if (auto tabs = capture_tabs(column.tab_windows())) return std::move(*tabs);
                return std::nullopt;
            case layout::ColumnKind::Stack: {
                formats::SavedStack stack;
                for (const layout::StackEntry& entry : column.entries()) {
                    if (entry.is_tabs()) {
                        // A tab group inside a stack stays one row, so a stack of one window and
                        // two tabs is saved as two rows, not three.
                        if (auto tabs = capture_tabs(entry.tab_windows())) stack.rows.emplace_back(std::move(*tabs));
                    } else if (auto window = capture(entry.window())) {
                        stack.rows.emplace_back(formats::SavedSingle{std::move(*window)});
                    }
                }
                // A stack that lost some of its rows is still saved as a stack, even with a single
                // row; only one with no rows left is dropped.
                if (stack.rows.empty()) return std::nullopt;
                return stack;
            }
        }
        return std::nullopt;
    }

private:
    std::optional<SavedWindow> capture(ecs::Entity window) const {
        const auto known = texts_.find(window);
        // The pointer refers into the table, and describe_window copies the texts from it, so the
        // table stays usable for another capture.
        return describe_window(world_, window, display_width_, known == texts_.end() ? nullptr : &known->second);
    }
    std::optional<formats::SavedTabs> capture_tabs(const std::vector<ecs::Entity>& windows) const {
        formats::SavedTabs tabs;
        // Members that cannot be described are skipped and the rest keep their order.
        for (ecs::Entity w : windows)
            if (auto window = capture(w)) tabs.windows.push_back(std::move(*window));
        if (tabs.windows.empty()) return std::nullopt;
        return tabs;
    }

    ecs::World& world_;
    std::optional<std::int32_t> display_width_;
    const TextsByWindow& texts_;
};

std::optional<SavedWindow> describe_window(ecs::World& world, ecs::Entity entity,
                                           std::optional<std::int32_t> display_width, const WindowTexts* known) {
    // These checks come before the texts are needed, so without a known entry no text is requested
    // for a window that cannot be saved anyway.
    const model::Window* window = world.get<model::Window>(entity);
    if (window == nullptr || !window->window) return std::nullopt;
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(entity);
    const model::Application* application = parent ? world.get<model::Application>(parent->parent) : nullptr;
    if (application == nullptr || !application->application) return std::nullopt;
    const auto pid = (*window)->pid();
    if (!pid) return std::nullopt;

    SavedWindow saved;
    saved.window_id = layout::saved_window_id((*window)->id());
    saved.pid = *pid;
    const platform::macos::Psn psn = (*application)->psn();
    saved.psn = formats::ProcessSerialNumber{psn.high, psn.low};
    // A missing bundle id does not drop the window; it is saved with an empty one, unlike a
    // missing process id.
    saved.bundle_id = (*application)->bundle_id().value_or(std::string());
    WindowTexts texts = known ? *known : read_texts(*window->window);
    saved.title = std::move(texts.title);
    saved.identifier = std::move(texts.identifier);
    saved.role = std::move(texts.role);
    saved.subrole = std::move(texts.subrole);
    const model::Bounds* bounds = world.get<model::Bounds>(entity);
    // The lower limit of 1 rules out a division by zero or by a negative width. Without a usable
    // width or bounds the ratio stays unset and the window is still saved.
    if (display_width && *display_width >= 1 && bounds)
        saved.width_ratio = four_decimals(double(bounds->width) / double(*display_width));
    return saved;
}

}  // namespace

std::optional<SavedWindow> capture_saved_window(ecs::World& world, ecs::Entity entity,
                                                std::optional<std::int32_t> display_width) {
    return describe_window(world, entity, display_width, nullptr);
}

formats::OndrikState collect_saved_state(ecs::World& world, std::chrono::system_clock::time_point now) {
    formats::OndrikState state;
    state.version = formats::kSessionVersion;
    const auto since_epoch = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    // The count is signed, so a clock set before the epoch would become a huge number in the
    // unsigned field; it is stored as 0 instead.
    state.timestamp = since_epoch > 0 ? static_cast<std::uint64_t>(since_epoch) : 0;

    // Displays, in model order, with the workspaces that hang under each.
    struct DisplayEntry {
        ecs::Entity entity;
        // Points into the model. It is read again at the end of collect_saved_state, so the
        // displays must not be added, removed or moved in between.
        const model::Display* display;
        bool active;
        std::vector<std::uint64_t> workspace_ids;
    };
    std::vector<DisplayEntry> displays;
    for (auto [entity, display, active] : ecs::Query<ecs::Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>>(world)) {
        displays.push_back({entity, &display, active != nullptr, {}});
        // The first display carrying the marker gives the document's active id; a later one would
        // still be saved as active in its own record.
        if (active && !state.active_display_id) state.active_display_id = display.id;
    }
    auto display_of = [&](ecs::Entity e) -> DisplayEntry* {
        for (DisplayEntry& d : displays)
            if (d.entity == e) return &d;
        return nullptr;
    };

    // Taken once for all strips, before the walk, so that the slow requests run side by side
    // rather than window by window.
    const TextsByWindow texts = read_strip_window_texts(world);

    // Workspaces in the order their id is first met.
    std::vector<formats::SavedWorkspace> workspaces;
    // Maps a workspace id to its position in workspaces, because several strips, one per virtual
    // row, share one id.
    std::unordered_map<std::uint64_t, std::size_t> workspace_index;
    using StripQuery = ecs::Query<layout::LayoutStrip, ecs::Maybe<ecs::ChildOf>, ecs::Maybe<model::ActiveWorkspaceMarker>>;
    for (auto [strip, parent, active] : StripQuery(world)) {
        DisplayEntry* display = parent ? display_of(parent->parent) : nullptr;
        std::optional<std::uint32_t> display_id;
        if (display) {
            display_id = display->display->id;
            auto& ids = display->workspace_ids;
            // A workspace with three rows under one display is met three times but listed once.
            if (std::find(ids.begin(), ids.end(), strip.id) == ids.end()) ids.push_back(strip.id);
        }
        std::optional<std::int32_t> display_width;
        if (const model::Display* parent_display = parent ? world.get<model::Display>(parent->parent) : nullptr)
            display_width = layout::width_of(parent_display->bounds);

        formats::SavedStrip saved{strip.virtual_index, {}};
        const ColumnCapture capture(world, display_width, texts);
        for (const layout::StripColumn& column : strip.columns())
            if (auto converted = capture(column)) saved.columns.push_back(std::move(*converted));

        // The index offered is the one the new element gets if it is appended next. With two
        // workspaces known, a new id maps to 2 and the push_back fills place 2; a known id keeps
        // its old index.
        auto [found, inserted] = workspace_index.try_emplace(strip.id, workspaces.size());
        if (inserted) workspaces.push_back(formats::SavedWorkspace{strip.id, display_id, std::nullopt, {}});
        // Taken after the push_back, which may move the elements; an earlier reference could
        // dangle.
        formats::SavedWorkspace& workspace = workspaces[found->second];
        // A row without a display may come first and leave the id empty; the first later row that
        // has one fills it in.
        if (!workspace.display_id) workspace.display_id = display_id;
        if (active) workspace.active_virtual_index = strip.virtual_index;
        workspace.strips.push_back(std::move(saved));
    }
    // Query order says nothing about rows, so they are put in row order here. The stable sort
    // keeps rows with equal indexes in the order they were met.
    for (formats::SavedWorkspace& workspace : workspaces)
        std::stable_sort(workspace.strips.begin(), workspace.strips.end(),
                         [](const formats::SavedStrip& a, const formats::SavedStrip& b) {
                             return a.virtual_index < b.virtual_index;
                         });
    state.workspaces = std::move(workspaces);

    for (DisplayEntry& entry : displays) {
        const model::Display& display = *entry.display;
        formats::SavedDisplay saved;
        saved.display_id = display.id;
        // The saved bounds leave out the menu bar, while the width used for the ratios comes from
        // the display's full bounds.
        saved.bounds = manager::display::frame_below_menu_bar(display);
        saved.active = entry.active;
        // Moved out only now, because the walk over the strips is what fills this list.
        saved.workspace_ids = std::move(entry.workspace_ids);
        state.displays.push_back(std::move(saved));
    }
    return state;
}

}  // namespace korvix_engine::session
