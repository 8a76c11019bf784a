/*
 * Decides from a tile's size what a window's miniature has room for, and builds the identifier and
 * label that go with it. The layout looks at the length along the strip's axis, which a segment
 * can cut short, and at the extent across it, and from these settles name, dots, badge and icon
 * separately. The label depends on the whole strip, so it can change when other windows come or
 * go.
 */
#include "app/core/strip/window_tile.h"

#include <algorithm>
#include <array>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/text/text.h"

namespace korvix_app::strip {

WindowTileLayout WindowTileLayout::make(const Input& in) {
    WindowTileLayout out;
    const double length = in.vertical ? in.height : in.width;
    out.compact = in.width < 44 || in.height < 44;
    out.radius = out.compact ? 4 : 7;
    bool room = false;
    if (in.segment) {
        out.leadingInset = in.segment->lower;
        out.trailingInset = std::max(length - in.segment->upper, 0.0);
        // A segment may be shorter than a whole tile and still take a name: 44 against 58 when
        // horizontal, 60 against 76 when vertical.
        room = in.segment->upper - in.segment->lower >= (in.vertical ? 60 : 44);
    } else {
        room = length >= (in.vertical ? 76 : 58);
    }
    const bool wideAcross = in.vertical ? in.width >= 58 : in.height >= 76;
    out.showsName = in.wantsName && room && in.hasName && wideAcross;
    out.showsDots = in.showsChrome && !out.compact;
    out.showsBadge = in.badge && *in.badge >= 2 && !out.compact;
    out.iconSide = std::min(in.iconSize, std::max(10.0, std::min(in.width, in.height) - 8));
    return out;
}

std::string windowTileIdentifier(std::int64_t windowID) { return "strip.window." + std::to_string(windowID); }

std::string windowTileLabel(const StripModel& model, const StripModel::Window& window) {
    std::int64_t total = 0;
    for (const auto& column : model.columns) total += std::int64_t(column.windows.size());
    // Position before total, matching the order of the two %d in the format.
    const std::array<std::int64_t, 2> counts{model.position(window.id), total};
    // Counts first: a name holding "%d" stays as written.
    return localization::formatText(localization::formatCounts(localization::L("%@, window %d of %d"), counts),
                                    text::composable(window.name));
}

}  // namespace korvix_app::strip
