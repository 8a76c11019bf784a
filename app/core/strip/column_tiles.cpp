/*
 * Splits a column's rectangle into window tiles. The rectangle is standardized first, then either
 * the front window takes it whole or the room left after the gaps is divided evenly. The tiles
 * point into the column passed in, so it must outlive them.
 */
#include "app/core/strip/column_tiles.h"

#include <algorithm>

namespace korvix_app::strip {

std::vector<ColumnTile> columnTiles(const StripModel::Column& column, const geometry::Rect& given, bool vertical,
                                    double spacing) {
    std::vector<ColumnTile> tiles;
    if (given.isNull()) return tiles;
    const geometry::Rect rect = given.standardized();
    if (column.tabbed) {
        if (const StripModel::Window* front = column.front()) {
            tiles.push_back({front, rect, std::int64_t(column.windows.size())});
            return tiles;
        }
    }
    const auto n = double(column.windows.size());
    if (n == 0) return tiles;
    const double room = vertical ? rect.width : rect.height;
    // A room of 100 with spacing 10 and three windows gives (100 - 20) / 3, about 26.7; the floor
    // stops negative sizes when the gaps exceed the room.
    const double each = std::max((room - spacing * (n - 1)) / n, 0.0);
    // When the spacing alone overflows the room, the stack stays centred.
    const double used = each * n + spacing * (n - 1);
    double at = (vertical ? rect.x : rect.y) + (room - used) / 2;
    tiles.reserve(column.windows.size());
    for (const auto& window : column.windows) {
        geometry::Rect r = vertical ? geometry::Rect{at, rect.y, each, rect.height}
                                    : geometry::Rect{rect.x, at, rect.width, each};
        tiles.push_back({&window, r, std::nullopt});
        at += each + spacing;
    }
    return tiles;
}

}  // namespace korvix_app::strip
