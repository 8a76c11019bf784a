#pragma once
// A matched desk as the engine's "arrange-desk" request: which windows go in
// which column on which current display. Desk displays map onto the displays
// there are now in the capture's spatial order; extra desk displays fold onto
// the last one.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/desks/desk_matcher.h"
#include "app/core/desks/work_desk.h"
#include "app/core/engine_link/engine_state.h"
#include "base/json/value.h"

namespace korvix_app::desks {

struct DeskArrangement {
    struct Column {
        std::vector<std::int64_t> windows;  // never empty
        DeskLayout layout = DeskLayout::single;
        std::optional<double> sizeRatio;
        friend bool operator==(const Column&, const Column&) = default;
    };
    struct Display {
        std::int64_t displayID = 0;
        std::vector<Column> columns;
        friend bool operator==(const Display&, const Display&) = default;
    };
    std::vector<Display> displays;
    friend bool operator==(const DeskArrangement&, const DeskArrangement&) = default;

    // {"displays": [{"displayId", "columns": [{"windows", "layout", "sizeRatio"?}]}]}
    korvix::json::Object engineArguments() const;
};

struct DeskPlan {
    // Nothing when there is no state, no display, or no matched window.
    static std::optional<DeskArrangement> arrangement(const WorkDesk& desk, const DeskMatching& matching,
                                                      const engine_link::EngineState* state);
};

}  // namespace korvix_app::desks
