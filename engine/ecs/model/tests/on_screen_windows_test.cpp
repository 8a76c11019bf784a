#include "engine/ecs/model/on_screen_windows.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "engine/ecs/tests/fake_window_manager.h"

namespace korvix_engine::model {
namespace {

using Ids = OnScreenWindows::Ids;
using platform::macos::WindowId;

// A reading on the pool is shared by every check that asks while it runs, is
// taken in by the first look of a frame after it finished, and serves the checks
// of that frame only: a later frame without a new request reads the list itself.
TEST(OnScreenWindows, AReadingOnThePoolServesTheFrameItComesIn) {
    ecs::TaskPool pool(3);
    testing::FakeWindowManager window_manager;
    window_manager.on_screen = std::vector<WindowId>{9, 7};
    OnScreenWindows shared;
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    const OnScreenWindows::Reader reader = [released]() -> Ids {
        released.wait();
        return std::vector<WindowId>{5, 4};  // front to back, as the window server lists them
    };

    const std::uint64_t asked = shared.request(1, &pool, reader);
    EXPECT_EQ(shared.request(1, &pool, reader), asked) << "a second check shares the reading";
    EXPECT_EQ(shared.request(2, &pool, reader), asked) << "still under way: shared";
    EXPECT_FALSE(shared.has_arrived(asked, 2));
    go.set_value();
    std::uint64_t frame = 3;
    while (!shared.has_arrived(asked, frame)) ++frame;
    EXPECT_EQ(shared.in_frame(frame, window_manager), (Ids{std::vector<WindowId>{4, 5}})) << "in ascending order";
    EXPECT_EQ(window_manager.on_screen_reads, 0);
    EXPECT_EQ(shared.request(frame, &pool, reader), asked) << "came in this frame: no new reading";

    EXPECT_EQ(shared.in_frame(frame + 1, window_manager), (Ids{std::vector<WindowId>{7, 9}}));
    EXPECT_EQ(window_manager.on_screen_reads, 1) << "an old reading is not reused";
    EXPECT_GT(shared.request(frame + 2, &pool, reader), asked);
}

TEST(OnScreenWindows, WithoutAPoolTheListIsReadAtOnce) {
    testing::FakeWindowManager window_manager;
    OnScreenWindows shared;
    int reads = 0;
    const OnScreenWindows::Reader reader = [&]() -> Ids {
        ++reads;
        return std::nullopt;
    };
    const std::uint64_t asked = shared.request(1, nullptr, reader);
    EXPECT_TRUE(shared.has_arrived(asked, 1));
    EXPECT_EQ(shared.in_frame(1, window_manager), Ids{}) << "no list from the window server";
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(window_manager.on_screen_reads, 0);
}

}  // namespace
}  // namespace korvix_engine::model
