/*
 * Turns the layout settings into the sample strip model that the preview shows.
 */
#include "app/core/layout_pane/layout_preview.h"

namespace korvix_app::layout_pane {

LayoutPreview LayoutPreview::of(const settings::AppConfiguration& c) {
    return {c.layoutMode, c.layoutSlots, c.axis, c.gap, c.edgePadding != 0 ? c.edgePadding : c.gap};
}

strip::StripModel LayoutPreview::model() const {
    if (mode == settings::LayoutMode::strip)
        return strip::StripModel::layoutSample(axis == settings::LayoutAxis::vertical, gap, padding);
    // Passing false keeps fixed layouts landscape; `placeFixed` then arranges the sample's windows
    // into slots.
    strip::StripModel model = strip::StripModel::layoutSample(false, gap, padding);
    model.placeFixed(mode, slots, gap, padding);
    return model;
}

}  // namespace korvix_app::layout_pane
