// The last-desk file: its exact form, the size limit, what is refused, and
// the replay rule.

#include "app/core/desks/last_desk.h"

#include <gtest/gtest.h>

#include <chrono>

namespace korvix_app::desks {
namespace {

using namespace std::chrono_literals;

// Counting in double seconds keeps fractions such as 1000.5, and the cast then drops whatever is
// finer than the clock's own tick.
runtime::WallTime secondsAfterEpoch(double seconds) {
    return runtime::WallTime(std::chrono::duration_cast<runtime::WallTime::duration>(std::chrono::duration<double>(seconds)));
}

// Everything but the bundle identifier is valid, so a test passing "com.bad id" has exactly one
// reason to be refused.
WorkDesk oneSlotDesk(std::string bundle = "com.a") {
    WorkDesk desk;
    desk.displays = {DeskDisplay{{DeskColumn{DeskLayout::single, 0.5, {DeskSlot{bundle, "A", "t"}}}}}};
    return desk;
}

TEST(LastDesk, RoundTripIsCompactAndSorted) {
    // Half a second is exact in binary, so both the expected text and the equality after decoding
    // can be compared without a tolerance.
    const LastDesk record{oneSlotDesk(), secondsAfterEpoch(1'700'000'000.5)};
    auto bytes = record.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes,
              R"({"desk":{"applies":true,"confirmed":false,"displays":[{"columns":[{"layout":"single",)"
              R"("sizeRatio":0.5,"slots":[{"appName":"A","bundleID":"com.a","title":"t"}]}]}],"launch":[],"quit":[]},)"
              R"("savedAt":1700000000.5})");
    EXPECT_EQ(LastDesk::decode(*bytes), record);

    LastDesk broken = record;
    broken.desk.displays[0].columns[0].sizeRatio = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(broken.encoded());
}

TEST(LastDesk, RefusedFiles) {
    const std::string valid = *LastDesk{oneSlotDesk(), secondsAfterEpoch(5)}.encoded();
    std::string padded = valid;
    // Trailing blanks are legal JSON whitespace, so the padded text still parses and only its
    // length matters: maxFileSize bytes pass, one more fails.
    padded.resize(LastDesk::maxFileSize, ' ');
    EXPECT_TRUE(LastDesk::decode(padded));
    padded.push_back(' ');
    EXPECT_FALSE(LastDesk::decode(padded));

    WorkDesk nine;
    nine.displays.resize(9);
    // The first two texts come from dereferenced encoded() results: encoding has to accept desks
    // beyond the limits, and decode is what refuses them.
    for (const std::string& bad : {
             *LastDesk{nine, secondsAfterEpoch(5)}.encoded(),
             *LastDesk{oneSlotDesk("com.bad id"), secondsAfterEpoch(5)}.encoded(),
             std::string(R"({"desk":{}})"),
             std::string(R"({"desk":{},"savedAt":"2024-01-01T00:00:00Z"})"),
             std::string(R"({"desk":null,"savedAt":1})"),
             std::string("not json"),
         }) {
        EXPECT_FALSE(LastDesk::decode(bad)) << bad;
    }
}

TEST(LastDesk, ReplayOnlyAfterARestart) {
    const auto saved = secondsAfterEpoch(1000);
    EXPECT_TRUE(LastDeskPolicy::shouldReplay(saved, secondsAfterEpoch(1001), true));
    EXPECT_FALSE(LastDeskPolicy::shouldReplay(saved, secondsAfterEpoch(1001), false));
    // The boot time must be strictly later than the save: 1001 against 1000 replays, 1000 against
    // 1000 does not. An unknown boot time never replays.
    EXPECT_FALSE(LastDeskPolicy::shouldReplay(saved, secondsAfterEpoch(1000), true));
    EXPECT_FALSE(LastDeskPolicy::shouldReplay(saved, secondsAfterEpoch(999), true));
    EXPECT_FALSE(LastDeskPolicy::shouldReplay(saved, std::nullopt, true));

    EXPECT_FALSE(BootTime::fromTimeValue(0, 500));
    // The second argument counts microseconds, so 500'000 adds half a second.
    EXPECT_EQ(BootTime::fromTimeValue(1000, 500'000), secondsAfterEpoch(1000.5));
}

}  // namespace
}  // namespace korvix_app::desks
