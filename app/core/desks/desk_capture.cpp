/*
 * Builds a desk from the engine's state. The windows are indexed by id, the displays walked in the
 * order orderedDisplays() gives, and each group on a display becomes a column of the tiled windows
 * in it that a desk can name. Columns and displays left with nothing are dropped on the way, and a
 * desk with no display at all becomes no desk. The WorkDesk limits are applied while building, so
 * later entries are the ones cut.
 */
#include "app/core/desks/desk_capture.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "app/core/dock/profile_dock.h"
#include "app/core/text/text.h"

namespace korvix_app::desks {

using engine_link::EngineState;

// The pointers returned point into `displays`, so the caller must keep that vector alive and
// unchanged while using them.
std::vector<const EngineState::Display*> DeskCapture::orderedDisplays(
    const std::vector<EngineState::Display>& displays) {
    struct Entry {
        const EngineState::Display* display;
        std::size_t position;
    };
    // Disabled displays are dropped only if an enabled one exists; when none is enabled, all stay,
    // so a desk can still be made.
    const bool anyEnabled = std::any_of(displays.begin(), displays.end(), [](const auto& d) { return d.enabled; });
    std::vector<Entry> kept;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (!anyEnabled || displays[i].enabled) kept.push_back({&displays[i], i});
    }
    // std::sort is not stable, so the list position is the last key: two displays without
    // coordinates both count as (0, 0) and keep their list order.
    std::sort(kept.begin(), kept.end(), [](const Entry& a, const Entry& b) {
        const double ax = a.display->x.value_or(0), bx = b.display->x.value_or(0);
        if (ax != bx) return ax < bx;
        const double ay = a.display->y.value_or(0), by = b.display->y.value_or(0);
        if (ay != by) return ay < by;
        return a.position < b.position;
    });
    std::vector<const EngineState::Display*> ordered;
    ordered.reserve(kept.size());
    for (const Entry& entry : kept) ordered.push_back(entry.display);
    return ordered;
}

namespace {

// A vertical group is sized by height, any other by width. A ratio outside the limits is dropped
// rather than clamped, so the column simply carries no size.
std::optional<double> capturedRatio(const EngineState::Group& group) {
    const std::optional<double> ratio = group.axis == "vertical" ? group.heightRatio : group.widthRatio;
    if (!ratio || !std::isfinite(*ratio) || *ratio < WorkDesk::minRatio || *ratio > WorkDesk::maxRatio) {
        return std::nullopt;
    }
    return ratio;
}

constexpr std::size_t kCapturedNameLimit = 200;

}  // namespace

std::optional<WorkDesk> DeskCapture::from(const EngineState* state) {
    if (state == nullptr || !state->running) return std::nullopt;
    std::unordered_map<std::int64_t, const EngineState::ManagedWindow*> windows;
    windows.reserve(state->windows.size());
    for (const auto& window : state->windows) windows.emplace(window.id, &window);

    static const std::vector<EngineState::Group> noGroups;
    // captureGroups wins whenever it is set, even when empty. noGroups is a named static so that
    // the whole choice stays a reference and copies no groups.
    const auto& groups = state->captureGroups ? *state->captureGroups : state->groups ? *state->groups : noGroups;

    WorkDesk desk;
    for (const EngineState::Display* display : orderedDisplays(state->displays)) {
        DeskDisplay captured;
        for (const EngineState::Group& group : groups) {
            if (group.displayId != display->id || group.visible == false) continue;
            DeskColumn column;
            for (std::int64_t id : group.windowIds) {
                const auto found = windows.find(id);
                // Ids the engine lists without a window are skipped. Only an explicit true counts
                // as floating; an unset flag means tiled.
                if (found == windows.end() || found->second->floating == true) continue;
                const EngineState::ManagedWindow& window = *found->second;
                // A window no desk could name would make the whole desk invalid.
                if (!dock::ProfileDock::isBundleIdentifier(window.bundleId)) continue;
                column.slots.push_back(DeskSlot{window.bundleId,
                                                text::graphemeCount(window.appName) > kCapturedNameLimit
                                                    ? text::truncateGraphemes(window.appName, kCapturedNameLimit)
                                                    : window.appName,
                                                std::nullopt});
                if (column.slots.size() == WorkDesk::maxSlotsPerColumn) break;
            }
            if (column.slots.empty()) continue;
            // The layout follows the windows kept, not those in the group: a tabbed group of three
            // with two floating windows becomes a single.
            column.layout = column.slots.size() == 1 ? DeskLayout::single
                            : group.tabbed          ? DeskLayout::tabs
                                                    : DeskLayout::stack;
            column.sizeRatio = capturedRatio(group);
            captured.columns.push_back(std::move(column));
            if (captured.columns.size() == WorkDesk::maxColumns) break;
        }
        if (!captured.columns.empty()) desk.displays.push_back(std::move(captured));
        if (desk.displays.size() == WorkDesk::maxDisplays) break;
    }
    if (desk.displays.empty()) return std::nullopt;
    desk.launch = desk.appIdentifiers();
    if (desk.launch.size() > WorkDesk::maxApps) desk.launch.resize(WorkDesk::maxApps);
    return desk;
}

}  // namespace korvix_app::desks
