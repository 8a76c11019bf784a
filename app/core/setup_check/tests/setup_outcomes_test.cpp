/*
 * Checks how settled() carries the outcomes of fixes forward once a new list of findings is known.
 * An attempted kind missing from that list moves to the fixed ones and drops its failure, while a
 * fixed kind that is found again leaves them. Running writes and undo records pass through
 * untouched. Each call returns a new value, so the tests can compare it with the one it came from.
 */
#include "app/core/setup_check/setup_outcomes.h"

#include <gtest/gtest.h>

namespace korvix_app::setup_check {
namespace {

using Kind = SetupFinding::Kind;

// The title matters only where a test checks which copy of a finding was kept.
SetupFinding outcomeFinding(Kind kind, std::string title = "") { return SetupFinding{kind, std::move(title), "", {}, {}}; }

// Reduces findings to their kinds, so that a comparison covers order and number but not texts.
std::vector<Kind> fixedKinds(const std::vector<SetupFinding>& findings) {
    std::vector<Kind> kinds;
    for (const auto& f : findings) kinds.push_back(f.kind);
    return kinds;
}

TEST(SetupOutcomes, ATriedKindThatIsGoneBecomesFixedAndLosesItsFailure) {
    SetupOutcomes outcomes;
    outcomes.attempted = {{"edgeTiling", outcomeFinding(Kind::edgeTiling, "as it was")},
                          {"stageManager", outcomeFinding(Kind::stageManager)}};
    // Both kinds start with a failure, to show that only the one that is gone loses it.
    outcomes.failed = {{"edgeTiling", "refused"}, {"stageManager", "refused"}};
    outcomes.working = {"stageManager"};
    outcomes.undo = {{"edgeTiling", SetupOutcomes::Undo{{"d", "k", false}, true, false}}};

    // Stage Manager is still found; edge tiling is gone.
    const SetupOutcomes next = outcomes.settled({outcomeFinding(Kind::stageManager)});
    EXPECT_EQ(fixedKinds(next.fixed), std::vector<Kind>{Kind::edgeTiling});
    EXPECT_EQ(next.fixed[0].title, "as it was") << "the finding as it was when its fix started";
    EXPECT_EQ(next.attempted.size(), 1u);
    EXPECT_TRUE(next.attempted.contains("stageManager"));
    EXPECT_EQ(next.failed, (std::map<std::string, std::string, std::less<>>{{"stageManager", "refused"}}));
    EXPECT_EQ(next.working, outcomes.working) << "running writes are not settled here";
    EXPECT_EQ(next.undo, outcomes.undo);
    EXPECT_EQ(next.settled({outcomeFinding(Kind::stageManager)}), next) << "settling again changes nothing";
}

TEST(SetupOutcomes, AFixedKindIsKeptOnceAndLeavesWhenItComesBackWithItsUndoKept) {
    SetupOutcomes outcomes;
    // The kind is both fixed and attempted again, so settling must use up the attempt without
    // listing it twice.
    outcomes.fixed = {outcomeFinding(Kind::edgeTiling)};
    outcomes.attempted = {{"edgeTiling", outcomeFinding(Kind::edgeTiling)}};
    outcomes.undo = {{"edgeTiling", SetupOutcomes::Undo{{"d", "k", false}, std::nullopt, false}}};

    const SetupOutcomes settled = outcomes.settled({});
    EXPECT_EQ(fixedKinds(settled.fixed), std::vector<Kind>{Kind::edgeTiling}) << "not added twice";
    EXPECT_TRUE(settled.attempted.empty());

    const SetupOutcomes returned = settled.settled({outcomeFinding(Kind::competitor), outcomeFinding(Kind::edgeTiling)});
    EXPECT_TRUE(returned.fixed.empty());
    EXPECT_TRUE(returned.undo.contains("edgeTiling")) << "an undo record outlives a returning problem";
    EXPECT_FALSE(returned.isFixed(Kind::edgeTiling));
}

}  // namespace
}  // namespace korvix_app::setup_check
