// Repairs of focus that macOS rejected or lost, and of a focused window's size.

#include <gtest/gtest.h>

#include <optional>

#include "engine/ecs/focus/tests/focus_fixture.h"

namespace korvix_engine::focus::tests {
namespace {

using layout::StackEntry;
using layout::StripColumn;
using model::Bounds;
using model::Timeout;
using model::Unmanaged;
using model::VerifyFocus;

// Window R was asked for focus; its application may have focused F instead.
struct Rejection : FocusFixture {
    Entity r, f;
    std::shared_ptr<WindowFacts> r_facts, f_facts;
    Rejection() {
        // R gets window id 1 and the left frame, F gets id 2 and the one beside it. The frames
        // differ by 700 points, so the two do not pass for native tabs unless a case moves them.
        std::tie(r, r_facts) = tiled(1, frame_of(0, 25, 700, 875));
        std::tie(f, f_facts) = tiled(2, frame_of(700, 25, 700, 875));
        // The starting state is already a rejection: the application is in front and names window
        // 2, though R will be requested. Each case of the table changes one thing from here.
        app_of(application).frontmost = true;
        app_of(application).focused = 2;
    }
    // Asks for R's focus and lets the 300 ms run out.
    void request_and_wait() {
        // When the time runs out the callback takes both components off R, which ends the request
        // whether or not it was rejected.
        world().insert(r, VerifyFocus{}, Timeout::from_seconds(0.3, [](ecs::Commands& later, Entity e) {
                           later.entity(e).try_remove<VerifyFocus, Timeout>();
                       }));
        // Requests made during set-up are dropped, so that rejected() compares just what the
        // repair itself asks for.
        focus_requests.clear();
        // The first frame moves the clock by the full timeout; the second gives the follow-up work
        // a frame before anything is checked.
        frame(300ms);
        frame();
    }
    // A rejection needs all three effects: R is unmanaged, R has left the strip, and exactly one
    // request was made, for F with its flag false.
    bool rejected() {
        return world().has<Unmanaged>(r) && !layout_strip().contains(r) &&
               focus_requests == std::vector<model::FocusRequest>{{f, false}};
    }
};

TEST(FocusRejection, OnlyAnUnrelatedWindowOfTheFrontApplicationCountsAsARejection) {
    struct Case {
        const char* name;
        std::function<void(Rejection&)> set_up;
        bool rejected;
    };
    const Case cases[] = {
        {"the application focused another window of its own", [](Rejection&) {}, true},
        {"the focus landed", [](Rejection& t) { t.app_of(t.application).focused = 1; }, false},
        {"the application is not in front", [](Rejection& t) { t.app_of(t.application).frontmost = false; }, false},
        {"the application cannot say", [](Rejection& t) { t.app_of(t.application).focused.reset(); }, false},
        {"the focused window is unknown", [](Rejection& t) { t.app_of(t.application).focused = 99; }, false},
        {"a native tab sharing the frame within a point",
         [](Rejection& t) {
             // F is laid over R with each value one point off: (1, 24) and 701 by 874 against (0,
             // 25) and 700 by 875. That still counts as the same frame, so F is taken for a tab of
             // R.
             t.world().insert(t.f, model::Position{1, 24}, Bounds{701, 874});
         },
         false},
        {"another tab of its tab group in the strip",
         [](Rejection& t) {
             // The frames stay 700 points apart here, so it is the shared tab group in the strip
             // that makes F an acceptable answer.
             EXPECT_TRUE(t.layout_strip().replace_columns({StripColumn::tabs({t.r, t.f})}).ok());
         },
         false},
        {"a plain stack neighbour is no sibling",
         [](Rejection& t) {
             // Sharing a column is not enough: as separate entries of a stack, R and F are
             // different windows to the user, and F's focus still rejects R.
             EXPECT_TRUE(t.layout_strip()
                             .replace_columns({StripColumn::stack({StackEntry::single(t.r), StackEntry::single(t.f)})})
                             .ok());
         },
         true},
        {"focus moved on to a third window",
         [](Rejection& t) {
             // The application still names window 2, but the marker is on neither R nor F, so
             // repairing now would pull focus away from the third window.
             const Entity third = t.tiled(3, frame_of(1400, 25, 700, 875)).first;
             t.world().insert(third, model::FocusedMarker{});
         },
         false},
    };
    for (const Case& c : cases) {
        Rejection t;
        c.set_up(t);
        t.request_and_wait();
        EXPECT_EQ(t.rejected(), c.rejected) << c.name;
        // rejected() is also false when just one of its three effects is missing, so R is checked
        // separately to be sure it was not floated.
        if (!c.rejected) {
            EXPECT_FALSE(t.world().has<Unmanaged>(t.r)) << c.name;
        }
    }
}

TEST(FocusRejection, TheRejectedWindowFloatsAndTheApplicationsChoiceIsFocusedWithoutRaise) {
    Rejection t;
    DebugLog log;
    t.request_and_wait();
    ASSERT_TRUE(t.rejected());
    // The reason matters beyond this test: follows_user in frame_readback.cpp keeps following a
    // window's own moves and resizes when it is unmanaged as Floating, but not for other reasons.
    EXPECT_EQ(t.world().get<Unmanaged>(t.r)->reason, Unmanaged::Floating);
    EXPECT_FALSE(t.world().has<VerifyFocus>(t.r));
    EXPECT_FALSE(t.world().has<Timeout>(t.r));
    EXPECT_EQ(t.focused(), std::vector<Entity>{t.f});
    EXPECT_EQ(t.layout_strip().column_heads(), std::vector<Entity>{t.f});
    EXPECT_EQ(log.starting("info: focus rejection"),
              std::vector<std::string>{"info: focus rejection detected: requested window 1 (" + t.r.to_string() +
                                       "), app focused window 2 (" + t.f.to_string() + ") instead; floating " +
                                       t.r.to_string() + "."});
}

TEST(FocusRejection, IsJudgedOnceWhenTheTimeRunsOut) {
    Rejection t;
    t.app_of(t.application).focused = 1;  // landed at first
    t.request_and_wait();
    t.app_of(t.application).focused = 2;  // the application moves on later: not a rejection
    // The application now names F, the same state that is a rejection in request_and_wait(), but
    // R's request has already ended and a further second changes nothing.
    t.frame(1s);
    EXPECT_FALSE(t.world().has<Unmanaged>(t.r));
}

// The size read is the window's only where it stood when read, and only while
// no change of the engine's own is under way: a window coming out of its
// parked corner is still as short as the display's edge held it there until
// it has moved and been sent its size again.
TEST(FocusSize, ANewlyFocusedWindowTakesItsRealSizeWhereItStandsWithNoChangeUnderWay) {
    struct Case {
        const char* name;
        std::optional<model::ResizeMarker> resizing;
        std::optional<model::RepositionMarker> moving;
        layout::Rect read;  // the frame the desktop answers
        Bounds expected;
        // The count tells a size that was read and discarded from one that was not read at all;
        // both leave the bounds at 700 by 875.
        int reads;
    };
    // The first case is read at (0, 25), where the model has the window, so 701 by 874 is taken.
    // The parked one is read once at (1430, 890), away from that position, and its 100 by 50 is
    // discarded. A pending resize or move prevents the read.
    const Case cases[] = {
        {"stale size", std::nullopt, std::nullopt, frame_of(0, 25, 701, 874), {701, 874}, 1},
        {"resize pending", model::ResizeMarker{650, 875}, std::nullopt, frame_of(0, 25, 701, 874), {700, 875}, 0},
        {"held short at the parked corner", std::nullopt, std::nullopt, frame_of(1430, 890, 100, 50), {700, 875}, 1},
        {"on its way out of the corner", std::nullopt, model::RepositionMarker{0, 25}, frame_of(600, 890, 100, 50),
         {700, 875}, 0},
    };
    for (const Case& c : cases) {
        FocusFixture f;
        auto [w, facts] = f.tiled(1, frame_of(0, 25, 700, 875));
        // The desktop's answer is changed after the window is set up, so the model still holds 700
        // by 875 when the focus comes.
        facts->actual = c.read;
        if (c.resizing) f.world().insert(w, *c.resizing);
        if (c.moving) f.world().insert(w, *c.moving);
        f.focus(w);
        f.frame();
        EXPECT_EQ(*f.world().get<Bounds>(w), c.expected) << c.name;
        EXPECT_EQ(facts->frame_reads, c.reads) << c.name;
    }
}

// A size the engine missed (the window resized itself during a swipe, say)
// is read once the move under way when the window gained focus has ended,
// and not at all for a window that lost focus on the way.
TEST(FocusSize, AWindowFocusedOnItsWayIsReadOnceItsMoveEnds) {
    for (const bool still_focused : {true, false}) {
        FocusFixture f;
        auto [w, facts] = f.tiled(1, frame_of(0, 25, 700, 875));
        auto [other, other_facts] = f.tiled(2, frame_of(700, 25, 700, 875));
        // The target equals the place where the window already stands; the marker's presence alone
        // stands for a move under way.
        f.world().insert(w, model::RepositionMarker{0, 25});
        facts->actual = frame_of(0, 25, 640, 875);
        f.focus(w);
        f.frame();
        f.frame();
        EXPECT_EQ(facts->frame_reads, 0) << "still moving";
        // Focus leaves before the move ends, so the read still owed to w has to be dropped, not
        // made late.
        if (!still_focused) f.focus(other);
        f.world().remove<model::RepositionMarker>(w);
        f.frame();
        f.frame();
        // A window still focused takes the 640 the desktop reports; the other case keeps the 700
        // of the model, with no read made.
        const Bounds expected = still_focused ? Bounds{640, 875} : Bounds{700, 875};
        EXPECT_EQ(*f.world().get<Bounds>(w), expected) << (still_focused ? "focused" : "focus moved on");
        EXPECT_EQ(facts->frame_reads, still_focused ? 1 : 0);
    }
}

TEST(LostFocus, TheFirstWindowOfTheActiveStripIsFocusedWithinASecond) {
    FocusFixture f;
    const Entity a = f.window(1, frame_of(0, 25, 700, 400)).first;
    const Entity b = f.window(2, frame_of(0, 25, 700, 400)).first;
    const Entity c = f.window(3, frame_of(0, 425, 700, 475)).first;
    const Entity d = f.window(4, frame_of(700, 25, 700, 875)).first;
    // The first window is a: the first tab of the top entry in the leftmost column. Its tab b, c
    // below it and d in the next column must all be passed over.
    ASSERT_TRUE(f.layout_strip()
                    .replace_columns({StripColumn::stack({StackEntry::tabs({a, b}), StackEntry::single(c)}),
                                      StripColumn::single(d)})
                    .ok());
    DebugLog log;
    for (int i = 0; i < 101; ++i) f.frame();
    // One request over all 101 frames shows that the repair is not repeated once a has the marker.
    EXPECT_EQ(f.focus_requests, (std::vector<model::FocusRequest>{{a, false}}));
    EXPECT_EQ(f.focused(), std::vector<Entity>{a});
    EXPECT_EQ(log.starting("error:"), std::vector<std::string>{"error: Lost focus marker, recovering!"});
}

TEST(LostFocus, AnEmptyStripStaysQuietAndAMissingActiveStripIsAnError) {
    FocusFixture f;
    DebugLog log;
    for (int i = 0; i < 101; ++i) f.frame();
    EXPECT_TRUE(f.focus_requests.empty());
    EXPECT_TRUE(log.starting("error:").empty());

    // The strip itself stays and loses just its active marker, so the lookup of the current
    // workspace finds nothing, which is reported, unlike a strip without windows.
    f.world().remove<model::ActiveWorkspaceMarker>(f.strip);
    for (int i = 0; i < 101; ++i) f.frame();
    const auto errors = log.starting("error: Unable to get current workspace: No matching entities");
    // The missing workspace is reported once over the whole run, not on each frame.
    EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
}  // namespace korvix_engine::focus::tests
