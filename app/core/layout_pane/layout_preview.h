#pragma once
// The picture at the top of the Layout pane: the layout settings shown on the
// landscape reference screen, as a strip of four columns or the same windows
// in the fixed slots of the grid and columns layouts.

#include <cstdint>

#include "app/core/settings/app_configuration.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::layout_pane {

struct LayoutPreview {
    settings::LayoutMode mode = settings::LayoutMode::strip;
    std::int64_t slots = 4;
    settings::LayoutAxis axis = settings::LayoutAxis::horizontal;
    double gap = 12;
    double padding = 12;

    friend bool operator==(const LayoutPreview&, const LayoutPreview&) = default;

    // The default layout of the configuration; an edge padding of 0 stands for the gap.
    static LayoutPreview of(const settings::AppConfiguration& configuration);
    // Fixed layouts ignore the axis: they are always previewed landscape.
    strip::StripModel model() const;
};

}  // namespace korvix_app::layout_pane
