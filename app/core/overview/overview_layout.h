#pragma once
// How the strip overview scales the strip's columns and the visible part of
// the strip into its canvas: uniformly, never enlarged, centred in the whole
// canvas. Canvas coordinates: origin at the top-left, y down.

#include <cstdint>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::overview {

struct OverviewLayout {
    // A column's place along the strip's main axis.
    struct Span {
        double start = 0;
        double length = 0;
    };
    struct Item {
        std::int64_t column = 0;  // index in the list given
        geometry::Rect rect;
        friend bool operator==(const Item&, const Item&) = default;
    };

    double scale = 1;  // canvas points per strip point, within 0.0001...1
    std::vector<Item> items;
    geometry::Rect screen;  // the viewport in the canvas

    OverviewLayout(const std::vector<Span>& columns, const strip::StripModel::Viewport& viewport,
                   geometry::Size canvas, bool vertical, double margin);

    // The map of a strip model: each column's (start, weight). Without a
    // viewport the one assumed runs from the first column's start to the last
    // column's end, 900 across (0, 1, 900 without columns).
    static OverviewLayout forStrip(const strip::StripModel& model, geometry::Size canvas, double margin = 48);

    friend bool operator==(const OverviewLayout&, const OverviewLayout&) = default;
};

}  // namespace korvix_app::overview
