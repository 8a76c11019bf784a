// Focus follows the pointer, rule by rule, on a hand-built model with a window
// server that answers the hit test as told.

#include <gtest/gtest.h>

#include "engine/ecs/pointer/focus_follows_mouse.h"
#include "engine/ecs/focus/tests/focus_fixture.h"

namespace korvix_engine::focus::tests {
namespace {

namespace events = platform::events;

// A (focused) on the left half of the display, B on the right half.
struct Following : FocusFixture {
    // Window 1 is A and window 2 is B; the tests name them to the window server by these ids.
    Entity a, b;
    std::shared_ptr<WindowFacts> a_facts, b_facts;
    // The options text goes under the [options] heading, so an empty string leaves
    // focus_follows_mouse unset.
    explicit Following(const std::string& options = "focus_follows_mouse = true\n")
        : FocusFixture("[options]\n" + options) {
        app.add_message<platform::InputEvent>();
        app.add_systems(ecs::Phase::Update,
                        ecs::system("focus_follows_mouse_handler", pointer::focus_follows_mouse_handler));
        std::tie(a, a_facts) = tiled(1, frame_of(0, 25, 720, 875));
        std::tie(b, b_facts) = tiled(2, frame_of(720, 25, 720, 875));
        focus(a);
        // Focusing A is part of the setup; clearing the list leaves only the requests that a
        // test's own moves cause.
        focus_requests.clear();
        frame();
    }
    // Sends one movement and runs one frame. The default step of 100 ms is longer than the 50 ms
    // between hit tests, so successive moves are not held back unless a test passes a shorter one.
    void move(layout::Point p, config::ModifierMask modifiers = {}, std::chrono::milliseconds after = 100ms) {
        world().write_message(platform::InputEvent{events::MouseMoved{{double(p.x), double(p.y)}, modifiers}});
        frame(after);
    }
};

TEST(FocusFollowsMouse, TheWindowUnderThePointerIsFocusedWithoutRaiseOrScroll) {
    Following f;
    f.window_manager->under_pointer = 2;
    f.move({1000, 400});
    EXPECT_EQ(f.focused(), std::vector<Entity>{f.b});
    // The false in the request is what asks for focus without raising the window.
    EXPECT_EQ(f.focus_requests, (std::vector<model::FocusRequest>{{f.b, false}}));
    EXPECT_TRUE(f.world().resource<model::SkipReshuffle>()->skip) << "the strip does not scroll to it";
    EXPECT_FALSE(f.world().resource<model::FocusFollowsMouseId>()->window_id) << "the focus landed";
    EXPECT_FALSE(f.world().has<model::ReshuffleAroundMarker>(f.b));
}

// A stays focused in each case, so the number of hit tests tells the rules apart: 0 when the
// handler stands back before asking the window server, 1 when it is the answer that gives no new
// window to focus.
TEST(FocusFollowsMouse, EachRuleThatStandsBack) {
    struct Case {
        const char* name;
        std::string options;
        std::function<void(Following&)> set_up;
        layout::Point pointer;
        config::ModifierMask modifiers;
        std::size_t hit_tests;
    };
    const config::ModifierMask alt = config::ModifierMask::LALT;
    // The corner case at {1420, 880} lies inside B, 20 points from its right and bottom edges, so
    // the window alone would not explain why nothing happens. The pending focus names window 1,
    // which exists and therefore blocks.
    const Case cases[] = {
        {"the option is off", "", [](Following&) {}, {1000, 400}, {}, 0},
        {"the resize chord is held", "focus_follows_mouse = true\nmouse_resize_modifier = \"alt\"\n",
         [](Following&) {}, {1000, 400}, alt, 0},
        {"the bottom-right corner of the display", "focus_follows_mouse = true\n", [](Following&) {}, {1420, 880}, {}, 0},
        {"an earlier focus is on its way", "focus_follows_mouse = true\n",
         [](Following& f) { f.world().resource_mut<model::FocusFollowsMouseId>()->window_id = 1; }, {1000, 400}, {}, 0},
        {"plainly inside the focused window", "focus_follows_mouse = true\n", [](Following&) {}, {300, 400}, {}, 0},
        {"the window server finds nothing", "focus_follows_mouse = true\n",
         [](Following& f) { f.window_manager->under_pointer.reset(); }, {1000, 400}, {}, 1},
        {"the window server finds the focused window", "focus_follows_mouse = true\n",
         [](Following& f) { f.window_manager->under_pointer = 1; }, {1000, 400}, {}, 1},
        {"the window server finds a window the engine does not know", "focus_follows_mouse = true\n",
         [](Following& f) { f.window_manager->under_pointer = 77; }, {1000, 400}, {}, 1},
    };
    for (const Case& c : cases) {
        Following f(c.options);
        // The server is set to answer B before set_up runs, so a rule that failed to hold would
        // move the focus and show up. The order matters: set_up can still replace that answer or
        // clear it.
        if (!f.window_manager->under_pointer) f.window_manager->under_pointer = 2;
        c.set_up(f);
        f.move(c.pointer, c.modifiers);
        EXPECT_EQ(f.focused(), std::vector<Entity>{f.a}) << c.name;
        EXPECT_EQ(f.window_manager->hit_tests.size(), c.hit_tests) << c.name;
    }
}

TEST(FocusFollowsMouse, OverlappingWindowsAreHitTestedEvenInsideTheFocusedOne) {
    Following f;
    // B now spans 600 to 1440, so x 650 lies in both windows. Being inside the focused window no
    // longer settles the matter, and the server has to say which one is on top.
    f.b_facts->frame = frame_of(600, 25, 840, 875);  // overlaps A from 600 to 720
    f.window_manager->under_pointer = 1;
    DebugLog log;
    f.move({650, 400});
    EXPECT_EQ(f.window_manager->hit_tests.size(), 1u);
    // The misspelling is part of the expected log text and has to match the handler's message.
    EXPECT_EQ(log.starting("trace: allready focused"), std::vector<std::string>{"trace: allready focused 1"});
    // Only the server's answer really changes here: x 660 is still in the overlap, yet the focus
    // now goes to B.
    f.window_manager->under_pointer = 2;
    f.move({660, 400});
    EXPECT_EQ(f.focused(), std::vector<Entity>{f.b});
}

TEST(FocusFollowsMouse, TheHitTestIsMadeAtMostEveryFiftyMilliseconds) {
    Following f;
    f.window_manager->under_pointer = 2;
    f.move({1000, 400}, {}, 10ms);
    // The rest means nothing unless this first hit test has moved the focus, hence the ASSERT.
    ASSERT_EQ(f.focused(), std::vector<Entity>{f.b});
    // The server already answers A and the next points lie within A, so only the interval keeps B
    // focused.
    f.window_manager->under_pointer = 1;
    f.move({300, 400}, {}, 10ms);  // 10 ms later
    f.move({310, 400}, {}, 10ms);  // 20 ms
    EXPECT_EQ(f.focused(), std::vector<Entity>{f.b});
    EXPECT_EQ(f.window_manager->hit_tests.size(), 1u);
    f.move({320, 400}, {}, 40ms);  // 50 ms after the hit test
    EXPECT_EQ(f.focused(), std::vector<Entity>{f.a});
}

TEST(FocusFollowsMouse, APendingFocusWhoseWindowIsGoneNoLongerBlocks) {
    Following f;
    // No window in this model has id 3, unlike the pending id 1 in the table above, which blocks.
    f.world().resource_mut<model::FocusFollowsMouseId>()->window_id = 3;  // a window that closed
    f.world().resource_mut<model::SkipReshuffle>()->skip = true;
    f.window_manager->under_pointer = 2;
    f.move({1000, 400});
    EXPECT_EQ(f.focused(), std::vector<Entity>{f.b});
}

TEST(FocusFollowsMouse, ASheetOfTheWindowIsOnlyNoted) {
    Following f;
    auto [sheet, sheet_facts] = f.window(5, frame_of(800, 60, 400, 300));
    sheet_facts->drawer_or_sheet = true;
    // The unknown id comes first in the list, so the test also shows that it is passed over and
    // the sheet after it is still found.
    f.window_manager->associated[2] = {9, 5};  // 9 is no window the engine knows
    f.window_manager->under_pointer = 2;
    DebugLog log;
    f.move({1000, 400});
    EXPECT_EQ(f.focused(), std::vector<Entity>{f.b}) << "the parent is focused";
    EXPECT_EQ(log.starting("debug: found child"), std::vector<std::string>{"debug: found child of 5: 2"});

    Following g;
    auto [other, other_facts] = g.window(6, frame_of(800, 60, 400, 300));
    // An empty value stands for a role that cannot be read: the handler warns once, and the parent
    // still gets the focus.
    other_facts->drawer_or_sheet.reset();
    g.window_manager->associated[2] = {6};
    g.window_manager->under_pointer = 2;
    DebugLog warnings;
    g.move({1000, 400});
    EXPECT_EQ(g.focused(), std::vector<Entity>{g.b});
    EXPECT_EQ(warnings.starting("warning: getting role 6").size(), 1u);
}

}  // namespace
}  // namespace korvix_engine::focus::tests
