/*
 * Places a row of panes from fractions of the drawing's size, and works out the proportions of the
 * mark. layoutBrandScene fixes the pitch and the left edge of pane 0, walks the indices from -10
 * to ten past the pane count, drops those outside the visible span and shapes the rest by their
 * distance from the centre line.
 */
#include "app/core/brand/brand_scene_geometry.h"

#include <algorithm>
#include <cmath>

namespace korvix_app::brand {

std::optional<PointerOffset> pointerOffset(geometry::Point p, geometry::Size size) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(size.width > 0) || !(size.height > 0)) return std::nullopt;
    return PointerOffset{(p.x / size.width - 0.5) * 2, (p.y / size.height - 0.5) * 2};
}

std::int64_t highlightedPane(double focus) { return std::int64_t(std::round(focus)); }

BrandSceneLayout layoutBrandScene(const BrandSceneInput& in) {
    BrandSceneLayout out;
    const double W = in.size.width, H = in.size.height;
    const double c = (1 - in.settle) * 0.5;
    const double t = H * (in.compact ? 0.86 : 0.9) + 3 * in.pointer.y;
    out.horizon = t;
    const double h0 = H * (in.compact ? 0.62 : 0.46);
    const double w0 = h0 * 0.74;
    const double B = w0 * 1.16;
    const double C = W * in.clearShare.value_or(in.compact ? 0.3 : 0.49);
    const double D = W * in.centreShare.value_or(in.compact ? 0.66 : 0.76);
    out.centreLine = D;
    // Left edge of pane 0. For 800 by 500, focus 1, centre share 0.5, settled and no pointer: 400
    // - 197.432 - 85.1 = 117.468, which puts pane 1 at 314.9 and its middle at 400.
    const double E = D - B * in.focus - w0 / 2 - c * B + 6 * in.pointer.x;
    const double F = C <= 0 ? -w0 : C;
    const double G = W + w0;
    const std::int64_t highlighted = highlightedPane(in.focus);
    const std::int64_t last = std::max<std::int64_t>(in.panes, 0) + 10;
    // The pane width is a divisor below; the horizon and centre line are already set for the
    // caller.
    if (!(w0 > 0)) return out;
    for (std::int64_t i = -10; i <= last; ++i) {
        const double x = E + B * double(i);
        if (!(F < x && x < G)) continue;
        BrandPane pane;
        pane.index = i;
        pane.highlighted = i == highlighted;
        const double opacity = C > 0 ? (x - C) / w0 : std::min((W - x) / w0, (x + w0) / w0);
        pane.opacity = std::clamp(opacity, 0.0, 1.0);
        const double dx = x + w0 / 2 - D;
        const double m = W / 2 < 1 ? std::abs(dx) : std::abs(dx) / (W / 2);
        // Shrinks linearly from full size on the centre line to 0.84 at half the scene's width,
        // then stays there.
        const double n = m > 1 ? 0.84 : 1 - 0.16 * m;
        const double width = w0 * n;
        const double h = h0 * n * (pane.highlighted ? 1.08 : 1);
        pane.rect = {x, t - h, width, h};
        pane.radius = std::min(width * 0.12, 8.0);
        pane.lean = -0.18 * dx / std::max(W, 1.0);
        for (int j = 0; j < 3; ++j)
            pane.dots[std::size_t(j)] = {x + 6 + 5 * j - pane.lean * (h - 6), t - h + 6};
        out.panes.push_back(pane);
    }
    return out;
}

LiftMarkGeometry LiftMarkGeometry::forSize(double size) {
    LiftMarkGeometry g;
    g.detailed = size >= 48;
    g.columnRadius = g.detailed ? 32 : 24;
    g.point = size > 0 ? 824 / size : 824;
    return g;
}

}  // namespace korvix_app::brand
