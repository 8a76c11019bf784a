// The input tap against the simulated desktop: bound keys become commands and
// never reach the application, drags, modifier scrolls and trackpad swipes become
// their events, and a tap the system switched off is brought back.

#include <gmock/gmock.h>

#include "engine/platform/input_handler.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::platform {
namespace {

using config::ModifierMask;
using namespace std::chrono_literals;
namespace type = macos::event_type;
namespace field = macos::event_field;

// Two bits describe one key: 0x80000 says that Option is down, 0x20 that it is the left one. The
// bindings below ask for plain ALT and the pass-through key for LALT, and this value has to
// satisfy both.
constexpr std::uint64_t kLeftOption = 0x20 | 0x80000;
// Left Control (0x1 with 0x40000) and left Command (0x8 with 0x100000) together give the CTRL |
// CMD that the drag option asks for.
constexpr std::uint64_t kLeftControlCommand = 0x1 | 0x8 | 0x40000 | 0x100000;
constexpr config::KeyCode kKeyH = 4;
constexpr config::KeyCode kKeyP = 35;

const types::Command kFocusWest = types::Command::Window{types::Operation::Focus{types::Direction::west()}};
const types::Command kFocusEast = types::Command::Window{types::Operation::Focus{types::Direction::east()}};

class InputTap : public testing::SimDesktopTest {
protected:
    // Only the settings are prepared here. A test can still change `inner` before it calls
    // start(), which is where the Config is built from it.
    InputTap() {
        inner.bindings["window_focus_west"].chords = {config::Keybinding{"h", kKeyH, ModifierMask::ALT, kFocusWest}};
        inner.bindings["toggle_pause"].chords = {
            config::Keybinding{"p", kKeyP, ModifierMask::ALT, types::Command::TogglePause{}}};
        inner.drag = config::DragOptions{ModifierMask::CTRL | ModifierMask::CMD};
    }

    // Kept apart from the constructor so that a test can finish its configuration first, and void
    // because ASSERT_TRUE needs a function that returns nothing.
    void start() {
        handler = std::make_unique<InputHandler>(sender, config::Config(inner), *ports, gates, passthrough);
        ASSERT_TRUE(handler->install_tap().ok());
    }

    // Injects the event, lets the tap judge it, and answers whether it was consumed.
    bool consumed(const macos::CgEvent& event) {
        // The order matters: the injected event has no verdict until pump() has run the loop, and
        // the last log entry belongs to it because one event is injected at a time.
        desktop->inject(event);
        pump();
        return desktop->input_log().back().consumed;
    }

    // The code is taken as a 64-bit field value, so that a test can also send one beyond the range
    // of real keys, such as 300.
    static macos::CgEvent key(std::int64_t code, std::uint64_t flags) {
        macos::CgEvent event;
        event.type = type::key_down;
        event.flags = flags;
        event.set_integer_field(field::keycode, code);
        return event;
    }
    // The pointer stays at (300, 200) for every mouse event, the point that the expected drags and
    // presses repeat as `at`.
    static macos::CgEvent mouse(std::uint32_t event_type, std::uint64_t flags = 0) {
        macos::CgEvent event;
        event.type = event_type;
        event.location = {300, 200};
        event.flags = flags;
        return event;
    }
    // Axis 2 is the horizontal one and axis 1 the vertical. The event is not marked continuous,
    // which is what tells a wheel from the trackpad events below.
    static macos::CgEvent wheel(double horizontal, double vertical, std::uint64_t flags) {
        macos::CgEvent event;
        event.type = type::scroll_wheel;
        event.flags = flags;
        event.set_double_field(field::scroll_delta_axis2, horizontal);
        event.set_double_field(field::scroll_delta_axis1, vertical);
        return event;
    }
    // Marked continuous and measured in points. The phase of the fingers and the phase of the
    // momentum are separate fields: once the fingers are lifted, a test sends phase 0 with a
    // momentum phase that is not 0.
    static macos::CgEvent trackpad(std::int64_t phase, double x, double y, std::int64_t momentum = 0,
                                   std::uint64_t flags = 0) {
        macos::CgEvent event;
        event.type = type::scroll_wheel;
        event.flags = flags;
        event.set_integer_field(field::scroll_is_continuous, 1);
        event.set_integer_field(field::scroll_phase, phase);
        event.set_integer_field(field::scroll_momentum_phase, momentum);
        event.set_double_field(field::scroll_point_delta_axis2, x);
        event.set_double_field(field::scroll_point_delta_axis1, y);
        return event;
    }
    // The default phase, 4, is a gesture under way; the tests pass 1 for its beginning and 8 for
    // its end. Scroll events number their phases differently: there 4 is the end.
    static macos::CgEvent gesture(std::vector<macos::Touch> touches, std::uint32_t phase = 4) {
        macos::CgEvent event;
        event.type = type::gesture;
        event.gesture = macos::GestureEvent{type::gesture, phase, std::move(touches)};
        return event;
    }
    // Ids run from 1 to count and are the same in each call, so a finger can be followed from one
    // sample to the next. With x = 0.5 three fingers lie at 0.50, 0.51 and 0.52; a second call
    // with x = 0.4 moves each of them 0.1 to the left.
    static std::vector<macos::Touch> fingers(int count, double x, double y, bool began = false) {
        std::vector<macos::Touch> touches;
        for (int i = 0; i < count; ++i) touches.push_back({std::uint64_t(i + 1), x + 0.01 * i, y, began});
        return touches;
    }

    config::InnerConfig inner;
    // Tests change the gates after start() and the running handler obeys, so it reads these very
    // objects. They are declared before `handler` and therefore outlive it.
    InputGates gates;
    core::PassthroughKeysCell passthrough;
    std::unique_ptr<InputHandler> handler;
};

TEST_F(InputTap, ABoundChordBecomesACommandAndNeverReachesTheApplication) {
    start();
    EXPECT_TRUE(consumed(key(kKeyH, kLeftOption)));
    EXPECT_THAT(take_events(), ::testing::ElementsAre(Event(events::Command{kFocusWest})));

    EXPECT_FALSE(consumed(key(kKeyH, 0x2 | 0x20000)));  // shift-h is not bound
    // The modifier is the bound one here, so the key code alone makes the event pass.
    EXPECT_FALSE(consumed(key(300, kLeftOption)));      // key codes above 255 pass
    EXPECT_TRUE(take_events().empty());
}

TEST_F(InputTap, WhilePausedOnlyThePauseChordIsTaken) {
    start();
    // Set on a running tap: the gate is looked at for each event, not once at installation.
    gates.management_paused = true;
    EXPECT_FALSE(consumed(key(kKeyH, kLeftOption)));
    // Were this chord let through as well, the keyboard could not end the pause.
    EXPECT_TRUE(consumed(key(kKeyP, kLeftOption)));
    EXPECT_THAT(take_events(), ::testing::ElementsAre(Event(events::Command{types::Command::TogglePause{}})));
}

TEST_F(InputTap, AFocusedWindowsPassThroughChordAlwaysReachesTheApplication) {
    start();
    // The same chord is also bound to a command, so this shows that the pass-through list wins
    // over the bindings.
    passthrough.store({core::PassthroughKey{kKeyH, ModifierMask::LALT}});
    EXPECT_FALSE(consumed(key(kKeyH, kLeftOption)));
    EXPECT_TRUE(take_events().empty());
}

// While a chord field of Korvix records, the chord is its, pause chord
// included; only while an application the engine keeps no window of is in
// front, so a recording left open behind a managed application's window keeps
// no binding from its user.
TEST_F(InputTap, KorvixRecordingInFrontGetsEveryChord) {
    start();
    // The chords are left to the application in front only if both gates are set; with either one
    // missing, the bindings work as usual.
    const struct {
        bool records, in_front, consumed;
    } cases[] = {{true, true, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases) {
        gates.menu_bar_app_records = c.records;
        gates.unmanaged_front = c.in_front;
        EXPECT_EQ(consumed(key(kKeyH, kLeftOption)), c.consumed) << c.records << c.in_front;
        EXPECT_EQ(consumed(key(kKeyP, kLeftOption)), c.consumed) << c.records << c.in_front;
        // Taking the events empties the queue for the next round. A consumed round leaves two, one
        // for each chord.
        EXPECT_EQ(take_events().size(), c.consumed ? 2u : 0u);
    }
}

TEST_F(InputTap, ADragWithTheModifierMovesTheWindowAndSwallowsTheOtherButton) {
    start();
    EXPECT_TRUE(consumed(mouse(type::left_mouse_down, kLeftControlCommand)));
    EXPECT_TRUE(consumed(mouse(type::left_mouse_dragged, kLeftControlCommand)));
    // The second button is swallowed and sends nothing: four events are expected below for the
    // five injected here.
    EXPECT_TRUE(consumed(mouse(type::right_mouse_down, kLeftControlCommand)));
    // The release carries no modifier and still ends the drag, so letting go of the keys first
    // does not leave the window stuck to the pointer.
    EXPECT_TRUE(consumed(mouse(type::left_mouse_up)));
    // With the drag over, an ordinary press passes to the application again and is merely
    // reported.
    EXPECT_FALSE(consumed(mouse(type::left_mouse_down)));
    const macos::Point at{300, 200};
    EXPECT_THAT(take_events(),
                ::testing::ElementsAre(Event(events::WindowDrag{DragPhase::Begin, DragButton::Primary, at}),
                                       Event(events::WindowDrag{DragPhase::Move, DragButton::Primary, at}),
                                       Event(events::WindowDrag{DragPhase::End, DragButton::Primary, at}),
                                       Event(events::MouseDown{at, ModifierMask{}, events::PressedWindow{}})));
}

TEST_F(InputTap, APressCarriesTheWindowUnderItAtThatMoment) {
    start();
    const macos::Pid pid = launch("Editor");
    const macos::WindowId window = desktop->process(pid)->focused_window;
    // The frame spans x 250 to 650 and y 150 to 450, so the pointer at (300, 200) is inside it.
    // Its origin is expected back in the event next to the window id.
    desktop->user_set_frame(window, {{250, 150}, {400, 300}});
    EXPECT_FALSE(consumed(mouse(type::left_mouse_down)));
    // From here on the lookup fails. The press is still reported, but with std::nullopt, "not
    // known", which differs from the empty PressedWindow{} of a press on no window.
    desktop->fail("SLSFindWindowAndOwner", 1000);
    EXPECT_FALSE(consumed(mouse(type::right_mouse_down)));
    EXPECT_FALSE(consumed(mouse(type::left_mouse_up)));
    const macos::Point at{300, 200};
    // Taking one type leaves aside the events that launching the application and moving its window
    // may have caused, as well as the release.
    EXPECT_THAT(take<events::MouseDown>(),
                ::testing::ElementsAre(events::MouseDown{at, ModifierMask{}, events::PressedWindow{window, {250, 150}}},
                                       events::MouseDown{at, ModifierMask{}, std::nullopt}))
        << "a window server that cannot say leaves the question to the frame";
}

TEST_F(InputTap, WindowStepsAreDebouncedOnlyInTheSameDirection) {
    inner.swipe = config::SwipeOptions{};
    // The remaining scroll options stay unset, so the scroll modifier that the Option flag
    // satisfies below is the default one.
    inner.swipe->scroll = config::ScrollOptions{true, std::nullopt, std::nullopt};
    start();
    EXPECT_TRUE(consumed(wheel(0, -1, kLeftOption)));    // downwards: west
    // Debounced, yet consumed: if it passed, the application would scroll in the middle of a
    // window step.
    EXPECT_TRUE(consumed(wheel(0, -1, kLeftOption)));    // within 180 ms: ignored
    EXPECT_TRUE(consumed(wheel(2, 0, kLeftOption)));     // the other way: east
    // 200 ms is more than the 180 ms for which a repeat in the same direction is ignored.
    desktop->advance_time(200ms);
    EXPECT_TRUE(consumed(wheel(2, 0, kLeftOption)));     // east again, later
    EXPECT_FALSE(consumed(wheel(0, -1, 0)));             // no modifier: passes
    EXPECT_THAT(take_events(), ::testing::ElementsAre(Event(events::Command{kFocusWest}),
                                                      Event(events::Command{kFocusEast}),
                                                      Event(events::Command{kFocusEast})));

    // The same scroll with the same modifier now goes to the application, because the gate turns
    // the whole feature off.
    gates.modifier_scroll_enabled = false;
    EXPECT_FALSE(consumed(wheel(0, -1, kLeftOption)));
}

TEST_F(InputTap, AThreeFingerSwipeScrollsAndItsMomentumIsSwallowed) {
    inner.options.swipe_gesture_fingers = 3;
    start();
    // The first sample has nothing to be compared with, so it yields the touch-down but no swipe.
    EXPECT_TRUE(consumed(gesture(fingers(3, 0.5, 0.5, true), 1)));
    EXPECT_TRUE(consumed(gesture(fingers(3, 0.4, 0.5))));
    // The end of the gesture is passed on, though it still produces the TouchpadUp expected below.
    EXPECT_FALSE(consumed(gesture(fingers(3, 0.4, 0.5), 8)));
    const auto events = take_events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], Event(events::TouchpadDown{}));
    const auto* swipe = events[1].get_if<events::Swipe>();
    ASSERT_TRUE(swipe);
    EXPECT_NEAR(swipe->delta, 0.3, 1e-9);  // 3 × (previous − current)
    EXPECT_EQ(swipe->fingers, 3u);
    EXPECT_EQ(events[2], Event(events::TouchpadUp{}));

    EXPECT_TRUE(consumed(trackpad(0, 5, 0, 2)));  // momentum right after the swipe
    // After 1.3 seconds the same kind of momentum event counts as ordinary scrolling again, so an
    // unrelated scroll is not lost.
    desktop->advance_time(1300ms);
    EXPECT_FALSE(consumed(trackpad(0, 5, 0, 2)));
}

TEST_F(InputTap, ASwipeWithAnotherFingerCountPassesUntouched) {
    inner.options.swipe_gesture_fingers = 4;
    start();
    // Neither the first touch nor the movement is taken, and no TouchpadDown is sent that would be
    // left without its TouchpadUp.
    EXPECT_FALSE(consumed(gesture(fingers(3, 0.5, 0.5, true), 1)));
    EXPECT_FALSE(consumed(gesture(fingers(3, 0.4, 0.5))));
    EXPECT_TRUE(take_events().empty());
}

TEST_F(InputTap, VerticalSwipesPassWhenTurnedOff) {
    inner.options.swipe_gesture_fingers = 3;
    inner.swipe = config::SwipeOptions{};
    // The last value turns vertical swipes off; the fingers option set above keeps swipes as such
    // on.
    inner.swipe->gesture = config::GestureOptions{std::nullopt, std::nullopt, false};
    start();
    EXPECT_TRUE(consumed(gesture(fingers(3, 0.5, 0.5))));  // first sample is kept
    // The fingers move from y 0.5 to 0.2 with x unchanged, so the swipe is vertical and goes to
    // the application.
    EXPECT_FALSE(consumed(gesture(fingers(3, 0.5, 0.2))));
    EXPECT_TRUE(take_events().empty());
}

TEST_F(InputTap, ASnapGestureSendsPixelScrollsBetweenDownAndUpAndEatsItsMomentum) {
    inner.swipe = config::SwipeOptions{};
    inner.swipe->snap = true;
    start();
    EXPECT_FALSE(consumed(trackpad(1, -3, 1)));  // without the scroll modifier nothing begins
    // The larger delta picks the axis: 3 across against 1 down makes the gesture horizontal, and
    // -3 is sent right after the touch-down.
    EXPECT_TRUE(consumed(trackpad(1, -3, 1, 0, kLeftOption)));  // began: horizontal
    // The vertical delta, 9, is now the larger one, but the axis was fixed at the start, so only
    // the -5 is sent.
    EXPECT_TRUE(consumed(trackpad(2, -5, 9)));   // goes on without the modifier; one axis
    EXPECT_TRUE(consumed(trackpad(4, 0, 0)));    // ended
    // Swallowed without a PixelScroll of its own: the list of expected events ends with the
    // TouchpadUp.
    EXPECT_TRUE(consumed(trackpad(0, -4, 0, 1)));  // momentum within 2.5 s
    desktop->advance_time(3s);
    EXPECT_FALSE(consumed(trackpad(0, -4, 0, 2)));
    // Phase 2 continues a gesture, and the last one has ended, so there is nothing for it to
    // belong to.
    EXPECT_FALSE(consumed(trackpad(2, -1, 0)));    // no gesture going on: passes
    EXPECT_THAT(take_events(),
                ::testing::ElementsAre(Event(events::TouchpadDown{}), Event(events::PixelScroll{-3}),
                                       Event(events::PixelScroll{-5}), Event(events::TouchpadUp{})));
}

TEST_F(InputTap, ATimedOutTapIsEnabledAgainAndAnInvalidOneRebuilt) {
    start();
    const macos::TapRef first = *handler->tap();
    // The desktop switches the tap off and tells the handler through the tap itself. Pumping is
    // enough to get it back, which is why repair_tap() then finds it healthy.
    desktop->timeout_tap(first);
    pump();
    EXPECT_TRUE(ports->input_tap().tap_is_enabled(first));
    EXPECT_EQ(handler->repair_tap(), TapHealth::Healthy);

    // Switched off behind the handler's back this time, so repair_tap() has to notice it.
    ports->input_tap().tap_enable(first, false);
    EXPECT_EQ(handler->repair_tap(), TapHealth::Reenabled);

    // An invalid tap cannot be enabled again, so a new one has to take its place.
    desktop->invalidate_tap(first);
    EXPECT_EQ(handler->repair_tap(), TapHealth::Rebuilt);
    ASSERT_TRUE(handler->tap());
    EXPECT_NE(*handler->tap(), first);
    // One tap in total: the invalid one was given up, not left beside its replacement.
    EXPECT_EQ(desktop->tap_count(), 1u);
    // The new tap has to judge events as the first one did, not merely exist.
    EXPECT_TRUE(consumed(key(kKeyH, kLeftOption)));
}

TEST_F(InputTap, ATapThatCannotBeMadeRefusesToStart) {
    desktop->fail("CGEventTapCreate", 0);
    // Built by hand because start() asserts that the installation succeeds.
    InputHandler input(sender, config::Config(inner), *ports, gates, passthrough);
    const auto installed = input.install_tap();
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), EngineError::permission_denied(
                                     "korvix_engine::platform::InputHandler::install_tap: Can not create EventTap."));
    // The failure was set without a count, so it still holds when the repair tries to make a tap.
    EXPECT_EQ(input.repair_tap(), TapHealth::Failed);
}

}  // namespace
}  // namespace korvix_engine::platform
