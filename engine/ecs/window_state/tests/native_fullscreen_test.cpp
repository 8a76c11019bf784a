// Windows going into native full screen leave their strip and are left alone;
// coming back, they wait for their frame to settle, are narrowed when they
// still span the display, and return to the state they had before.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/ecs/model/components.h"
#include "engine/ecs/window_state/native_fullscreen.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/clocked_model_app.h"

namespace korvix_engine::window_state {
namespace {

using namespace std::chrono_literals;
using namespace model;
using testing::frame_of;
namespace ev = platform::events;

// A clocked app that adds the two full-screen systems, a display of 1800 by 1064 points with 24
// taken off the top, and one strip. Tests change a window's facts, send an event where one is
// needed, and run frames to see what the systems make of it.
struct FullscreenApp : testing::ClockedModelApp {
    Entity strip;

    explicit FullscreenApp(std::optional<double> new_window_ratio = std::nullopt) {
        // Listed first but run second: the `after` puts the finishing step behind the tracking
        // step within a frame.
        app.add_systems(ecs::Phase::Update,
                        ecs::group(ecs::system("finish_fullscreen_exit", finish_fullscreen_exit)
                                       .after("track_native_fullscreen"),
                                   ecs::system("track_native_fullscreen", track_native_fullscreen)));
        config::InnerConfig inner;
        // Without a ratio a returning window keeps its width; with 0.5 a wide one is cut to 900,
        // half of 1800.
        inner.options.new_window_width_ratio = new_window_ratio;
        app.insert_resource(config::Config(inner));
        Entity display = model.display(1, frame_of(0, 0, 1800, 1064), true, 24);
        strip = model.strip(display, 42, 2, {}, true);
        app.update();
    }
    // Looked up at each call, so a test never holds on to a reference across frames.
    LayoutStrip& layout() { return *world().get_mut<LayoutStrip>(strip); }
    // The event carries only the id. Whether the window is full screen comes from its facts, which
    // a test has to set before the next frame.
    void resized(std::uint32_t id) { event(ev::WindowResized{std::int32_t(id)}); }
};

TEST(NativeFullscreen, ATiledWindowLeavesItsStripAndComesBackTiled) {
    FullscreenApp t;
    auto [other, other_facts] = t.window(1, frame_of(0, 24, 900, 1040));
    auto [window, facts] = t.window(2, frame_of(900, 24, 900, 1040));
    t.layout().append_window(other);
    t.layout().append_window(window);
    // This frame records the window as not full screen, the starting point for the change made
    // below.
    t.frame();
    EXPECT_EQ(*t.world().get<FullscreenSeen>(window), (FullscreenSeen{false})) << "a new window is examined";

    // A move still pending when the window goes full screen has to be dropped along with its place
    // in the strip.
    t.world().insert(window, RepositionMarker{10, 10});
    facts->full_screen = true;
    facts->actual = frame_of(0, 0, 1800, 1064);
    t.resized(2);
    t.frame();
    EXPECT_FALSE(t.world().get<LayoutStrip>(t.strip)->contains(window));
    EXPECT_EQ(*t.world().get<PreviousManagedStrip>(window), (PreviousManagedStrip{42, 1, 2}));
    // The window was tiled, so there is no earlier unmanaged state to remember. That is why
    // Unmanaged is gone altogether at the end, not set to another value.
    EXPECT_EQ(*t.world().get<FullscreenExclusion>(window), (FullscreenExclusion{FullscreenExclusion::none_before}));
    EXPECT_EQ(*t.world().get<Unmanaged>(window), (Unmanaged{Unmanaged::Fullscreen}));
    EXPECT_TRUE(t.world().get<FullscreenSeen>(window)->full_screen);
    EXPECT_FALSE(t.world().has<RepositionMarker>(window));

    // Something puts it back into the strip: it is taken out again.
    t.layout().append_window(window);
    t.frame();
    EXPECT_FALSE(t.world().get<LayoutStrip>(t.strip)->contains(window));

    // It leaves full screen; the application settles its frame after a while.
    facts->full_screen = false;
    facts->actual = frame_of(800, 24, 1000, 1040);
    t.resized(2);
    t.frame();
    ASSERT_TRUE(t.world().has<FullscreenLeaving>(window));
    // The frame must hold still for 120 ms: after this step it has done so for 100 ms, after the
    // next for 200 ms.
    t.frame(100ms);
    EXPECT_TRUE(t.world().has<FullscreenExclusion>(window)) << "not steady long enough";
    t.frame(100ms);
    EXPECT_FALSE(t.world().has<FullscreenExclusion>(window));
    EXPECT_FALSE(t.world().has<FullscreenLeaving>(window));
    EXPECT_FALSE(t.world().has<Unmanaged>(window)) << "tiled again";
    EXPECT_EQ(*t.world().get<Position>(window), (Position{800, 24}));
    EXPECT_EQ(*t.world().get<Bounds>(window), (Bounds{1000, 1040}));
    // The width stays 1000 because this app has no new-window ratio; the stored ratio is that
    // width over the display's 1800.
    EXPECT_DOUBLE_EQ(t.world().get<WidthRatio>(window)->ratio, 1000.0 / 1800.0);
}

TEST(NativeFullscreen, AFloatingWindowComesBackFloatingAndAWideOneNarrowed) {
    FullscreenApp t(0.5);
    auto [window, facts] = t.window(3, frame_of(100, 100, 600, 400));
    // Floating and in no strip, so the state to restore is Floating and there is no strip to
    // remember.
    t.world().insert(window, Unmanaged{Unmanaged::Floating});
    t.frame();

    facts->full_screen = true;
    t.resized(3);
    t.frame();
    EXPECT_EQ(*t.world().get<FullscreenExclusion>(window), (FullscreenExclusion{Unmanaged::Floating}));
    EXPECT_FALSE(t.world().has<PreviousManagedStrip>(window)) << "it was in no strip";

    // Back with a frame nearly as wide as the usable area (1800).
    facts->full_screen = false;
    // 1700 of 1800 is about 94 %, over the 90 % limit, so the window is cut to 0.5 * 1800 = 900.
    // The height stays at 900.
    facts->actual = frame_of(0, 24, 1700, 900);
    t.resized(3);
    t.frame();
    // At most ten steps of 50 ms make 500 ms. That is enough for the 120 ms of stillness but far
    // below the 1.5 s limit, so the loop can only succeed by the frame holding steady.
    for (int i = 0; i < 10 && t.world().has<FullscreenLeaving>(window); ++i) t.frame(50ms);
    EXPECT_EQ(*t.world().get<Unmanaged>(window), (Unmanaged{Unmanaged::Floating}));
    EXPECT_EQ(*t.world().get<Bounds>(window), (Bounds{900, 900}));
    // The window itself was resized, not just the bounds kept in the model.
    EXPECT_EQ(layout::width_of(*facts->actual), 900);
}

TEST(NativeFullscreen, AFrameThatNeverSettlesIsTakenAfterOneAndAHalfSeconds) {
    FullscreenApp t(0.5);
    auto [window, facts] = t.window(4, frame_of(100, 100, 600, 400));
    t.frame();
    facts->full_screen = true;
    t.resized(4);
    t.frame();
    facts->full_screen = false;
    t.resized(4);
    t.frame();
    ASSERT_TRUE(t.world().has<FullscreenLeaving>(window));

    // 1500 points wide (below 90 %) and no taller than the usable area: kept.
    int frames = 0;
    // The cap of 100 keeps a window that never finishes from hanging the test; the count check
    // below then fails instead.
    while (t.world().has<FullscreenLeaving>(window) && frames < 100) {
        // The left edge flips between 100 and 101, so each frame differs from the last and the
        // steady time never builds up.
        facts->actual = frame_of(100 + frames % 2, 24, 1500, 1000);
        t.frame(100ms);
        ++frames;
    }
    // 15 frames of 100 ms are exactly 1.5 s, counted from the frame that added FullscreenLeaving.
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(t.world().get<Bounds>(window)->width, 1500);
}

TEST(NativeFullscreen, AFocusEventExaminesOnlyAWindowNotSeenBefore) {
    FullscreenApp t;
    auto [seen, seen_facts] = t.window(5, frame_of(0, 24, 900, 1040));
    t.frame();  // examined as new: not full screen
    // The fact changes without a resize event, so the focus event is the only hint. The window
    // already has a FullscreenSeen, and the hint is ignored.
    seen_facts->full_screen = true;
    t.event(ev::WindowFocused{5});
    t.frame();
    EXPECT_FALSE(t.world().has<FullscreenExclusion>(seen));

    // Without its record the window counts as never examined, and the same focus event now leads
    // to a reading.
    t.world().remove<FullscreenSeen>(seen);
    t.event(ev::WindowFocused{5});
    t.frame();
    EXPECT_TRUE(t.world().has<FullscreenExclusion>(seen));
}

TEST(NativeFullscreen, ANewWindowIsJudgedByItsSpawnReadUnlessAnEventNamesIt) {
    struct Case {
        bool read_at_spawn;
        bool full_screen_now;
        bool resized;
        bool excluded;
    };
    // In the first two cases no event names the window, so the value read at spawn decides, even
    // though the facts now say the opposite. In the third the resize forces a new reading, which
    // overrides the recorded false.
    for (const Case c : std::vector<Case>{{true, false, false, true},
                                          {false, true, false, false},
                                          {false, true, true, true}}) {
        FullscreenApp t;
        auto [window, facts] = t.window(7, frame_of(0, 24, 900, 1040));
        // Set by hand in place of the reading taken at spawn, before a frame can examine the
        // window.
        t.world().insert(window, FullscreenSeen{c.read_at_spawn});
        facts->full_screen = c.full_screen_now;
        if (c.resized) t.resized(7);
        t.frame();
        EXPECT_EQ(t.world().has<FullscreenExclusion>(window), c.excluded)
            << c.read_at_spawn << c.full_screen_now << c.resized;
    }
}

}  // namespace
}  // namespace korvix_engine::window_state
