#pragma once
// The move a list editor reports after a drag: the entries at `sources`
// (positions before the move) go, in their order, in front of the entry that
// stood at `destination` before the move (at the end when it is the count).
// Positions outside the list are ignored.

#include <set>
#include <vector>

namespace korvix_app::controls {

template <class T>
void moveItems(std::vector<T>& items, const std::set<int>& sources, int destination) {
    std::vector<T> moved;
    std::vector<T> kept;
    int insertAt = 0;
    for (int i = 0; i < int(items.size()); ++i) {
        if (i == destination) insertAt = int(kept.size());
        if (sources.contains(i))
            moved.push_back(std::move(items[std::size_t(i)]));
        else
            kept.push_back(std::move(items[std::size_t(i)]));
    }
    if (destination >= int(items.size()) || destination < 0) insertAt = int(kept.size());
    kept.insert(kept.begin() + insertAt, std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()));
    items = std::move(kept);
}

}  // namespace korvix_app::controls
