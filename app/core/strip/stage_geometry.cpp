/*
 * Derives the stage's drawing values from a strip model without keeping any state. The layout step
 * settles one scale for both axes and a centred screen rectangle, and the resulting StageLayout is
 * what the glow needs to find the focused column's tile.
 */
#include "app/core/strip/stage_geometry.h"

#include <algorithm>

namespace korvix_app::strip {

std::optional<StageLayout> StageGeometry::layout(const StripModel& model, geometry::Size stage,
                                                 std::optional<double> screenShare) {
    if (!model.viewport) return std::nullopt;
    const StripModel::Viewport v = *model.viewport;
    const double W = stage.width, H = stage.height;
    const bool vertical = model.vertical;
    const bool spatial =
        std::any_of(model.columns.begin(), model.columns.end(), [](const auto& c) { return c.spatialFrame; });
    const double mainExtent = vertical ? H : W;
    // An explicit share wins, then spatial columns, then the default for the axis.
    double mainLimit = screenShare ? *screenShare * mainExtent : spatial ? 0.9 * mainExtent : vertical ? 0.5 * H : 0.56 * W;
    // Dividing turns points into a scale. On a 1000 by 400 stage a horizontal 1600 by 1000 view
    // gives 560 / 1600 = 0.35 against 380 / 1000 = 0.38, so the screen is 560 by 350. Lengths
    // below 1 are not divided by, which rules out a zero divisor.
    if (v.length >= 1) mainLimit /= v.length;
    double crossLimit = vertical ? 0.56 * W : H - 20;
    if (v.cross >= 1) crossLimit /= v.cross;
    // The floor keeps the scale positive even on a stage less than 20 high, where the cross limit
    // is negative.
    const double scale = std::max(std::min(mainLimit, crossLimit), 0.001);
    const double along = v.length * scale, across = v.cross * scale;
    const double sw = vertical ? across : along, sh = vertical ? along : across;
    const geometry::Rect screen{(W - sw) / 2, (H - sh) / 2, sw, sh};
    return StageLayout(model, v, scale, screen);
}

double StageGeometry::columnOpacity(const StripModel::Column& c, const StripModel::Viewport& v, bool branded) {
    if (c.spatialFrame) return 1;
    const double visible = std::max(0.0, std::min(v.start + v.length, c.start + c.weight) - std::max(c.start, v.start));
    // A column of weight 800 with 300 in view gives 0.375 and is dimmed. Below weight 1 the
    // visible length itself is compared.
    const double fraction = c.weight < 1 ? visible : visible / c.weight;
    if (fraction > 0.5) return 1;
    return branded ? 0.72 : 0.42;
}

std::optional<StageGeometry::Glow> StageGeometry::glow(const StripModel& model, const StageLayout& layout,
                                                       bool branded, bool opaque) {
    if (!branded || opaque) return std::nullopt;
    for (const auto& column : model.columns) {
        if (std::none_of(column.windows.begin(), column.windows.end(), [](const auto& w) { return w.focused; }))
            continue;
        const geometry::Rect r = layout.rect(column);
        if (r.isNull()) return std::nullopt;
        const geometry::Rect s = r.standardized();
        const double radius = 0.9 * std::max(s.width, s.height);
        const geometry::Point c{s.midX(), s.midY()};
        return Glow{c, radius, {c.x - radius, c.y - 0.7 * radius, 2 * radius, 1.4 * radius}};
    }
    return std::nullopt;
}

double StageGeometry::stackSpacing(const StripModel& model, double scale) {
    return model.spacing ? model.spacing->gap * scale : 3;
}

}  // namespace korvix_app::strip
