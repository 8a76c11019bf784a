#pragma once
// The strip overview's map laid out on its canvas: the outline around the part
// of the strip that is on screen, and one tile per window with its place,
// icon size, title and the numbers it speaks ("Safari, window 3 of 5").
// Canvas coordinates: origin at the top-left, y down. Strips always read left
// to right (or top to bottom), whatever the language.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/overview/window_search.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::overview {

// Each window's 1-based place among all windows of a strip, column after
// column (the first place when a window is listed twice), and their number.
class TileNumbering {
public:
    explicit TileNumbering(const strip::StripModel& strip);
    std::int64_t total() const { return total_; }
    // 1 for a window the strip does not hold.
    std::int64_t position(std::int64_t windowID) const;

private:
    std::int64_t total_ = 0;
    std::unordered_map<std::int64_t, std::int64_t> positions_;
};

struct OverviewMap {
    static constexpr double margin = 48;
    static constexpr double tileSpacing = 8;     // between the tiles of a column
    static constexpr double outlineGrowth = 6;   // the screen outline around the viewport
    static constexpr double tileRadius = 12;
    static constexpr double outlineRadius = 18;

    struct Tile {
        strip::StripModel::Window window;
        std::size_t column = 0;
        geometry::Rect rect;
        double iconSize = 20;
        bool showsTitle = false;
        std::string title;  // the window's title, or the application's name when none is known
        std::int64_t position = 1;
        std::int64_t total = 0;

        std::int64_t id() const { return window.id; }
        // "%@, window %d of %d" with the application's name and the numbers.
        std::string accessibilityLabel() const;
        // The title, or nothing when it is only the application's name.
        std::string accessibilityValue() const;
        std::string identifier() const { return "overlay.overview.window." + std::to_string(id()); }
    };

    geometry::Size canvas;
    geometry::Rect outline;  // the viewport's rectangle grown by 6 on every side
    std::vector<Tile> tiles;

    static OverviewMap make(const strip::StripModel& strip, const WindowSearch::Titles& titles,
                            geometry::Size canvas);

    // The tile under a point, none on the background (between tiles and
    // around them, the outline included).
    const Tile* tileAt(geometry::Point point) const;
    const Tile* tile(std::int64_t windowID) const;

    // min(w, h) * 0.34 within 20...64.
    static double iconSize(geometry::Size tile);
    // Only on a tile wider than 96 that is taller than its icon plus 44.
    static bool showsTitle(geometry::Size tile, double iconSize);
};

}  // namespace korvix_app::overview
