#pragma once
// One snapshot of the strip as the tutorial judges it: the focused window, the
// windows in strip order, each window's column length along the axis, and how
// many columns are stacks and tabs.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::tutorial {

struct TutorialObservation {
    std::optional<std::int64_t> focusedWindowID;
    std::vector<std::int64_t> order;
    std::map<std::int64_t, double> lengths;
    std::int64_t stackedGroups = 0;
    std::int64_t tabbedGroups = 0;

    // The visible columns of every display, ordered by display and then by
    // position along the axis.
    static TutorialObservation of(const engine_link::EngineState& state);

    friend bool operator==(const TutorialObservation&, const TutorialObservation&) = default;
};

}  // namespace korvix_app::tutorial
