// Frame commit on a hand-built model: moves and resizes glide to their targets
// and reach the windows, verification re-sends a bounded number of times, a
// resize that did not land is adopted, and the user's moves and resizes flow
// back into the model while the engine's own echoes change nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/frame_commit.h"
#include "engine/ecs/intake/frame_readback.h"
#include "engine/ecs/tests/clocked_model_app.h"
#include "engine/platform/own_frame_writes.h"

namespace korvix_engine::arrange {
namespace {

using namespace std::chrono_literals;
using namespace model;
using testing::frame_of;
namespace ev = platform::events;
namespace macos = platform::macos;

// The commit systems in their phases and order, on a manual clock.
struct CommitApp : testing::ClockedModelApp {
    Entity display;

    CommitApp() {
        app.add_systems(ecs::Phase::Update,
                        ecs::group(ecs::chain(ecs::system("window_resized_update_frame", intake::window_resized_update_frame),
                                              ecs::system("window_moved_update_frame", intake::window_moved_update_frame)),
                                   ecs::system("check_resize_timeout", intake::check_resize_timeout)));
        app.add_systems(ecs::Phase::PostUpdate,
                        ecs::group(ecs::chain(ecs::system("animate_entities", animate_entities),
                                              ecs::system("commit_window_position", commit_window_position),
                                              ecs::system("verify_window_position", verify_window_position)),
                                   ecs::chain(ecs::system("animate_resize_entities", animate_resize_entities),
                                              ecs::system("commit_window_size", commit_window_size))));
        display = model.display(1, frame_of(0, 0, 1728, 1117), true);
        app.update();  // the first frame has no time step
    }
    void speed(double value) {
        config::InnerConfig inner;
        inner.options.animation_speed = value;
        world().insert_resource(config::Config(inner));
    }
};

TEST(FrameCommit, UnsetSpeedLandsInTheFirstFrameWithTimeWithOneMove) {
    CommitApp t;
    auto [window, facts] = t.window(7, frame_of(0, 40, 800, 600));
    t.frame();  // settle what spawning changed
    facts->repositions.clear();

    t.world().insert(window, RepositionMarker{500, 100});
    t.frame(0ms);  // no time: no step
    EXPECT_EQ(*t.world().get<Position>(window), (Position{0, 40}));
    EXPECT_TRUE(t.world().has<RepositionMarker>(window));
    EXPECT_TRUE(facts->repositions.empty());

    t.frame();
    EXPECT_EQ(*t.world().get<Position>(window), (Position{500, 100}));
    EXPECT_FALSE(t.world().has<RepositionMarker>(window));
    ASSERT_EQ(facts->repositions.size(), 1u);
    EXPECT_EQ(facts->repositions[0].min, (layout::Point{500, 100}));
    EXPECT_EQ(facts->actual->min, (layout::Point{500, 100}));
}

TEST(FrameCommit, AnAnimatedMoveSendsEveryStepAndEndsOnTheTarget) {
    CommitApp t;
    t.speed(10);
    auto [window, facts] = t.window(7, frame_of(0, 40, 800, 600));
    Entity strip = t.model.strip(t.display, 1, 0, {});
    t.frame();
    facts->repositions.clear();

    t.world().insert(window, RepositionMarker{1000, 40});
    t.world().insert(strip, RepositionMarker{-300, 0});  // strips glide the same way
    int frames = 0;
    std::int32_t last_x = 0;
    while (t.world().has<RepositionMarker>(window) && frames < 100) {
        t.frame(100ms);
        ++frames;
        const std::int32_t x = t.world().get<Position>(window)->x;
        EXPECT_GT(x, last_x) << "frame " << frames;
        last_x = x;
    }
    EXPECT_GT(frames, 2);
    EXPECT_LT(frames, 100);
    EXPECT_EQ(*t.world().get<Position>(window), (Position{1000, 40}));
    EXPECT_EQ(facts->repositions.size(), std::size_t(frames)) << "one move per animated frame";
    EXPECT_EQ(*t.world().get<Position>(strip), (Position{-300, 0}));
    EXPECT_FALSE(t.world().has<RepositionMarker>(strip));
}

// With a display to the right, a full-size window parked at the first
// display's bottom right corner would pass mostly over the other display on
// its way, and on a Mac join that display's Space: it lands there at once. A
// glide that ends on the other display, or stays on the first, glides.
TEST(FrameCommit, AGlideThatWouldCrossAnotherDisplayOnItsWayLandsAtOnce) {
    struct Case {
        const char* name;
        layout::Point target;
        bool at_once;
    };
    const Case cases[] = {
        {"to the first display's corner", {1706, 1095}, true},
        {"onto the display beside", {1740, 36}, false},
        {"along the first display", {12, 600}, false},
    };
    for (const Case& c : cases) {
        CommitApp t;
        t.speed(10);
        t.model.display(2, frame_of(1728, 0, 1920, 1080));
        auto [window, facts] = t.window(7, frame_of(12, 49, 1704, 1056));
        t.frame();
        t.world().insert(window, RepositionMarker{c.target.x, c.target.y});
        t.frame(100ms);
        EXPECT_EQ(!t.world().has<RepositionMarker>(window), c.at_once) << c.name;
        if (c.at_once) {
            EXPECT_EQ(*t.world().get<Position>(window), (Position{c.target.x, c.target.y})) << c.name;
        }
    }
}

TEST(FrameCommit, WindowsTheEngineLeavesAloneGetNoMoveOrResize) {
    CommitApp t;
    auto [dragged, dragged_facts] = t.window(1, frame_of(0, 40, 800, 600));
    auto [disabled, disabled_facts] = t.window(2, frame_of(0, 40, 800, 600));
    auto [full, full_facts] = t.window(3, frame_of(0, 40, 800, 600));
    t.world().insert(dragged, ManualDrag{});
    t.world().insert(disabled, DisabledWindow{});
    t.world().insert(full, FullscreenExclusion{});
    t.frame();
    for (Entity e : {dragged, disabled, full}) t.world().insert(e, RepositionMarker{300, 300}, ResizeMarker{500, 500});
    t.frame();
    for (Entity e : {dragged, disabled, full}) EXPECT_EQ(*t.world().get<Position>(e), (Position{300, 300}));
    for (auto* facts : {&dragged_facts, &disabled_facts, &full_facts}) EXPECT_TRUE((*facts)->repositions.empty());
}

TEST(FrameCommit, ASizeIsSentWithItsShareOfTheDisplayTheWindowIsOn) {
    CommitApp t;
    Entity second = t.model.display(2, frame_of(1728, 0, 1200, 800));
    auto [here, here_facts] = t.window(1, frame_of(0, 40, 800, 600));
    auto [there, there_facts] = t.window(2, frame_of(1728, 40, 400, 600));
    t.model.strip(second, 5, 0, {layout::StripColumn::single(there)});
    t.frame();

    t.world().insert(here, ResizeMarker{864, 700});
    t.world().insert(there, ResizeMarker{600, 700});
    t.frame();
    EXPECT_EQ(*t.world().get<Bounds>(here), (Bounds{864, 700}));
    EXPECT_DOUBLE_EQ(t.world().get<WidthRatio>(here)->ratio, 0.5);  // the active display, 1728 wide
    EXPECT_DOUBLE_EQ(t.world().get<WidthRatio>(there)->ratio, 0.5);  // its own display, 1200 wide
    EXPECT_EQ(layout::width_of(*here_facts->actual), 864);
    EXPECT_EQ(layout::width_of(*there_facts->actual), 600);
}

TEST(FrameCommit, VerificationResendsAtMostItsCountOncePerFrame) {
    CommitApp t;
    auto [stubborn, stubborn_facts] = t.window(1, frame_of(0, 40, 800, 600));
    auto [willing, willing_facts] = t.window(2, frame_of(0, 40, 800, 600));
    stubborn_facts->obeys = false;
    t.frame();
    stubborn_facts->repositions.clear();
    willing_facts->repositions.clear();

    for (Entity e : {stubborn, willing}) t.world().insert(e, VerifyWindowPosition{3}, RepositionMarker{200, 100});
    t.frame();
    EXPECT_FALSE(t.world().has<VerifyWindowPosition>(willing)) << "it followed: checked once, done";
    EXPECT_EQ(willing_facts->repositions.size(), 1u);
    EXPECT_EQ(stubborn_facts->repositions.size(), 2u) << "the commit and the first re-send";
    t.frame();
    t.frame();
    EXPECT_EQ(stubborn_facts->repositions.size(), 4u) << "three re-sends in all";
    EXPECT_FALSE(t.world().has<VerifyWindowPosition>(stubborn));
    t.frame();
    EXPECT_EQ(stubborn_facts->repositions.size(), 4u);

    t.world().insert(stubborn, VerifyWindowPosition{0});
    t.frame();
    EXPECT_EQ(stubborn_facts->repositions.size(), 5u) << "a count of 0 still re-sends once";
    EXPECT_FALSE(t.world().has<VerifyWindowPosition>(stubborn));
}

// The echo filter's clock, standing still: every echo comes within its window.
struct StillClock final : macos::ClockPort {
    macos::Instant now() override { return {}; }
    void sleep_for(macos::Duration) override {}
};

TEST(FrameCommit, TheEchoFilterExpectsOneMoveBackForEachPositionWritten) {
    CommitApp t;
    StillClock clock;
    auto writes = std::make_shared<platform::OwnFrameWrites>(clock);
    t.world().insert_resource(OwnFrameWritesHandle{writes});
    auto [moved, moved_facts] = t.window(1, frame_of(0, 40, 800, 600));
    auto [in_place, in_place_facts] = t.window(2, frame_of(0, 40, 800, 600));
    auto [resized, resized_facts] = t.window(3, frame_of(0, 40, 800, 600));
    auto [stubborn, stubborn_facts] = t.window(4, frame_of(0, 40, 800, 600));
    stubborn_facts->obeys = false;
    t.frame();
    const auto echoes_taken = [&](macos::WindowId id) {
        int taken = 0;
        while (taken < 10 && writes->take_move_echo(id)) ++taken;
        return taken;
    };
    for (macos::WindowId id = 1; id <= 4; ++id) echoes_taken(id);

    t.world().insert(moved, RepositionMarker{300, 40});
    in_place_facts->frame = frame_of(500, 40, 800, 600);  // the cache already says so: nothing is written
    t.world().insert(in_place, RepositionMarker{500, 40});
    t.world().insert(resized, ResizeMarker{700, 600});
    t.world().insert(stubborn, RepositionMarker{200, 100}, VerifyWindowPosition{3});
    t.frame();
    EXPECT_EQ(echoes_taken(1), 1);
    EXPECT_EQ(echoes_taken(2), 0) << "no write, no echo";
    EXPECT_EQ(echoes_taken(3), 0) << "a size write's echoes are not taken out";
    EXPECT_TRUE(writes->is_echo(ev::WindowResized{3}));
    EXPECT_EQ(echoes_taken(4), 2) << "the commit and the re-send of verification";
}

TEST(FrameCommit, AResizeThatDidNotLandIsAdoptedAndWidensItsColumn) {
    CommitApp t;
    auto [top, top_facts] = t.window(1, frame_of(0, 40, 800, 300));
    auto [middle, middle_facts] = t.window(2, frame_of(0, 340, 800, 300));
    auto [bottom, bottom_facts] = t.window(3, frame_of(0, 640, 800, 200));
    t.model.strip(t.display, 1, 0,
                  {layout::StripColumn::stack({layout::StackEntry::single(top), layout::StackEntry::single(middle),
                                               layout::StackEntry::single(bottom)})},
                  true);
    t.frame();

    // The middle window refuses to become narrower than 800; the others obey.
    middle_facts->obeys = false;
    for (Entity e : {top, middle, bottom})
        t.world().insert(e, ResizeMarker{600, t.world().get<Bounds>(e)->height});
    t.frame();  // lands in the model, marker gone
    EXPECT_EQ(t.world().get<Bounds>(middle)->width, 600);
    t.frame();  // the read-back
    EXPECT_EQ(*t.world().get<Bounds>(middle), (Bounds{800, 300}));
    // The others follow (their resize lands in the same frame), each keeping its
    // own height so the stack keeps its split.
    EXPECT_EQ(*t.world().get<Bounds>(top), (Bounds{800, 300}));
    EXPECT_EQ(*t.world().get<Bounds>(bottom), (Bounds{800, 200}));
    EXPECT_EQ(layout::width_of(*top_facts->actual), 800);

    // One point off on both axes counts as landed.
    auto [close, close_facts] = t.window(4, frame_of(900, 40, 500, 500));
    t.frame();
    close_facts->obeys = false;
    close_facts->actual = frame_of(900, 40, 401, 399);
    t.world().insert(close, ResizeMarker{400, 400});
    t.frame();
    t.frame();
    EXPECT_EQ(*t.world().get<Bounds>(close), (Bounds{400, 400}));
    close_facts->actual = frame_of(900, 40, 402, 400);
    t.world().insert(close, ResizeMarker{400, 401});
    t.frame();
    t.frame();
    EXPECT_EQ(*t.world().get<Bounds>(close), (Bounds{402, 400})) << "two points off: the real size is adopted";
}

// Two columns the display's right edge held short, scrolled one wholly and one
// partly into view: no size goes out while the strip scrolls, and both go
// once it rests, though nothing moves then.
TEST(FrameCommit, AScrollingStripSizesTheWindowsItBroughtIntoViewOnceItRests) {
    CommitApp t;
    auto [whole, whole_facts] = t.window(1, frame_of(1600, 40, 600, 1000));
    auto [partly, partly_facts] = t.window(2, frame_of(1650, 40, 600, 1000));
    const Entity strip = t.model.strip(
        t.display, 1, 0, {layout::StripColumn::single(whole), layout::StripColumn::single(partly)}, true);
    t.frame();
    whole_facts->actual = whole_facts->frame = frame_of(1600, 40, 128, 1000);
    partly_facts->actual = partly_facts->frame = frame_of(1650, 40, 78, 1000);

    t.world().insert(strip, Scrolling{});
    t.world().get_mut<Position>(whole).set_if_neq(Position{900, 40});
    t.world().get_mut<Position>(partly).set_if_neq(Position{1500, 40});
    t.frame();
    EXPECT_EQ(layout::width_of(whole_facts->frame), 128) << "wholly in view while the strip scrolls";
    EXPECT_EQ(layout::width_of(partly_facts->frame), 78) << "partly in view while the strip scrolls";
    EXPECT_EQ(whole_facts->frame.min, (layout::Point{900, 40})) << "moved all the same";

    t.world().remove<Scrolling>(strip);
    t.frame();
    EXPECT_EQ(layout::width_of(whole_facts->frame), 600) << "wholly in view once the strip rests";
    EXPECT_EQ(layout::width_of(partly_facts->frame), 600) << "partly in view once the strip rests";
    EXPECT_EQ(partly_facts->frame.min, (layout::Point{1500, 40}));
}

TEST(FrameReadback, TheUsersMovesAreFollowedAndTheEnginesEchoesAreNot) {
    CommitApp t;
    auto [moving, moving_facts] = t.window(1, frame_of(0, 40, 800, 600));
    auto [user, user_facts] = t.window(2, frame_of(0, 40, 800, 600));
    auto [minimised, minimised_facts] = t.window(3, frame_of(0, 40, 800, 600));
    auto [floating, floating_facts] = t.window(4, frame_of(0, 40, 800, 600));
    t.world().insert(minimised, Unmanaged{Unmanaged::Minimized});
    t.world().insert(floating, Unmanaged{Unmanaged::Floating});
    t.world().insert(moving, RepositionMarker{1000, 40});
    t.speed(1);  // slow: the marker stays for the test
    t.frame();

    for (auto* facts : {&moving_facts, &user_facts, &minimised_facts, &floating_facts})
        (*facts)->actual = frame_of(50, 60, 800, 600);
    for (std::uint32_t id = 1; id <= 4; ++id) t.event(ev::WindowMoved{std::int32_t(id)});
    const Position moving_before = *t.world().get<Position>(moving);
    t.frame(0ms);
    EXPECT_EQ(*t.world().get<Position>(moving), moving_before) << "its own animation";
    EXPECT_EQ(*t.world().get<Position>(user), (Position{50, 60}));
    EXPECT_EQ(*t.world().get<Position>(minimised), (Position{0, 40}));
    EXPECT_EQ(*t.world().get<Position>(floating), (Position{50, 60}));
}

TEST(FrameReadback, AUsersResizeAtTheLeftEdgeKeepsTheRightEdgeWhereItWas) {
    CommitApp t;
    auto [left, left_facts] = t.window(1, frame_of(100, 40, 600, 1000));
    auto [right, right_facts] = t.window(2, frame_of(700, 40, 600, 1000));
    Entity strip = t.model.strip(t.display, 1, 0,
                                 {layout::StripColumn::single(left), layout::StripColumn::single(right)}, true);
    t.world().get_mut<Position>(strip)->x = 100;
    t.frame();

    // The user drags the right window's left edge 40 points to the left.
    right_facts->actual = frame_of(660, 40, 640, 1000);
    t.event(ev::WindowResized{2});
    t.frame(0ms);
    EXPECT_EQ(*t.world().get<Bounds>(right), (Bounds{640, 1000}));
    EXPECT_EQ(t.world().get<Position>(strip)->x, 60);
    EXPECT_EQ(*t.world().get<Bounds>(left), (Bounds{600, 1000})) << "another column is not touched";
}

// The echo of a size the engine wrote is judged where the window stood when
// its size was read back: a row shown again moves its windows into view
// before the echoes of their parked sizes arrive, and the size the display's
// edge held a window to there is not the window's.
TEST(FrameReadback, AnEchoIsJudgedWhereTheWindowStoodWhenItsSizeWasRead) {
    struct Case {
        const char* name;
        layout::Rect read;      // the frame read back after the write
        layout::Size expected;  // the model's size after the echo
    };
    const Case cases[] = {
        {"held short at the parked corner, in view since", frame_of(1712, 1095, 112, 62), {800, 1000}},
        {"short in view: the window's own answer", frame_of(100, 40, 700, 1000), {700, 1000}},
    };
    for (const Case& c : cases) {
        CommitApp t;
        auto [window, facts] = t.window(1, frame_of(100, 40, 800, 1000));
        t.model.strip(t.display, 1, 0, {layout::StripColumn::single(window)}, true);
        t.frame();

        facts->frame = c.read;
        facts->actual = c.read;
        t.event(ev::WindowResized{1, true});
        t.frame(0ms);
        const Bounds* bounds = t.world().get<Bounds>(window);
        EXPECT_EQ((layout::Size{bounds->width, bounds->height}), c.expected) << c.name;
    }
}

TEST(FrameReadback, AResizeInAStackSetsTheColumnWidthAndTakesHeightFromTheRowAbove) {
    CommitApp t;
    auto [top, top_facts] = t.window(1, frame_of(0, 40, 600, 500));
    auto [bottom, bottom_facts] = t.window(2, frame_of(0, 540, 600, 500));
    t.model.strip(t.display, 1, 0,
                  {layout::StripColumn::stack({layout::StackEntry::single(top), layout::StackEntry::single(bottom)})},
                  true);
    t.frame();

    // The bottom window is made 50 points wider and its top edge dragged 100 points up.
    bottom_facts->actual = frame_of(0, 440, 650, 600);
    t.event(ev::WindowResized{2});
    t.frame(0ms);
    EXPECT_EQ(*t.world().get<Bounds>(bottom), (Bounds{650, 600}));
    EXPECT_EQ(*t.world().get<Bounds>(top), (Bounds{650, 400}));

    // The row above would drop below 201 points: it keeps its height.
    bottom_facts->actual = frame_of(0, 240, 650, 800);
    t.event(ev::WindowResized{2});
    t.frame(0ms);
    EXPECT_EQ(t.world().get<Bounds>(top)->height, 400);
}

}  // namespace
}  // namespace korvix_engine::arrange
