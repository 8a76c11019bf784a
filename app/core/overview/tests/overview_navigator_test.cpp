/*
 * Checks how OverviewNavigator moves between windows laid out in columns, first with fixed cases
 * and then with random grids. The navigator is built from columns of window ids and a direction
 * flag. start() picks the tile to begin on, and moving() returns the tile a move leads to without
 * storing a position, so the caller passes the current id each time.
 */
#include "app/core/overview/overview_navigator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace korvix_app::overview {
namespace {

TEST(OverviewNavigator, DropsEmptyColumnsAndPicksTheFirstTile) {
    // The empty middle column disappears, so 3 becomes a direct neighbour of the first column.
    const OverviewNavigator n({{1, 2}, {}, {3}}, false);
    EXPECT_EQ(n.columns(), (std::vector<std::vector<std::int64_t>>{{1, 2}, {3}}));
    EXPECT_EQ(n.windowIDs(), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(n.start(3), 3);
    EXPECT_EQ(n.start(9), 1);
    EXPECT_EQ(n.start(std::nullopt), 1);
    const OverviewNavigator empty({{}, {}}, false);
    // With no tile left there is no id to return, even when the caller names one.
    EXPECT_EQ(empty.start(1), std::nullopt);
    EXPECT_EQ(empty.moving(OverviewMove::next, 1), std::nullopt);
}

TEST(OverviewNavigator, ArrowsFollowTheStripsDirection) {
    struct Case {
        bool vertical;
        OverviewMove move;
        std::int64_t from;
        std::int64_t expected;
    };
    using M = OverviewMove;
    // In a horizontal strip Left and Right change column while Up and Down change row; a vertical
    // strip swaps the two pairs. An unknown id such as 42 leads to the first tile, 1, and the move
    // is not applied on top.
    const Case cases[] = {
        {false, M::right, 2, 3},  // row 1 clamped to the one-window column
        {false, M::left, 3, 1},   // row 0 kept
        {false, M::right, 3, 3},  // no wrap
        {false, M::left, 1, 1},
        {false, M::down, 1, 2},
        {false, M::down, 2, 2},
        {false, M::up, 2, 1},
        {true, M::down, 1, 3},
        {true, M::right, 1, 2},
        {true, M::up, 2, 2},  // no previous column
        {true, M::left, 2, 1},
        {false, M::next, 3, 1},  // next and previous wrap
        {false, M::previous, 1, 3},
        {true, M::next, 1, 2},
        {false, M::down, 42, 1},  // from a window the map does not hold
    };
    for (const Case& c : cases) {
        const OverviewNavigator n({{1, 2}, {3}}, c.vertical);
        EXPECT_EQ(n.moving(c.move, c.from), c.expected)
            << (c.vertical ? "vertical " : "horizontal ") << static_cast<int>(c.move) << " from " << c.from;
    }
    // With one tile, next wraps onto the tile itself.
    EXPECT_EQ(OverviewNavigator({{5}}, false).moving(OverviewMove::next, 5), 5);
}

// Random strips and walks: every move lands on a tile of the map, arrows only
// reach the same or a neighbouring column, and next visits every tile in turn.
TEST(OverviewNavigator, NavigationNeverLeavesTheGrid) {
    // The fixed seed makes each run walk the same grids, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        // Up to five columns of zero to three windows, with ids counting up across columns, which
        // covers empty columns and empty maps.
        std::vector<std::vector<std::int64_t>> columns(random() % 6);
        std::int64_t next = 1;
        for (auto& column : columns)
            for (unsigned k = random() % 4; k > 0; --k) column.push_back(next++);
        const OverviewNavigator n(columns, random() % 2 == 0);
        const auto ids = n.windowIDs();
        if (ids.empty()) {
            EXPECT_EQ(n.start(std::nullopt), std::nullopt);
            continue;
        }
        auto columnOf = [&](std::int64_t id) {
            for (std::size_t c = 0; c < n.columns().size(); ++c)
                if (std::count(n.columns()[c].begin(), n.columns()[c].end(), id)) return static_cast<int>(c);
            return -1;
        };
        std::int64_t at = *n.start(std::nullopt);
        for (int step = 0; step < 60; ++step) {
            // The cast relies on OverviewMove having the six values 0 to 5.
            const auto move = static_cast<OverviewMove>(random() % 6);
            const auto to = n.moving(move, at);
            ASSERT_TRUE(to);
            ASSERT_NE(columnOf(*to), -1);
            if (move != OverviewMove::next && move != OverviewMove::previous) {
                ASSERT_LE(std::abs(columnOf(*to) - columnOf(at)), 1);
            }
            at = *to;
        }
        std::vector<std::int64_t> visited;
        // Since next wraps, as many steps as there are tiles must visit each tile once, whichever
        // tile the walk ended on.
        for (std::size_t k = 0; k < ids.size(); ++k) {
            visited.push_back(at);
            at = *n.moving(OverviewMove::next, at);
        }
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(visited, ids);  // ids are ascending by construction
    }
}

}  // namespace
}  // namespace korvix_app::overview
