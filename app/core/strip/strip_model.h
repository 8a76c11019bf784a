#pragma once
// The miniature of one strip: the columns the engine keeps on one display, in
// strip order, with the stretch of the strip the display shows (the viewport)
// and, for the fixed layouts, each column's place on the display as fractions
// of its size. Every drawing of a strip works from this one value, and its
// equality decides whether a drawing must be redone.
//
// Live models measure in points of the engine's global display space, so
// `column.start - viewport.start` is a column's distance from the display's
// leading edge. Demonstration models use a reference screen of 1512 x 945
// points whose leading edge is 0.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/settings/configuration_types.h"

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::strip {

struct StripModel {
    static constexpr double referenceWidth = 1512;
    static constexpr double referenceHeight = 945;

    struct Window {
        std::int64_t id = 0;
        std::string bundleID;
        std::string symbol;  // drawn when the application has no icon
        std::string name;    // the application's name, not the window title
        bool focused = false;
        friend bool operator==(const Window&, const Window&) = default;
    };

    struct Column {
        std::string id;
        std::vector<Window> windows;  // a stack, or the tabs of a tabbed column
        bool tabbed = false;
        double weight = 0;  // length along the strip's axis
        double start = 0;   // leading edge along the axis, in the viewport's space
        // Fixed layouts and layout Focus only: the column's frame as fractions
        // of the display, origin at the display's origin.
        std::optional<geometry::Rect> spatialFrame;
        std::optional<std::int64_t> selectedWindowID;

        // The window drawn in front: the selected one, else the focused one,
        // else the first; none for a column without windows.
        const Window* front() const;
        friend bool operator==(const Column&, const Column&) = default;
    };

    struct Viewport {
        double start = 0;   // leading edge of the visible stretch
        double length = 0;  // its extent along the axis
        double cross = 0;   // the display's extent across the axis
        friend bool operator==(const Viewport&, const Viewport&) = default;
    };

    // Demonstration strips drawn with a fixed padding across the axis.
    struct Spacing {
        double gap = 0;
        double padding = 0;
        friend bool operator==(const Spacing&, const Spacing&) = default;
    };

    std::vector<Column> columns;
    bool vertical = false;
    std::optional<Viewport> viewport;
    std::optional<Spacing> spacing;

    friend bool operator==(const StripModel&, const StripModel&) = default;

    // The strip of the focused group's display, laid out contiguously from one
    // anchor column with `gap` points between columns; none without a state,
    // without a visible group, or when no visible group there lists a window
    // the state knows.
    static std::optional<StripModel> make(const engine_link::EngineState* state, double gap);
    // Six one-window columns with the one at `focused` (clamped to 0...5) centred.
    static StripModel sample(bool vertical, std::int64_t focused);
    // Four columns, the focused second one at the padding, the first peeking in.
    static StripModel layoutSample(bool vertical, double gap, double padding);

    // Lays the first 1 to 4 columns out as a grid or side by side on the
    // reference screen and gives each its spatial frame. For demonstration models.
    void placeFixed(settings::LayoutMode mode, std::int64_t slots, double gap, double padding);
    // 1-based position of the window among all windows, column by column; 1
    // when no column holds it.
    std::int64_t position(std::int64_t windowID) const;
};

}  // namespace korvix_app::strip
