// After a focus change: the active strip scrolls to the window, centring it
// first when the centring mode says so, and the pointer follows to where the
// window will show.

#include <gtest/gtest.h>

#include "engine/ecs/focus/tests/focus_fixture.h"

namespace korvix_engine::focus::tests {
namespace {

using model::RepositionMarker;
using model::ReshuffleAroundMarker;

// A strip of two columns on the 1440-wide display: A (700 wide) then W.
struct Centring : FocusFixture {
    Entity a, w;
    // W starts where A ends, so `a_width` sets both W's left edge and the width of the strip's
    // content, a_width + 601. W's odd width makes the halves in the expected positions visible,
    // and so the way they are rounded.
    explicit Centring(const std::string& options, std::int32_t a_width = 700, std::int32_t w_width = 601)
        : FocusFixture("[options]\n" + options) {
        a = tiled(1, frame_of(0, 25, a_width, 875)).first;
        w = tiled(2, frame_of(a_width, 25, w_width, 875)).first;
    }
    // The marker's observers run inside `focus`; centring and the pointer are systems, so they
    // need the frame that follows.
    void focus_w() {
        focus(w);
        frame();
    }
    // Copies the marker out, so that a test can compare it with an expected position or with none
    // in one expression.
    std::optional<RepositionMarker> centred() {
        const RepositionMarker* marker = world().get<RepositionMarker>(w);
        return marker ? std::optional(*marker) : std::nullopt;
    }
    bool reshuffled() { return world().has<ReshuffleAroundMarker>(w); }
};

TEST(Autocenter, CentresByTheModeAndAlwaysScrollsToTheWindow) {
    struct Case {
        const char* name;
        std::string options;
        std::int32_t a_width;
        bool centred;
    };
    // The overflow pair sits on the boundary: 839 + 601 = 1440 just fills the display and is not
    // centred, 840 + 601 = 1441 is.
    const Case cases[] = {
        {"never", "center_mode = \"never\"\n", 1000, false},
        {"always", "center_mode = \"always\"\n", 100, true},
        {"overflow with content narrower than the display", "center_mode = \"overflow\"\n", 839, false},
        {"overflow with content one point wider", "center_mode = \"overflow\"\n", 840, true},
        {"auto_center alone means always", "auto_center = true\n", 100, true},
    };
    for (const Case& c : cases) {
        Centring t(c.options, c.a_width);
        t.focus_w();
        // Centring W gives (1440 - 601) / 2 = 419.5, rounded up to 420; its top stays at 25, under
        // the menu bar.
        EXPECT_EQ(t.centred(), c.centred ? std::optional(RepositionMarker{420, 25}) : std::nullopt) << c.name;
        // The scroll is asked for in the modes that leave W uncentred too, since W may lie partly
        // outside the display.
        EXPECT_TRUE(t.reshuffled()) << c.name;
    }
}

TEST(Autocenter, StandsBackForThePointerHeldWindowsStartUpTabsFixedLayoutsAndRestoredFocus) {
    struct Case {
        const char* name;
        std::function<void(Centring&)> set_up;
    };
    // The hold is on A while the focus goes to W, so a window held elsewhere is enough to stop the
    // centring.
    const Case cases[] = {
        {"focus caused by the pointer",
         [](Centring& t) {
             // Both parts are set before the focus, as they would be when the pointer asked for
             // it; 2 is the window id W was made with.
             t.world().resource_mut<model::SkipReshuffle>()->skip = true;
             t.world().resource_mut<model::FocusFollowsMouseId>()->window_id = 2;
         }},
        {"a window held by the mouse", [](Centring& t) { t.world().spawn(model::MouseHeldMarker{t.a}); }},
        {"start-up", [](Centring& t) { t.world().insert_resource(model::Initializing{}); }},
        {"a tab", [](Centring& t) {
             EXPECT_TRUE(t.layout_strip().replace_columns({layout::StripColumn::tabs({t.a, t.w})}).ok());
         }},
        {"a grid", [](Centring& t) { t.layout_strip().layout_mode = core::LayoutMode::Grid; }},
        {"a fixed layout's focus view",
         [](Centring& t) {
             // `fixed` is empty until emplaced, so it has to be filled before its focus can be
             // set.
             t.layout_strip().fixed.emplace();
             t.layout_strip().fixed->focus = t.a;
         }},
        {"a row switch restoring this window's focus",
         [](Centring& t) { t.world().spawn(model::RestoreFocusMarker{t.w}); }},
    };
    for (const Case& c : cases) {
        // With the mode at "always" W would be centred and scrolled to, so only the case's set-up
        // can account for both being absent.
        Centring t("center_mode = \"always\"\n");
        c.set_up(t);
        t.focus_w();
        EXPECT_FALSE(t.centred()) << c.name;
        EXPECT_FALSE(t.reshuffled()) << c.name;
    }
}

// Focus handed over to the display beside: its strip is the active one at
// once, the active display only once the system says so. The window is
// centred on its strip's display (at 1440 + (1920 - 1000) / 2), not moved
// onto the display it left.
TEST(Autocenter, CentresOnTheActiveStripsOwnDisplay) {
    Centring t("center_mode = \"always\"\n");
    const Entity beside = t.model.display(2, frame_of(1440, 0, 1920, 1080));
    const Entity strip = t.model.strip(beside, 8, 0, {});
    const Entity v = t.tiled(3, frame_of(1440, 24, 1000, 1000), strip).first;
    // Only the strip's side of the hand-over is staged: the marker leaves the first display's
    // strip, while that display stays the active one. Focusing `v` then makes its own strip
    // active.
    t.world().remove<model::ActiveWorkspaceMarker>(t.strip);
    t.focus(v);
    t.frame();
    const RepositionMarker* centred = t.world().get<RepositionMarker>(v);
    ASSERT_NE(centred, nullptr);
    // 1440 + 460 = 1900. Centring on the first display would have given (1440 - 1000) / 2 = 220
    // instead.
    EXPECT_EQ(*centred, (RepositionMarker{1900, 24}));
    EXPECT_TRUE(t.world().has<ReshuffleAroundMarker>(v));
}

TEST(MouseFollowsFocus, GoesWhereTheStripWillShowTheWindow) {
    {
        Centring t("mouse_follows_focus = true\ncenter_mode = \"never\"\n");
        t.focus_w();
        // W at 700..1301 in a strip at the origin; below the 25-point menu bar.
        EXPECT_EQ(t.window_manager->warps, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1000, 462}}));
    }
    {
        Centring t("mouse_follows_focus = true\ncenter_mode = \"never\"\n");
        // The strip has a move pending but not yet carried out. The pointer must aim at where that
        // move will bring the window, 1000 - 500 = 500, not at where it stands now.
        t.world().insert(t.strip, RepositionMarker{-500, 0});
        t.focus_w();
        EXPECT_EQ(t.window_manager->warps, (std::vector<std::pair<std::int32_t, std::int32_t>>{{500, 462}}));
    }
    {
        // Centred: the pointer goes to the window's centred frame, 420..1021.
        Centring t("mouse_follows_focus = true\ncenter_mode = \"always\"\n");
        t.focus_w();
        // (420 + 1021) / 2 = 720.5, again with the half dropped. The position comes from the
        // marker the centring inserted in the same frame, which is why the pointer's system runs
        // after it.
        EXPECT_EQ(t.window_manager->warps, (std::vector<std::pair<std::int32_t, std::int32_t>>{{720, 462}}));
    }
    {
        // A grid does not centre, but the pointer still follows.
        Centring t("mouse_follows_focus = true\ncenter_mode = \"never\"\n");
        t.layout_strip().layout_mode = core::LayoutMode::Grid;
        t.focus_w();
        // Only the number of warps is checked, not where the pointer went.
        EXPECT_EQ(t.window_manager->warps.size(), 1u);
    }
}

TEST(MouseFollowsFocus, StaysPutWhenOffForThePointersOwnFocusDuringASwipeAndForFloatingWindows) {
    {
        Centring t("center_mode = \"never\"\n");
        t.focus_w();
        EXPECT_TRUE(t.window_manager->warps.empty()) << "the option is off";
    }
    {
        Centring t("mouse_follows_focus = true\n");
        t.world().resource_mut<model::SkipReshuffle>()->skip = true;
        t.world().resource_mut<model::FocusFollowsMouseId>()->window_id = 2;
        t.focus_w();
        EXPECT_TRUE(t.window_manager->warps.empty()) << "the pointer caused the focus";
    }
    {
        Centring t("mouse_follows_focus = true\n");
        t.world().insert(t.strip, model::Scrolling{{}, 0, 0, true});
        // Created before the focus, so that the lines of the frame under test are captured.
        DebugLog log;
        t.focus_w();
        EXPECT_TRUE(t.window_manager->warps.empty()) << "a swipe";
        // The log line shows that the swipe itself held the pointer back; an empty list of warps
        // alone could have other causes.
        EXPECT_EQ(log.starting("debug: Suppressing").size(), 1u);
    }
    {
        Centring t("mouse_follows_focus = true\n");
        // Made with `window` and not `tiled`, so it is appended to no column and has no place in a
        // strip to aim at.
        const Entity floating = t.window(3, frame_of(300, 300, 400, 300)).first;
        t.world().insert(floating, model::Unmanaged{model::Unmanaged::Floating});
        t.focus(floating);
        t.frame();
        EXPECT_TRUE(t.window_manager->warps.empty()) << "a floating window is in no strip";
    }
}

}  // namespace
}  // namespace korvix_engine::focus::tests
