/*
 * Checks how the window to act on is chosen from an engine state, how a width is matched to a
 * preset, and when a notice counts as new. WindowTarget::next() depends on nothing but the
 * previous target, the state and the host's bundle id, so its cases feed one result into the next
 * call. NoticeTracker remembers the last serial and whether it is connected, so its calls only
 * make sense in the order given.
 */
#include "app/core/engine_link/window_target.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::engine_link {
namespace {

using namespace testing;
constexpr const char* host = "com.korvix.mac";

TEST(WindowTarget, FocusedWindowOfAnotherApplicationWinsElseThePreviousStaysWhileItExists) {
    auto state = running({window(1, "Mail", "com.mail", true), window(2, "Notes", "com.notes")});
    auto target = WindowTarget::next(std::nullopt, &state, host);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->id, 1);
    EXPECT_EQ(target->appName, "Mail");
    // Each window gets a default column of 600 in a strip of 1200, hence 0.5.
    EXPECT_EQ(target->sizeRatio, 0.5);

    // The host's own panel in front: the previous target, refreshed from the new state.
    auto hostInFront = running({window(1, "Mail v2", "com.mail"), window(9, "Korvix", host, true)});
    auto kept = WindowTarget::next(target, &hostInFront, host);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, 1);
    EXPECT_EQ(kept->appName, "Mail v2");

    // The previous window closed meanwhile: no target.
    auto closed = running({window(9, "Korvix", host, true)});
    EXPECT_FALSE(WindowTarget::next(target, &closed, host));
    // A previous target that is the host's own window is never kept.
    WindowTarget own{9, "Korvix", host, false, {}};
    EXPECT_FALSE(WindowTarget::next(own, &closed, host));
    // Another application focused wins over the previous target.
    auto other = running({window(1, "Mail", "com.mail"), window(2, "Notes", "com.notes", true)});
    // Window 1 still exists in this state, so focus and not absence decides.
    EXPECT_EQ(WindowTarget::next(target, &other, host)->id, 2);
}

TEST(WindowTarget, NoneWithoutARunningState) {
    auto state = running({window(1, "Mail", "com.mail", true)});
    // The state still holds a focused window of another application, so the missing target is due
    // to this flag alone.
    state.running = false;
    EXPECT_FALSE(WindowTarget::next(std::nullopt, &state, host));
    EXPECT_FALSE(WindowTarget::next(std::nullopt, nullptr, host));
}

TEST(WindowTarget, SizeRatioFollowsTheColumnsAxis) {
    // Window 1 sits in the second column, 900 of 1200 wide, which gives 0.75. Its height ratio is
    // then set to 0.25, so the result shows which axis was used.
    auto state = running({window(1, "Mail", "com.mail", true, true), window(2)},
                         std::vector{column("a", {2}, 0, 300), column("b", {1}, 300, 900)});
    (*state.groups)[1].heightRatio = 0.25;
    auto target = WindowTarget::next(std::nullopt, &state, host);
    EXPECT_EQ(target->sizeRatio, 0.75);
    EXPECT_TRUE(target->floating);

    state.axis = "vertical";  // the column names no axis: the document's counts
    EXPECT_EQ(WindowTarget::next(std::nullopt, &state, host)->sizeRatio, 0.25);
    (*state.groups)[1].axis = "horizontal";
    // The column's own axis now outweighs the document's, which is still vertical.
    EXPECT_EQ(WindowTarget::next(std::nullopt, &state, host)->sizeRatio, 0.75);

    // Window 1 is still focused and remains the target; only its ratio is missing.
    state.groups->pop_back();  // in no column
    EXPECT_FALSE(WindowTarget::next(std::nullopt, &state, host)->sizeRatio);
}

TEST(WidthPresets, MatchingWithinThreeHundredthsInclusiveInDoublePrecision) {
    struct Case {
        std::optional<double> ratio;
        std::optional<WidthPreset> preset;
    };
    // The values at the edge depend on double arithmetic: 0.53 - 0.5 and 1 - 0.97 come out
    // slightly above 0.03 and miss, while 0.697 is still close enough to 0.667. A missing ratio
    // matches nothing.
    const Case cases[] = {{0.52, WidthPreset::half},       {0.69, WidthPreset::twoThirds},
                          {0.98, WidthPreset::full},       {0.6, std::nullopt},
                          {0.75, std::nullopt},            {0.697, WidthPreset::twoThirds},
                          {0.97, std::nullopt},            {0.53, std::nullopt},
                          {std::nullopt, std::nullopt},    {0.48, WidthPreset::half}};
    for (const auto& c : cases) EXPECT_EQ(WidthPresets::matching(c.ratio), c.preset) << c.ratio.value_or(-1);
    EXPECT_EQ(WidthPresets::fromRawValue(0.667), WidthPreset::twoThirds);
    // Unlike matching(), this lookup has no tolerance: 0.6666... is not the stored 0.667.
    EXPECT_FALSE(WidthPresets::fromRawValue(2.0 / 3));
}

TEST(NoticeTracker, EachSerialOnceAndNothingPendingAtConnect) {
    auto withNotice = [](std::optional<std::int64_t> serial, std::string code = "column-full") {
        auto s = running({});
        if (serial) s.notice = EngineNotice{code, *serial};
        return s;
    };
    NoticeTracker tracker;
    auto s5 = withNotice(5), s6 = withNotice(6), none = withNotice(std::nullopt), unknown = withNotice(7, "new-kind"),
         s8 = withNotice(8);
    EXPECT_FALSE(tracker.fresh(&s5)) << "the first state after connecting only records";
    EXPECT_FALSE(tracker.fresh(&s5));
    EXPECT_EQ(tracker.fresh(&s6), EngineNotice::Code::columnFull);
    EXPECT_FALSE(tracker.fresh(&s6));
    EXPECT_FALSE(tracker.fresh(&none));
    EXPECT_EQ(tracker.fresh(&s6), EngineNotice::Code::columnFull) << "a state without a notice forgets the serial";
    // A code the program does not know yields nothing, yet its serial is recorded, as the next
    // line shows.
    EXPECT_FALSE(tracker.fresh(&unknown));
    EXPECT_EQ(tracker.lastSerial, 7);
    // A null state stands for a lost connection. The next state only records again, so serial 8 is
    // not reported although it is new.
    EXPECT_FALSE(tracker.fresh(nullptr));
    EXPECT_FALSE(tracker.fresh(&s8)) << "disconnected again";
    EXPECT_TRUE(tracker.connected);
}

}  // namespace
}  // namespace korvix_app::engine_link
