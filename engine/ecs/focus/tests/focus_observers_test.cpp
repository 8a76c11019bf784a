// One focused window: the marker moves, the pointer's pending focus settles,
// only the newest request is verified, the focused window's strip becomes the
// active one and the window is shown undimmed; the window a command targets.

#include <gtest/gtest.h>

#include "engine/ecs/focus/tests/focus_fixture.h"

namespace korvix_engine::focus::tests {
namespace {

using model::Timeout;
using model::VerifyFocus;

// Both halves compare whole lists rather than single entries. A marker left behind on a, or a
// second lost-focus line, would fail the test just as a missing one would.
TEST(FocusSingleton, TheMarkerMovesToTheNewWindowAndTheOldOneIsToldOnce) {
    FocusFixture f;
    const Entity a = f.tiled(1, frame_of(0, 25, 700, 875)).first;
    const Entity b = f.tiled(2, frame_of(700, 25, 700, 875)).first;
    f.focus(a);
    DebugLog log;
    // The log is opened between the two focuses, so the comparison is about b's focus taking the
    // marker from a.
    f.focus(b);
    EXPECT_EQ(f.focused(), std::vector<Entity>{b});
    EXPECT_EQ(log.starting("debug: window "), std::vector<std::string>{"debug: window " + a.to_string() + " lost focus."});
    // Focus on a window with no other marked: nothing lost.
    FocusFixture g;
    // A fresh fixture is needed here, because in f window b still holds the marker and a further
    // focus would report it as lost.
    const Entity c = g.tiled(3, frame_of(0, 25, 700, 875)).first;
    DebugLog quiet;
    g.focus(c);
    EXPECT_EQ(g.focused(), std::vector<Entity>{c});
    EXPECT_TRUE(quiet.starting("debug: window ").empty());
}

TEST(FocusSingleton, APointerFocusKeepsItsSkipOnceAndEveryFocusSettlesThePendingId) {
    struct Case {
        const char* name;
        // The focused window has id 2 in every case, so 2 means the pending pointer focus is this
        // one and nullopt means none is pending.
        std::optional<std::int32_t> pending_id;
        bool skip_before;
        bool skip_after;
    };
    const Case cases[] = {
        {"a focus from elsewhere clears the skip", std::nullopt, true, false},
        {"the pointer's own focus keeps it", 2, true, true},
        {"a pointer focus without skip stays without", 2, false, false},
    };
    for (const Case& c : cases) {
        FocusFixture f;
        const Entity b = f.tiled(2, frame_of(0, 25, 700, 875)).first;
        // Both resources are set before the focus, which reads the skip and the id together. With
        // the skip on, id 2 leaves it on and no id turns it off; with the skip off, a matching id
        // does not turn it on.
        f.world().resource_mut<model::SkipReshuffle>()->skip = c.skip_before;
        f.world().resource_mut<model::FocusFollowsMouseId>()->window_id = c.pending_id;
        f.focus(b);
        EXPECT_EQ(f.world().resource<model::SkipReshuffle>()->skip, c.skip_after) << c.name;
        // The id is used up even when it matched. A later focus of the same window therefore
        // counts as one from elsewhere and clears a skip that this one kept.
        EXPECT_FALSE(f.world().resource<model::FocusFollowsMouseId>()->window_id) << c.name;
    }
}

TEST(FocusSingleton, OnlyTheNewestRequestIsVerified) {
    FocusFixture f;
    const Entity a = f.tiled(1, frame_of(0, 25, 700, 875)).first;
    const Entity b = f.tiled(2, frame_of(700, 25, 700, 875)).first;
    // Both requests get the same 0.3 s and no frame runs before the checks, so a loses its request
    // because b's arrives, not because time runs out.
    f.world().insert(a, VerifyFocus{}, Timeout::from_seconds(0.3));
    f.world().insert(b, VerifyFocus{}, Timeout::from_seconds(0.3));
    EXPECT_FALSE(f.world().has<VerifyFocus>(a));
    EXPECT_FALSE(f.world().has<Timeout>(a));
    EXPECT_TRUE(f.world().has<model::Position>(a)) << "the window itself stays as it was";
    EXPECT_TRUE(f.world().has<VerifyFocus>(b));
    EXPECT_TRUE(f.world().has<Timeout>(b));
}

TEST(FocusSingleton, FocusInAnotherRowMakesThatRowActiveAndAFloatingWindowChangesNoStrip) {
    FocusFixture f;
    const Entity row1 = f.model.strip(f.display, 7, 1, {});
    // This window belongs to row1 and stands at the parked corner, while f.strip is the active
    // row.
    const Entity hidden = f.tiled(5, frame_of(1430, 890, 700, 875), row1).first;
    const Entity floating = f.window(6, frame_of(300, 300, 400, 300)).first;
    f.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});

    // The floating window goes first, while f.strip is still active; after hidden's focus there
    // would be no unchanged marker left to check.
    f.focus(floating);
    EXPECT_TRUE(f.has_active_marker(f.strip));
    EXPECT_FALSE(f.has_active_marker(row1));
    f.focus(hidden);
    EXPECT_TRUE(f.has_active_marker(row1));
}

TEST(FocusSingleton, TheFocusedWindowIsUndimmedOnlyWhenDimmingIsOnAndNotPaused) {
    {
        FocusFixture f;
        f.focus(f.tiled(1, frame_of(0, 25, 700, 875)).first);
        EXPECT_TRUE(f.window_manager->dims.empty()) << "dimming is off";
    }
    const std::string dimming = "[options]\n[decorations.inactive.dim]\nopacity = 0.4\n";
    {
        FocusFixture f(dimming);
        f.focus(f.tiled(1, frame_of(0, 25, 700, 875)).first);
        // This must be an ASSERT, since the next lines index the first entry and an empty list
        // would be read out of range.
        ASSERT_EQ(f.window_manager->dims.size(), 1u);
        EXPECT_EQ(f.window_manager->dims[0].first, std::vector<macos::WindowId>{1});
        // The configured 0.4 is for inactive windows; the focused one is sent 0.
        EXPECT_EQ(f.window_manager->dims[0].second, 0.0f);
    }
    {
        FocusFixture f(dimming);
        f.pause();
        f.focus(f.tiled(1, frame_of(0, 25, 700, 875)).first);
        EXPECT_TRUE(f.window_manager->dims.empty()) << "paused";
    }
}

TEST(FocusedWindow, IsTheRequestsTargetWhileOneIsSet) {
    FocusFixture f;
    EXPECT_EQ(focused_window(f.world()), std::nullopt);
    const Entity a = f.tiled(1, frame_of(0, 25, 700, 875)).first;
    const Entity b = f.tiled(2, frame_of(700, 25, 700, 875)).first;
    f.focus(a);
    EXPECT_EQ(focused_window(f.world()), a);
    // Just the command target is set and b is not focused, so the result shows that the target
    // wins over the marker a still holds.
    f.world().resource_mut<model::CommandTarget>()->window = b;
    EXPECT_EQ(focused_window(f.world()), b);
}

}  // namespace
}  // namespace korvix_engine::focus::tests
