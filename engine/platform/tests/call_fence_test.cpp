#include "engine/platform/call_fence.h"

#include <gtest/gtest.h>

#include <thread>

namespace korvix_engine::platform {
namespace {

// Calls settle while armed, not on a thread inside a passage, and not once the
// writes armed last were disarmed; disarming older writes leaves newer ones armed.
TEST(CallFence, CallsSettleTheLatestWritesUntilTheyAreDisarmed) {
    CallFence fence;
    int first = 0, second = 0;
    fence.before_call();  // nothing armed: nothing to settle

    const std::uint64_t first_writes = fence.arm([&] { ++first; });
    const std::uint64_t second_writes = fence.arm([&] { ++second; });
    fence.disarm(first_writes);
    EXPECT_TRUE(fence.armed()) << "older writes ending leave the newer ones out";
    {
        CallFence::Passage passage;
        fence.before_call();
    }
    EXPECT_EQ(second, 0) << "a thread running the writes is not held up by them";

    std::thread([&] { fence.before_call(); }).join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(fence.armed()) << "settled by the call";
    fence.before_call();
    EXPECT_EQ(second, 1);

    fence.arm([&] { ++second; });
    fence.disarm(second_writes);
    EXPECT_TRUE(fence.armed());
}

// Settling runs inside a passage: the writes it runs, and calls they make, pass.
TEST(CallFence, TheSettlingThreadPassesItsOwnFence) {
    CallFence fence;
    int nested = 0;
    fence.arm([&] {
        fence.before_call();  // would settle again, forever, outside a passage
        ++nested;
    });
    fence.before_call();
    EXPECT_EQ(nested, 1);
}

}  // namespace
}  // namespace korvix_engine::platform
