// Windows leaving the strips and coming back: floating, minimising, hiding,
// closing, and the window that takes the focus over.

#include <gtest/gtest.h>

#include "engine/ecs/tests/observer_fixture.h"

namespace korvix_engine::testing {
namespace {

using layout::StackEntry;
using layout::StripColumn;
using model::Unmanaged;

// ---- Minimising, hiding and coming back ---------------------------------------------

TEST(WindowStates, AMinimisedWindowReturnsToItsColumnOrTheEndOfAShrunkStrip) {
    // Four columns of 400 points each, so that the window taken out has neighbours on both sides
    // and its old place can be told from the end of the strip.
    ObserverFixture f;
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 400, 1080));
    auto [b, fb] = f.tiled(2, frame_of(400, 0, 400, 1080));
    auto [c, fc] = f.tiled(3, frame_of(800, 0, 400, 1080));
    auto [d, fd] = f.tiled(4, frame_of(1200, 0, 400, 1080));

    f.send(ev::WindowMinimized{3});
    f.frame();
    EXPECT_EQ(f.heads(), (std::vector<Entity>{a, b, d}));
    ASSERT_TRUE(f.world().has<Unmanaged>(c));
    EXPECT_EQ(f.world().get<Unmanaged>(c)->reason, Unmanaged::Minimized);
    // The saved place is Space 7, column 2, row 0. It is recorded as the window leaves, because
    // the strip itself no longer knows it afterwards.
    EXPECT_EQ(*f.world().get<model::PreviousManagedStrip>(c), (model::PreviousManagedStrip{7, 2, 0}));

    f.send(ev::WindowDeminimized{3});
    f.frame();
    EXPECT_EQ(f.heads(), (std::vector<Entity>{a, b, c, d})) << "back at column 2";
    EXPECT_FALSE(f.world().has<Unmanaged>(c));
    EXPECT_FALSE(f.world().has<model::PreviousManagedStrip>(c));
    // Two columns of 400 stand before it, so it goes to x = 800, the place it had before.
    EXPECT_EQ(*f.world().get<model::RepositionMarker>(c), (model::RepositionMarker{800, 0}));
    EXPECT_EQ(f.world().get<model::VerifyWindowPosition>(c)->attempts, 3);
    EXPECT_TRUE(f.world().has<model::ReshuffleAroundMarker>(c));

    f.send(ev::WindowMinimized{3});
    f.frame();
    // The windows are taken straight out of the strip, without events. Only d is left, so the
    // saved column 2 lies past the end and the window is appended.
    for (Entity gone : {a, b}) f.layout_strip().remove_window(gone);
    f.send(ev::WindowDeminimized{3});
    f.frame();
    EXPECT_EQ(f.heads(), (std::vector<Entity>{d, c})) << "the strip shrank to one column: appended";
}

TEST(WindowStates, MinimisingTheFocusedWindowFocusesTheHeadNearestTheCentre) {
    ObserverFixture f;
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 200, 1080));
    auto [b, fb] = f.tiled(2, frame_of(800, 0, 200, 1080));
    auto [c, fc] = f.tiled(3, frame_of(1600, 0, 200, 1080));
    // Set beforehand so that the last check can see it cleared when the focus is handed over.
    f.world().resource_mut<model::FocusFollowsMouseId>()->window_id = 1;

    f.send(ev::WindowMinimized{3});  // not focused: the focus stays where it is
    f.frame();
    EXPECT_TRUE(f.focus_requests.empty());

    // Window 3 has left the strip by now, so b is the one head still there once a is minimised.
    f.world().insert(a, model::FocusedMarker{});
    f.send(ev::WindowMinimized{1});
    f.frame();
    ASSERT_EQ(f.focused_windows(), std::vector<Entity>{b});
    EXPECT_TRUE(f.focus_requests.front().raise);
    EXPECT_FALSE(f.world().resource<model::FocusFollowsMouseId>()->window_id);
}

// A stack shown as tabs keeps the focus within its own column. The display is 1920 wide, with its
// centre at 960: the other column is centred at 1200 and the stack at 400, so a choice by nearness
// to the centre would pick the wrong window.
TEST(WindowStates, AFocusedWindowInATabbedStackHandsTheFocusToItsNeighbourEntry) {
    struct Case {
        int minimised;  // 0: the first entry, 1: the second
        int focused;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}}) {
        ObserverFixture f;
        auto [top, ft] = f.window(1, frame_of(0, 0, 800, 540));
        auto [bottom, fb] = f.window(2, frame_of(0, 540, 800, 540));
        auto [other, fo] = f.tiled(3, frame_of(800, 0, 800, 1080));
        layout::LayoutStrip& strip = f.layout_strip();
        // The order matters: bottom has to stand directly after top, since merging puts it into
        // the column before it. The tabbed form is switched on only once the stack exists.
        strip.insert_window_at(0, top);
        strip.insert_window_at(1, bottom);
        ASSERT_TRUE(strip.merge_into_previous(bottom).ok());
        ASSERT_EQ(strip.toggle_tabbed_stack(top), true);
        const Entity entries[] = {top, bottom};
        f.world().insert(entries[c.minimised], model::FocusedMarker{});
        // Window ids start at 1, so entry 0 is window 1 and entry 1 is window 2.
        f.send(ev::WindowMinimized{static_cast<platform::WindowId>(c.minimised + 1)});
        f.frame();
        EXPECT_EQ(f.focused_windows(), std::vector<Entity>{entries[c.focused]}) << "minimised entry " << c.minimised;
    }
}

// Unlike the tabbed stack above, a group of native tabs gets no focus request when its front
// window is minimised, although that window had the focus. The column stays, with b as its head.
TEST(WindowStates, MinimisingAWindowOfATabGroupMovesNoFocus) {
    ObserverFixture f;
    auto [a, fa] = f.window(1, frame_of(0, 0, 800, 1080));
    auto [b, fb] = f.window(2, frame_of(0, 0, 800, 1080));
    auto [other, fo] = f.tiled(3, frame_of(800, 0, 800, 1080));
    f.layout_strip().insert_tabs_at(0, {a, b});
    f.world().insert(a, model::FocusedMarker{});
    f.send(ev::WindowMinimized{1});
    f.frame();
    EXPECT_TRUE(f.focus_requests.empty());
    EXPECT_EQ(f.heads(), (std::vector<Entity>{b, other}));
}

TEST(WindowStates, HidingAnApplicationSparesFloatingWindowsAndShowingItBringsBackOnlyTheHidden) {
    ObserverFixture f;
    auto [tiled, ft] = f.tiled(1, frame_of(0, 0, 800, 1080));
    auto [floating, ff] = f.window(2, frame_of(900, 100, 400, 300));
    // This window was never put into a strip; the marker is set by hand and its reason, Floating,
    // is what spares it below.
    f.world().insert(floating, Unmanaged{Unmanaged::Floating});
    f.frame();

    f.send(ev::ApplicationHidden{100});
    f.send(ev::ApplicationHidden{555});  // no such application: a warning only
    f.frame();
    EXPECT_EQ(f.world().get<Unmanaged>(tiled)->reason, Unmanaged::Hidden);
    // The reason has to survive the hiding. Showing the application brings back windows whose
    // reason is Hidden, so a floating window marked Hidden would be tiled at that point.
    EXPECT_EQ(f.world().get<Unmanaged>(floating)->reason, Unmanaged::Floating);
    EXPECT_TRUE(f.heads().empty());

    f.send(ev::ApplicationVisible{100});
    f.frame();
    EXPECT_FALSE(f.world().has<Unmanaged>(tiled));
    EXPECT_EQ(f.world().get<Unmanaged>(floating)->reason, Unmanaged::Floating);
    EXPECT_EQ(f.heads(), std::vector<Entity>{tiled});
}

// A window holds one Unmanaged marker with one reason, so Minimized replaces Floating. Coming back
// removes the marker, nothing remembers that the window floated, and it joins the strip.
TEST(WindowStates, AFloatingWindowThatIsMinimisedComesBackTiled) {
    ObserverFixture f;
    auto [w, facts] = f.window(1, frame_of(100, 100, 400, 300));
    f.world().insert(w, Unmanaged{Unmanaged::Floating});
    f.send(ev::WindowMinimized{1});
    f.frame();
    EXPECT_EQ(f.world().get<Unmanaged>(w)->reason, Unmanaged::Minimized);
    f.send(ev::WindowDeminimized{1});
    f.frame();
    EXPECT_FALSE(f.world().has<Unmanaged>(w));
    EXPECT_EQ(f.heads(), std::vector<Entity>{w});
}

TEST(WindowStates, ReturningWithoutItsStripGoesToTheActiveStripByIndexOrByCentre) {
    ObserverFixture f;
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 400, 1080));
    auto [b, fb] = f.tiled(2, frame_of(800, 0, 400, 1080));
    auto [c, fc] = f.tiled(3, frame_of(1600, 0, 300, 1080));

    auto [saved, fs] = f.window(4, frame_of(0, 0, 100, 100));
    // No strip belongs to Space 99, so only the column of the saved place, 1, can still be used,
    // and it is applied to the active strip.
    f.world().insert(saved, model::PreviousManagedStrip{99, 1, 0}, Unmanaged{Unmanaged::Minimized});
    // Removing the marker is what sends a window back. The strip is checked without a frame in
    // between, so the insertion happens at the removal itself.
    f.world().remove<Unmanaged>(saved);
    EXPECT_EQ(f.heads(), (std::vector<Entity>{a, saved, b, c})) << "strip 99 is gone: its saved index";

    auto [centred, fcen] = f.window(5, frame_of(1100, 0, 200, 1080));  // centre 1200
    // With no saved place, the centre decides. The heads are centred at 200 (a), 50 (saved), 1000
    // (b) and 1750 (c); only c lies beyond 1200, so the window goes in before it.
    f.world().insert(centred, Unmanaged{Unmanaged::Minimized});
    f.world().remove<Unmanaged>(centred);
    EXPECT_EQ(f.heads(), (std::vector<Entity>{a, saved, b, centred, c})) << "before the head centred at 1750";
}

// The saved place names row 1, which is not shown. The window rejoins that row, but is not moved
// on screen, unlike a window returning to the active strip.
TEST(WindowStates, ReturningToAnInactiveStripLeavesTheWindowWhereItIs) {
    ObserverFixture f;
    const Entity row = f.model.strip(f.display, 7, 1, {});
    auto [w, facts] = f.window(1, frame_of(0, 0, 400, 300));
    f.world().insert(w, model::PreviousManagedStrip{7, 0, 1}, Unmanaged{Unmanaged::Hidden});
    f.world().remove<Unmanaged>(w);
    EXPECT_EQ(f.heads(row), std::vector<Entity>{w});
    EXPECT_TRUE(f.heads().empty());
    // The frame gives later work its chance to run, so a marker missing afterwards was really not
    // asked for.
    f.frame();
    EXPECT_FALSE(f.world().has<model::RepositionMarker>(w));
    EXPECT_FALSE(f.world().has<model::VerifyWindowPosition>(w));
}

// The entry wins over the window's own frame. Its centre, 1150, would put it after a, centred at
// 200, yet index 0 puts it first; half of the 1920 usable points gives the width of 960.
TEST(WindowStates, WindowEntriesSetTheWidthOverTheUsableAreaAndTheColumn) {
    ObserverFixture f("[windows.wide]\ntitle = \".*\"\nwidth = 0.5\nindex = 0\n");
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 400, 1080));
    auto [w, facts] = f.window(2, frame_of(1000, 0, 300, 300));
    f.world().insert(w, Unmanaged{Unmanaged::Minimized});
    f.world().remove<Unmanaged>(w);
    f.frame();
    EXPECT_EQ(f.heads(), (std::vector<Entity>{w, a}));
    EXPECT_EQ(*f.world().get<model::ResizeMarker>(w), (model::ResizeMarker{960, 1080}));
}

TEST(WindowStates, NothingComesBackWhileStartingOrForAClosedWindow) {
    ObserverFixture f;
    auto [w, facts] = f.window(1, frame_of(0, 0, 400, 300));
    f.world().insert_resource(model::Initializing{});
    // The marker is set and removed again in each half, because it is the removal that would bring
    // the window back.
    f.world().insert(w, Unmanaged{Unmanaged::Minimized});
    f.world().remove<Unmanaged>(w);
    EXPECT_TRUE(f.heads().empty());

    f.world().remove_resource<model::Initializing>();
    // The fake window shares these facts, so from now on it reports itself as closed.
    facts->valid = false;
    f.world().insert(w, Unmanaged{Unmanaged::Minimized});
    f.world().remove<Unmanaged>(w);
    EXPECT_TRUE(f.heads().empty());
}

// ---- Floating -------------------------------------------------------------------------

TEST(Floating, AWindowThatWouldTileIsFittedIntoTheDisplay) {
    ObserverFixture f;
    auto [w, facts] = f.tiled(1, frame_of(0, 0, 3000, 2000));
    f.world().insert(w, Unmanaged{Unmanaged::Floating});
    f.frame();
    EXPECT_TRUE(f.heads().empty());
    EXPECT_EQ(*f.world().get<model::ResizeMarker>(w), (model::ResizeMarker{1536, 864}));
    EXPECT_EQ(*f.world().get<model::RepositionMarker>(w), (model::RepositionMarker{32, 32}));
}

TEST(Floating, AWindowOnAHiddenRowKeepsItsFrameAndAFloatingKindIsLeftAlone) {
    ObserverFixture f;
    const Entity row = f.model.strip(f.display, 7, 1, {});
    // The frame is as oversized as in the test before, so missing markers come from the hidden
    // row, or from the subrole below, and not from a size that already fits.
    auto [hidden, fh] = f.tiled(1, frame_of(0, 0, 3000, 2000), row);
    f.world().insert(hidden, Unmanaged{Unmanaged::Floating});
    EXPECT_TRUE(f.heads(row).empty());

    auto [panel, fp] = f.tiled(2, frame_of(0, 0, 3000, 2000));
    // The subrole has to be set before the marker goes in, because the insertion is when the
    // window is looked at.
    fp->subrole = "AXFloatingWindow";
    f.world().insert(panel, Unmanaged{Unmanaged::Floating});
    f.frame();
    for (Entity w : {hidden, panel}) {
        EXPECT_FALSE(f.world().has<model::ResizeMarker>(w));
        EXPECT_FALSE(f.world().has<model::RepositionMarker>(w));
    }
}

TEST(Floating, AGridEntryPlacesTheWindowInItsCell) {
    // The grid reads as 2 columns and 1 row, starting at column 1, row 0, and spanning 1 by 1. On
    // a 1920 by 1080 display each column is 960 wide, so the window gets the right half.
    ObserverFixture f("[windows.right]\ntitle = \".*\"\nfloating = true\ngrid = \"2:1:1:0:1:1\"\n");
    auto [w, facts] = f.window(1, frame_of(0, 0, 400, 300));
    f.world().insert(w, Unmanaged{Unmanaged::Floating});
    f.frame();
    EXPECT_EQ(*f.world().get<model::RepositionMarker>(w), (model::RepositionMarker{960, 0}));
    EXPECT_EQ(*f.world().get<model::ResizeMarker>(w), (model::ResizeMarker{960, 1080}));
}

// ---- Closing and titles -----------------------------------------------------------------

TEST(WindowDestroyed, ClosedWindowsGoAndWindowsThatOnlyChangedSpaceStay) {
    ObserverFixture f;
    auto [a, fa] = f.tiled(1, frame_of(0, 0, 200, 1080));
    auto [b, fb] = f.tiled(2, frame_of(800, 0, 200, 1080));
    auto [moved, fm] = f.tiled(3, frame_of(1600, 0, 200, 1080));
    f.world().insert(a, model::FocusedMarker{});
    // The history of Space 7 names a as its last tiled window. The entry must be cleared with the
    // window, or it would keep pointing at an entity that is gone.
    f.world().resource_mut<model::FocusHistory>()->strips[7] = {a, std::nullopt};

    // Window 3 is still valid, so this notice only means that it left the Space. Window 1 is made
    // invalid before its own notice, which is what turns the same kind of notice into a closing.
    f.send(ev::WindowDestroyed{3, platform::WindowDestroySource::SpaceNotification});
    fa->valid = false;
    f.send(ev::WindowDestroyed{1, platform::WindowDestroySource::SpaceNotification});
    // Both reports of window 1 are handled in one frame, so the second finds it already closed and
    // must change nothing. Id 42 belongs to no window.
    f.send(ev::WindowDestroyed{1, platform::WindowDestroySource::Accessibility});  // a second report
    f.send(ev::WindowDestroyed{42, platform::WindowDestroySource::Accessibility});
    f.frame();

    EXPECT_TRUE(f.world().is_alive(moved));
    EXPECT_FALSE(f.world().is_alive(a));
    EXPECT_EQ(f.heads(), (std::vector<Entity>{b, moved}));
    // Of the heads left, b is centred at 900 and the other at 1700; b is nearer to the display's
    // centre at 960.
    EXPECT_EQ(f.focused_windows(), std::vector<Entity>{b});
    EXPECT_FALSE(f.world().resource<model::FocusHistory>()->strips.at(7).tiled);
}

TEST(WindowDestroyed, AWindowWithoutItsApplicationIsKept) {
    ObserverFixture f;
    auto facts = std::make_shared<WindowFacts>();
    facts->id = 9;
    // Spawned by hand, so that no application stands behind it; the report of its closing then
    // leaves it alive.
    const Entity orphan = f.world().spawn(model::Window{std::make_unique<testing::FakeWindow>(facts)},
                                          model::Position{}, model::Bounds{100, 100});
    f.send(ev::WindowDestroyed{9, platform::WindowDestroySource::Accessibility});
    f.frame();
    EXPECT_TRUE(f.world().is_alive(orphan));
}

TEST(WindowTitle, AChangeDropsTheCachedTitleOfThatWindowOnly) {
    ObserverFixture f;
    auto [a, fa] = f.window(1, frame_of(0, 0, 100, 100));
    auto [b, fb] = f.window(2, frame_of(0, 0, 100, 100));
    // The event carries just an id, so the handler can only drop the cached title. Id 77 matches
    // no window and is ignored.
    f.send(ev::WindowTitleChanged{2});
    f.send(ev::WindowTitleChanged{77});
    f.frame();
    EXPECT_EQ(fa->title_invalidations, 0);
    EXPECT_EQ(fb->title_invalidations, 1);
}

}  // namespace
}  // namespace korvix_engine::testing
