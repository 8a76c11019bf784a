/*
 * Pins the rules that interpret a snapshot: when a gesture counts as on, which finger counts that
 * leaves free, and which running programs are known rivals. The first two groups are tables of
 * cases, each row with its inputs and the expected answer.
 */
#include "app/core/setup_check/mac_setup_snapshot.h"

#include <gtest/gtest.h>

namespace korvix_app::setup_check {
namespace {

using Key = TrackpadPreferences::Key;
using A = TrackpadFingers::Availability;

TEST(TrackpadPreferences, AnyNonZeroValueIsOnElseTheGesturesDefault) {
    struct Case {
        Key key;
        std::optional<std::int64_t> builtIn, magic;
        bool on;
    };
    // The first three rows have nothing read and show the defaults: on for four-finger swipes, off
    // for the drag. Then 0 with 2 gives on, since one non-zero value is enough, and a lone 0 turns
    // a four-finger swipe off, since a value read beats the default.
    const Case cases[] = {
        {Key::fourFingerHorizontalSwipe, std::nullopt, std::nullopt, true},
        {Key::fourFingerVerticalSwipe, std::nullopt, std::nullopt, true},
        {Key::threeFingerDrag, std::nullopt, std::nullopt, false},
        {Key::threeFingerHorizontalSwipe, 0, 2, true},
        {Key::fourFingerHorizontalSwipe, 0, std::nullopt, false},
        {Key::threeFingerVerticalSwipe, std::nullopt, 1, true},
    };
    for (const Case& c : cases) {
        const std::optional<std::int64_t> values[] = {c.builtIn, c.magic};
        // The key's raw value is printed on a failure to tell which row broke.
        EXPECT_EQ(TrackpadPreferences::isOn(c.key, values), c.on) << TrackpadPreferences::rawValue(c.key);
    }
    EXPECT_EQ(TrackpadPreferences::key("TrackpadThreeFingerDrag"), Key::threeFingerDrag);
    EXPECT_EQ(TrackpadPreferences::key("TrackpadFiveFingerDrag"), std::nullopt);
}

// The arguments run four before three, horizontal before vertical, with the drag last; all have
// the same type, so a swapped pair would still compile.
MacSetupSnapshot trackpad(std::optional<bool> four, std::optional<bool> three, std::optional<bool> fourV,
                          std::optional<bool> threeV, std::optional<bool> drag) {
    MacSetupSnapshot s;
    s.fourFingerSwipeEnabled = four;
    s.threeFingerSwipeEnabled = three;
    s.fourFingerVerticalSwipeEnabled = fourV;
    s.threeFingerVerticalSwipeEnabled = threeV;
    s.threeFingerDragEnabled = drag;
    return s;
}

TEST(TrackpadFingers, WhichFingerCountsAreFree) {
    const auto no = std::optional<bool>(false), yes = std::optional<bool>(true), none = std::optional<bool>();
    struct Case {
        MacSetupSnapshot snapshot;
        bool vertical;
        std::optional<A> expected;
    };
    // The drag takes three fingers whichever way the strip runs. A vertical swipe matters only
    // with vertical set: three-finger vertical leaves both counts free for a horizontal strip, but
    // only four for a vertical one. With no field read the answer is none, not bothFree.
    const Case cases[] = {
        {trackpad(no, no, no, no, yes), false, A::onlyFourFree},
        {trackpad(no, no, no, no, yes), true, A::onlyFourFree},
        {trackpad(no, no, no, yes, no), false, A::bothFree},
        {trackpad(no, no, no, yes, no), true, A::onlyFourFree},
        {trackpad(no, no, yes, no, no), false, A::bothFree},
        {trackpad(no, no, yes, no, no), true, A::onlyThreeFree},
        {trackpad(yes, yes, no, no, no), false, A::noneFree},
        {trackpad(none, none, none, none, none), false, std::nullopt},
        {trackpad(none, none, none, none, no), false, A::bothFree},  // one field read is enough
    };
    for (const Case& c : cases) EXPECT_EQ(TrackpadFingers::availability(c.snapshot, c.vertical), c.expected);

    EXPECT_EQ(TrackpadFingers::hint(A::bothFree), std::nullopt);
    EXPECT_EQ(TrackpadFingers::hint(A::onlyThreeFree),
              "Three fingers are free on this Mac; macOS uses four for its own gestures.");
    EXPECT_EQ(TrackpadFingers::hint(A::noneFree), std::string(TrackpadFingers::noFingersFree));
}

TEST(CompetitorCatalog, RunningRivalsByBundleAndByProcess) {
    // Has to change along with the catalog when a rival is added or removed.
    EXPECT_EQ(CompetitorCatalog::known().size(), 11u);
    const std::vector<std::string> ids = {"com.knollsoft.Rectangle", "com.manytricks.Moom", "com.knollsoft.Rectangle",
                                          "com.apple.Safari"};
    const std::vector<std::string> processes = {"yabai", "zsh"};
    // The repeated Rectangle appears once, and Safari and zsh are dropped as unknown. Code point
    // order puts capitals first, so "yabai" comes last.
    EXPECT_EQ(CompetitorCatalog::running(ids, processes), (std::vector<std::string>{"Moom", "Rectangle", "yabai"}));
    // Sorted by name, not by identifier: by identifier com.knollsoft.Rectangle would come before
    // com.manytricks.Moom.
    EXPECT_EQ(CompetitorCatalog::runningApps(ids),
              (std::vector<CompetitorCatalog::RunningApp>{{"com.manytricks.Moom", "Moom"},
                                                          {"com.knollsoft.Rectangle", "Rectangle"}}));
    const std::vector<std::string> unknown = {"com.example.tool"};
    EXPECT_TRUE(CompetitorCatalog::running(unknown, {}).empty());
    EXPECT_TRUE(CompetitorCatalog::runningApps(processes).empty());  // a process is never an application
}

}  // namespace
}  // namespace korvix_app::setup_check
