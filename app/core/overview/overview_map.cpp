/*
 * Turns a strip of windows into rectangles that can be drawn and hit-tested. Building a map takes
 * the viewport and column rectangles from OverviewLayout, splits each column among its windows,
 * and gives each tile its icon size, title and spoken numbers. The numbers come from a pass over
 * the strip itself, made before the first tile is built. The lookups then scan the finished tiles
 * in order and return the first match.
 */
#include "app/core/overview/overview_map.h"

#include <algorithm>
#include <array>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/overview/overview_layout.h"
#include "app/core/text/text.h"

namespace korvix_app::overview {

using localization::L;

TileNumbering::TileNumbering(const strip::StripModel& strip) {
    for (const auto& column : strip.columns) {
        // The counter goes up even when the id is already known, so a window listed twice keeps
        // its first place but still adds to the total: ids 1, 2, 1 give places 1 and 2 and a total
        // of 3.
        for (const auto& window : column.windows) positions_.try_emplace(window.id, ++total_);
    }
}

std::int64_t TileNumbering::position(std::int64_t windowID) const {
    auto found = positions_.find(windowID);
    return found == positions_.end() ? 1 : found->second;
}

std::string OverviewMap::Tile::accessibilityLabel() const {
    const std::array<std::int64_t, 2> numbers{position, total};
    // The counts first: the name is outside text and may hold a "%d" itself.
    return localization::formatText(localization::formatCounts(L("%@, window %d of %d"), numbers),
                                    text::composable(window.name));
}

std::string OverviewMap::Tile::accessibilityValue() const { return title == window.name ? std::string() : title; }

double OverviewMap::iconSize(geometry::Size tile) {
    return std::clamp(std::min(tile.width, tile.height) * 0.34, 20.0, 64.0);
}

bool OverviewMap::showsTitle(geometry::Size tile, double icon) { return tile.width > 96 && tile.height > icon + 44; }

OverviewMap OverviewMap::make(const strip::StripModel& strip, const WindowSearch::Titles& titles,
                              geometry::Size canvas) {
    OverviewMap map;
    map.canvas = canvas;
    const OverviewLayout layout = OverviewLayout::forStrip(strip, canvas, margin);
    map.outline = {layout.screen.x - outlineGrowth, layout.screen.y - outlineGrowth,
                   layout.screen.width + 2 * outlineGrowth, layout.screen.height + 2 * outlineGrowth};
    const TileNumbering numbering(strip);
    std::size_t count = 0;
    for (const auto& column : strip.columns) count += column.windows.size();
    map.tiles.reserve(count);

    for (const auto& item : layout.items) {
        const auto& column = strip.columns[static_cast<std::size_t>(item.column)];
        const auto n = static_cast<double>(column.windows.size());
        // An empty column gets no tile, and the division by n below needs at least one window.
        if (n == 0) continue;
        // A horizontal strip stacks a column's windows one above the other, a
        // vertical one puts them side by side; they share the room equally.
        const double along = strip.vertical ? item.rect.width : item.rect.height;
        // The gaps come off first: three windows in 800 leave (800 - 16) / 3, about 261.3 each.
        // When the gaps need more than the room there is, the size stops at 0 instead of going
        // negative.
        const double each = std::max(0.0, (along - tileSpacing * (n - 1)) / n);
        double offset = 0;
        for (const auto& window : column.windows) {
            Tile tile;
            tile.window = window;
            tile.column = static_cast<std::size_t>(item.column);
            tile.rect = strip.vertical ? geometry::Rect{item.rect.x + offset, item.rect.y, each, item.rect.height}
                                       : geometry::Rect{item.rect.x, item.rect.y + offset, item.rect.width, each};
            offset += each + tileSpacing;
            tile.iconSize = iconSize(tile.rect.size());
            tile.showsTitle = showsTitle(tile.rect.size(), tile.iconSize);
            auto title = titles.find(window.id);
            // An empty title counts as unknown. The fallback makes title equal to the name, which
            // is what accessibilityValue tests to stay silent.
            tile.title = title != titles.end() && !title->second.empty() ? title->second : window.name;
            tile.position = numbering.position(window.id);
            tile.total = numbering.total();
            map.tiles.push_back(std::move(tile));
        }
    }
    return map;
}

const OverviewMap::Tile* OverviewMap::tileAt(geometry::Point point) const {
    for (const Tile& tile : tiles) {
        const auto& r = tile.rect;
        // Left and top edges belong to a tile, right and bottom edges do not. The returned pointer
        // refers into tiles, so it holds only while that vector is left unchanged.
        if (point.x >= r.minX() && point.x < r.maxX() && point.y >= r.minY() && point.y < r.maxY()) return &tile;
    }
    return nullptr;
}

const OverviewMap::Tile* OverviewMap::tile(std::int64_t windowID) const {
    for (const Tile& tile : tiles)
        if (tile.id() == windowID) return &tile;
    return nullptr;
}

}  // namespace korvix_app::overview
