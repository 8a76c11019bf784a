#pragma once
// The miniature of one window in a strip drawing: which parts a tile of a
// given size shows (name, control dots, count badge), its corner radius and
// icon size, where its content sits when the tile straddles a screen edge,
// and how it introduces itself to accessibility.

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/strip/stage_layout.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::strip {

struct WindowTileLayout {
    bool compact = false;         // under 44 points either way
    double radius = 7;            // 4 when compact
    double leadingInset = 0;      // along the strip's axis: the content keeps
    double trailingInset = 0;     //   to the segment when there is one
    bool showsName = false;
    bool showsDots = false;       // the window-control dots
    bool showsBadge = false;      // the count of a tabbed column's windows
    double iconSide = 0;

    struct Input {
        double width = 0;
        double height = 0;
        bool vertical = false;
        std::optional<Segment> segment;  // from the tile's leading edge
        bool wantsName = false;          // the caller's showsName
        bool hasName = false;            // the window's name is not empty
        bool showsChrome = false;
        std::optional<std::int64_t> badge;
        double iconSize = 0;
    };
    static WindowTileLayout make(const Input& input);
};

// "strip.window." and the window id in decimal.
std::string windowTileIdentifier(std::int64_t windowID);
// "<name>, window <position> of <total>": the position among all windows of
// the strip (1 when the strip does not hold it) and their total. The name is
// outside text and is isolated.
std::string windowTileLabel(const StripModel& model, const StripModel::Window& window);

}  // namespace korvix_app::strip
