/*
 * Turns a saved desk and the windows matched to it into an arrangement for the displays present
 * now, and writes that arrangement as the engine's JSON arguments. The plan walks displays and
 * columns by position in step with the matching, drops what has no window, and gives nothing when
 * no state, display or column is left to work with.
 */
#include "app/core/desks/desk_arrangement.h"

#include <algorithm>

#include "app/core/coding/enum_words.h"
#include "app/core/desks/desk_capture.h"

namespace korvix_app::desks {

namespace json = korvix::json;

json::Object DeskArrangement::engineArguments() const {
    json::Array list;
    for (const Display& display : displays) {
        json::Array columns;
        for (const Column& column : display.columns) {
            json::Array windows;
            for (std::int64_t id : column.windows) windows.emplace_back(id);
            json::Object object;
            object.set("windows", std::move(windows));
            object.set("layout", coding::rawValue(column.layout));
            // Left out when unset, rather than written as null.
            if (column.sizeRatio) object.set("sizeRatio", *column.sizeRatio);
            columns.emplace_back(std::move(object));
        }
        json::Object object;
        object.set("displayId", display.displayID);
        object.set("columns", std::move(columns));
        list.emplace_back(std::move(object));
    }
    json::Object arguments;
    arguments.set("displays", std::move(list));
    return arguments;
}

std::optional<DeskArrangement> DeskPlan::arrangement(const WorkDesk& desk, const DeskMatching& matching,
                                                     const engine_link::EngineState* state) {
    if (state == nullptr) return std::nullopt;
    const auto current = DeskCapture::orderedDisplays(state->displays);
    if (current.empty()) return std::nullopt;
    DeskArrangement arrangement;
    // Stops at the shorter of the two lists, so a matching with fewer entries than the desk is
    // never read past its end.
    for (std::size_t d = 0; d < desk.displays.size() && d < matching.windowIDs.size(); ++d) {
        // Saved displays beyond the current count fall to the last one: with three saved and two
        // present, indexes 0, 1, 2 go to 0, 1, 1.
        const std::int64_t target = current[std::min(d, current.size() - 1)]->id;
        const auto& columns = desk.displays[d].columns;
        for (std::size_t c = 0; c < columns.size() && c < matching.windowIDs[d].size(); ++c) {
            DeskArrangement::Column column;
            for (const auto& id : matching.windowIDs[d][c]) {
                if (id) column.windows.push_back(*id);
            }
            if (column.windows.empty()) continue;
            // The layout follows the windows actually found: a tabs column with one window left
            // becomes single, with two it stays tabs, and any other layout with several becomes a
            // stack.
            column.layout = column.windows.size() == 1            ? DeskLayout::single
                            : columns[c].layout == DeskLayout::tabs ? DeskLayout::tabs
                                                                    : DeskLayout::stack;
            column.sizeRatio = columns[c].sizeRatio;
            // Several saved displays can share one target, so their columns are appended to one
            // entry in saved order instead of listing the display twice.
            auto entry = std::find_if(arrangement.displays.begin(), arrangement.displays.end(),
                                      [&](const DeskArrangement::Display& display) { return display.displayID == target; });
            if (entry == arrangement.displays.end()) {
                arrangement.displays.push_back({target, {}});
                // push_back may move the elements, so the iterator is taken afresh.
                entry = std::prev(arrangement.displays.end());
            }
            entry->columns.push_back(std::move(column));
        }
    }
    // Entries are created only for columns with windows, so empty here means that no window was
    // matched.
    if (arrangement.displays.empty()) return std::nullopt;
    return arrangement;
}

}  // namespace korvix_app::desks
