// Focus repairs on the simulated desktop: an application that puts the focus
// elsewhere, a window resized behind the engine's back, a lost focus marker.

#include <gtest/gtest.h>

#include "tests/desktop/engine/pointer_desktop.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::testing {
namespace {

using namespace std::chrono_literals;
using korvix::sim::FocusAnswer;

// The engine asks for the window's focus, as a focus command does.
void request_focus(PointerDesktop& e, ecs::Entity window) {
    // VerifyFocus marks the request as still to be confirmed, and its Timeout bounds that wait:
    // after 0.3 s the callback removes both components. It uses try_remove, since either may
    // already be gone by then.
    e.world().insert(window, model::VerifyFocus{},
                     model::Timeout::from_seconds(0.3, [](ecs::Commands& later, ecs::Entity w) {
                         later.entity(w).try_remove<model::VerifyFocus, model::Timeout>();
                     }));
    // The marker goes on before the request is triggered, so the model already counts the window
    // as focused whatever the application then answers.
    e.world().insert(window, model::FocusedMarker{});
    e.world().trigger_targets(model::FocusRequest{window, true}, window);
}

platform::macos::Pid editor(PointerDesktop& e) { return e.sim().window(e.desktop.id_of("A"))->pid; }

TEST(FocusOnDesktop, AWindowWhoseApplicationFocusesAnotherIsFloatedAndTheOtherFocused) {
    for (FocusAnswer answer : {FocusAnswer::Redirect, FocusAnswer::Ignore}) {
        PointerDesktop e;
        // D is focused first and left to settle, so that an ignored request has a known window to
        // stay on, one that is neither B nor the redirect target A.
        e.sim().focus_window(e.desktop.id_of("D"));
        ASSERT_TRUE(e.run_until([&] { return e.focused() == std::vector<ecs::Entity>{e.window("D")}; }));
        e.run_for(300ms);
        // Ignoring keeps D focused; redirecting sends the focus to A.
        e.sim().set_focus_answer(editor(e), answer, e.desktop.id_of("A"));
        const ecs::Entity chosen = answer == FocusAnswer::Ignore ? e.window("D") : e.window("A");
        request_focus(e, e.window("B"));
        // One second outlasts the 0.3 s of VerifyFocus, so the outcome is final when it is read.
        e.run_for(1s);
        const model::Unmanaged* floated = e.world().get<model::Unmanaged>(e.window("B"));
        ASSERT_TRUE(floated) << int(answer);
        EXPECT_EQ(floated->reason, model::Unmanaged::Floating);
        // Floating takes B out of the columns while the other three keep their order.
        EXPECT_EQ(e.column_titles(), (std::vector<std::string>{"A", "C", "D"}));
        EXPECT_EQ(e.focused(), std::vector<ecs::Entity>{chosen});
        EXPECT_EQ(e.sim().process(editor(e))->focused_window, e.sim().window(e.desktop.id_of(
                      answer == FocusAnswer::Ignore ? "D" : "A"))->id);
    }
}

// The counterpart of the test above: the same request with no special answer set must leave B
// managed, focused and in its column.
TEST(FocusOnDesktop, AFocusThatLandsChangesNothing) {
    PointerDesktop e;
    request_focus(e, e.window("B"));
    e.run_for(1s);
    EXPECT_FALSE(e.world().has<model::Unmanaged>(e.window("B")));
    EXPECT_EQ(e.focused(), std::vector<ecs::Entity>{e.window("B")});
    EXPECT_EQ(e.column_titles(), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST(FocusOnDesktop, AWindowResizedBehindTheEnginesBackIsMeasuredWhenFocused) {
    PointerDesktop e;
    const layout::Rect c = e.frame_of("C");
    // The origin stays and only the size changes, so any later difference comes from the width.
    e.sim().set_frame_quietly(e.desktop.id_of("C"), {{double(c.min.x), double(c.min.y)}, {455, 700}});
    e.run_for(300ms);
    // The model still holding 400 here proves that the 455 read below was measured because of the
    // focus, not picked up earlier.
    EXPECT_EQ(e.world().get<model::Bounds>(e.window("C"))->width, 400) << "nobody told the engine";
    e.sim().focus_window(e.desktop.id_of("C"));
    ASSERT_TRUE(e.run_until([&] { return e.focused() == std::vector<ecs::Entity>{e.window("C")}; }));
    e.run_for(1s);
    EXPECT_EQ(e.world().get<model::Bounds>(e.window("C"))->width, 455);
    // C has grown by 55, from 400 to 455, so D's left edge has to meet C's new right edge.
    EXPECT_EQ(e.frame_of("D").min.x, e.frame_of("C").max.x) << "the next column moved over";
}

TEST(FocusOnDesktop, ALostFocusMarkerComesBackOnTheFirstWindowOfTheActiveStrip) {
    PointerDesktop e;
    e.sim().focus_window(e.desktop.id_of("C"));
    // The engine must have taken C's focus in before its marker goes, or a late echo brings C back.
    ASSERT_TRUE(e.run_until([&] { return e.focused() == std::vector<ecs::Entity>{e.window("C")}; }));
    e.run_for(300ms);
    e.world().remove<model::FocusedMarker>(e.window("C"));
    e.run_for(1100ms);
    // A is the first column, and the marker returns there rather than to C, which held it last.
    EXPECT_EQ(e.focused(), std::vector<ecs::Entity>{e.window("A")});
    EXPECT_EQ(e.sim().process(editor(e))->focused_window, e.desktop.id_of("A")) << "and the desktop agrees";
}

}  // namespace
}  // namespace korvix_engine::testing
