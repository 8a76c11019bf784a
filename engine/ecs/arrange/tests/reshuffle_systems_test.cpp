// Reshuffle and keep-visible on hand-built models: which strip moves where,
// when a command's manual offset holds, and which strips are left alone.

#include <gtest/gtest.h>

#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/tests/layout_chain_fixture.h"

namespace korvix_engine::arrange {
namespace {

using testing::LayoutChain;

// f (1,400 wide) then a (800 wide) on a 1,512-point display.
struct WideStrip : testing::TwoColumns {
    // On the 1,512-point display f takes strip columns 0 to 1,400 and a takes 1,400 to 2,200, so
    // with the strip at 0 only 112 points of a show.
    layout::Entity f = first;
    layout::Entity a = second;

    WideStrip() : TwoColumns(1400, 800) {}
    // Inserts the request and runs exactly one frame, so whatever a test checks after it must have
    // happened within that frame.
    void mark(auto marker, layout::Entity w) {
        chain.world().insert(w, marker);
        chain.frame();
    }
};

TEST(ReshuffleLayoutStrip, ScrollsTheStripByTheSmallestMoveThatShowsTheWindow) {
    WideStrip s;
    s.mark(model::ReshuffleAroundMarker{}, s.a);
    // The request is used up in the frame that answers it; left on the window, it would ask again
    // in the next one.
    EXPECT_FALSE(s.chain.has<model::ReshuffleAroundMarker>(s.a));
    // a's left goes from 1,400 to 712 (1,512 − 800): the strip moves left by 688.
    EXPECT_EQ(s.chain.reposition_target(s.strip), (layout::Point{-688, 24}));
}

TEST(ReshuffleLayoutStrip, CentringNeverWithoutContinuousSwipeStartsAStripThatFitsAtTheLeftEdge) {
    // Both columns together are 1,200 wide and fit on the display. Window b already shows in full
    // at 300 to 900, so the move from −300 to 0 comes from these options and not from b being out
    // of view.
    config::MainOptions options;
    options.center_mode = core::CenterMode::Never;
    options.continuous_swipe = false;
    LayoutChain chain(options);
    layout::Entity a = chain.window(-300, 24, 600, 1000);
    layout::Entity b = chain.window(300, 24, 600, 1000);
    layout::Entity strip = chain.strip({layout::StripColumn::single(a), layout::StripColumn::single(b)}, {-300, 24});
    // These frames let the strip settle before the request arrives, because a strip that has only
    // just become active does not move for a reshuffle.
    chain.frame();
    chain.frame();
    chain.world().insert(b, model::ReshuffleAroundMarker{});
    chain.frame();
    EXPECT_EQ(chain.reposition_target(strip), (layout::Point{0, 24}));
}

TEST(ReshuffleLayoutStrip, ANewlyActiveWorkspaceKeepsItsOffset) {
    WideStrip s;
    // The marker is taken off, a frame passes, and it is put back together with the request. The
    // frame run by mark therefore sees it as newly added.
    s.chain.world().remove<model::ActiveWorkspaceMarker>(s.strip);
    s.chain.frame();
    s.chain.world().insert(s.strip, model::ActiveWorkspaceMarker{});
    s.mark(model::ReshuffleAroundMarker{}, s.a);
    EXPECT_FALSE(s.chain.has<model::ReshuffleAroundMarker>(s.a));
    // Window a is still mostly off the display here, so the missing target shows that the strip
    // kept its offset on purpose.
    EXPECT_FALSE(s.chain.reposition_target(s.strip));
}

TEST(ReshuffleLayoutStrip, AParkedVirtualRowIsNotPulledOntoTheDisplay) {
    WideStrip s;
    // This component marks the strip as a row that is not shown. The request on its window is
    // still used up, but it must not scroll the strip.
    s.chain.world().insert(s.strip, model::PreviousStripPosition{});
    s.mark(model::ReshuffleAroundMarker{}, s.a);
    EXPECT_FALSE(s.chain.has<model::ReshuffleAroundMarker>(s.a));
    EXPECT_FALSE(s.chain.reposition_target(s.strip));
}

TEST(ReshuffleLayoutStrip, AManualOffsetHoldsWhileTheColumnsMatchAndTheWindowShows) {
    struct Case {
        const char* name;
        // Index 0 stands for window a and any other index for b.
        std::vector<std::pair<int, std::int32_t>> recorded;  // column index, extent
        std::int32_t strip_x;
        bool kept;
    };
    // The real columns are 800 and 600 wide. The first case is off by 2 and 1 and still matches,
    // while one extent off by 3 is enough to drop the offset. In the last case the extents match,
    // but a starts at −100 and is cut off at the left.
    const Case cases[] = {
        {"within 2 points", {{0, 802}, {1, 599}}, 0, true},
        {"3 points off", {{0, 803}, {1, 600}}, 0, false},
        {"a column less", {{0, 800}}, 0, false},
        {"window partly off screen", {{0, 800}, {1, 600}}, -100, false},
    };
    for (const Case& c : cases) {
        LayoutChain chain;
        layout::Entity a = chain.window(c.strip_x, 24, 800, 1000);
        layout::Entity b = chain.window(c.strip_x + 800, 24, 600, 1000);
        layout::Entity strip = chain.strip({layout::StripColumn::single(a), layout::StripColumn::single(b)}, {c.strip_x, 24});
        chain.frame();
        chain.frame();
        model::ManualStripOffset manual;
        for (auto [column, extent] : c.recorded) manual.column_extents.push_back({column == 0 ? a : b, extent});
        chain.world().insert(strip, manual);
        chain.world().insert(a, model::ReshuffleAroundMarker{});
        chain.frame();
        EXPECT_EQ(chain.has<model::ManualStripOffset>(strip), c.kept) << c.name;
        // A kept offset and a strip move exclude each other. In the second and third cases a is in
        // full view at 0 to 800, yet the strip still gets a target once the manual offset is gone.
        EXPECT_EQ(chain.reposition_target(strip).has_value(), !c.kept) << c.name;
    }
}

TEST(EnsureVisibleInStrip, SnappedMovesTheStripAtOnceAndCancelsItsAnimation) {
    WideStrip s;
    // Both components are leftovers the snap has to clear: a move under way to −5, and a manual
    // offset that no longer describes where the strip stands.
    s.chain.world().insert(s.strip, model::RepositionMarker{-5, 24}, model::ManualStripOffset{});
    s.mark(model::EnsureVisibleMarker{true}, s.a);
    EXPECT_FALSE(s.chain.has<model::EnsureVisibleMarker>(s.a));
    EXPECT_EQ(s.chain.position(s.strip), (layout::Point{-688, 24}));
    EXPECT_FALSE(s.chain.reposition_target(s.strip));
    EXPECT_FALSE(s.chain.has<model::ManualStripOffset>(s.strip));
    // The strip's windows follow in the same frame.
    EXPECT_EQ(s.chain.reposition_target(s.a), (layout::Point{712, 24}));
}

TEST(EnsureVisibleInStrip, UnsnappedAnimatesTheStripAndAVisibleWindowMovesNothing) {
    WideStrip s;
    s.mark(model::EnsureVisibleMarker{false}, s.a);
    EXPECT_EQ(s.chain.reposition_target(s.strip), (layout::Point{-688, 24}));
    // The strip's own position is untouched after this frame, since an unsnapped request only
    // queues the move.
    EXPECT_EQ(s.chain.position(s.strip), (layout::Point{0, 24}));

    // Window f spans 0 to 1,400 and lies wholly inside the 1,512 points, so its request is used up
    // without a move.
    WideStrip visible;
    visible.mark(model::EnsureVisibleMarker{false}, visible.f);
    EXPECT_FALSE(visible.chain.has<model::EnsureVisibleMarker>(visible.f));
    EXPECT_FALSE(visible.chain.reposition_target(visible.strip));
}

TEST(EnsureVisibleInStrip, APendingStripMoveCountsAsTheStripsOffset) {
    WideStrip s;
    // The strip is already on its way to showing a: nothing more to do, so a
    // command's manual offset stays.
    s.chain.world().insert(s.strip, model::RepositionMarker{-688, 24}, model::ManualStripOffset{});
    // Measured from the pending −688, a stands at 712 to 1,512 and just fits. Measured from the
    // strip's present position it would be out of view, and the manual offset would be dropped.
    s.mark(model::EnsureVisibleMarker{false}, s.a);
    EXPECT_TRUE(s.chain.has<model::ManualStripOffset>(s.strip));
    EXPECT_EQ(s.chain.reposition_target(s.strip), (layout::Point{-688, 24}));
}

}  // namespace
}  // namespace korvix_engine::arrange
