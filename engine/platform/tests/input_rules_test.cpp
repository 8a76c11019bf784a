// The pure rules of the input tap: which modifiers an event reports, how chords
// and held modifiers match, key-binding lookup, the options it reads and the
// window-drag state machine.

#include <gtest/gtest.h>

#include "engine/platform/input_modifiers.h"
#include "engine/platform/input_settings.h"
#include "engine/platform/keybinding_lookup.h"
#include "engine/platform/window_drag.h"

namespace korvix_engine::platform {
namespace {

using config::ModifierMask;
using M = ModifierMask;

TEST(InputModifiers, FlagsGiveSidedKeysAndTheFnKeyOnlyAlone) {
    const struct {
        std::uint64_t flags;
        ModifierMask expected;
    } cases[] = {
        {0x800100, M::FN},                     // fn alone
        {0x800100 | 0x20, M::LALT},            // fn with anything else: no FN
        {0x800000, ModifierMask{}},
        {0x1, M::LCTRL},
        {0x2000, M::RCTRL},
        {0x2 | 0x4, M::LSHIFT | M::RSHIFT},
        {0x8 | 0x10, M::LCMD | M::RCMD},
        {0x20 | 0x40, M::LALT | M::RALT},
        {0x180000, ModifierMask{}},            // generic flags alone carry no side
        {0x1FFFF0000ull | 0x8, M::LCMD},       // high bits ignored
    };
    for (const auto& c : cases) EXPECT_EQ(modifiers_from_flags(c.flags), c.expected) << std::hex << c.flags;
}

TEST(InputModifiers, ChordsAcceptEitherSideOnlyWhenSideLess) {
    const struct {
        ModifierMask binding;
        std::uint64_t flags;
        bool pressed;
    } cases[] = {
        {M::ALT, 0x20, true},            // left option
        {M::ALT, 0x40, true},            // right option
        {M::ALT, 0x60, true},            // both
        {M::LALT, 0x40, false},          // sided binding, other side
        {M::LALT, 0x60, false},          // a bit outside the binding
        {M::LALT | M::CMD, 0x20 | 0x10, true},
        {M::LALT, 0x20 | 0x2, false},    // an extra kind
        {ModifierMask{}, 0x0, true},
        {M::FN, 0x800100, true},
        {M::FN | M::ALT, 0x800100 | 0x20, false},  // fn is only ever seen alone
        {M::ALT, 0x80000, false},        // a key binding ignores the generic flag
    };
    for (const auto& c : cases)
        EXPECT_EQ(chord_pressed(c.binding, c.flags), c.pressed) << c.binding.bits() << " " << std::hex << c.flags;
}

TEST(InputModifiers, AHeldModifierCountsTheGenericFlagAsBothKeys) {
    const struct {
        ModifierMask chord;
        std::uint64_t flags;
        bool held;
    } cases[] = {
        {M::ALT, 0x80000, true},          // option reported without a side
        {M::LALT, 0x80000, false},        // widened to both keys: not only the left
        {M::ALT, 0x80000 | 0x40, true},   // a side bit wins over widening
        {M::CTRL | M::CMD, 0x40000 | 0x100000, true},
        {M::CMD, 0x40000 | 0x100000, false},  // control held too
        {M::CMD, 0x10, true},
        {M::SHIFT, 0x20000, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modifier_held(c.chord, c.flags), c.held) << c.chord.bits() << " " << std::hex << c.flags;
}

config::Keybinding binding(config::KeyCode code, ModifierMask modifiers, types::Command command) {
    return config::Keybinding{"k", code, modifiers, std::move(command)};
}

TEST(KeybindingLookup, TheFirstMatchingChordWinsAcrossActionsInNameOrder) {
    const types::Command west = types::Command::Window{types::Operation::Focus{types::Direction::west()}};
    const types::Command quit = types::Command::Quit{};
    std::map<std::string, config::BindingChords> table;
    table["b_focus"].chords = {binding(4, M::ALT, west)};
    table["a_quit"].chords = {binding(9, M::CMD, quit), binding(4, M::LALT, quit)};

    EXPECT_EQ(find_bound_command(table, 4, M::LALT), quit);   // "a_quit" is tried first
    EXPECT_EQ(find_bound_command(table, 4, M::RALT), west);
    EXPECT_EQ(find_bound_command(table, 9, M::RCMD), quit);
    EXPECT_EQ(find_bound_command(table, 5, M::LALT), std::nullopt);
    EXPECT_EQ(find_bound_command(table, 4, M::LALT | M::LSHIFT), std::nullopt);
}

TEST(InputSettings, NewerTablesWinOverOlderOptionsAndDefaultsApply) {
    config::InnerConfig bare;
    const InputSettings defaults = input_settings(bare);
    EXPECT_FALSE(defaults.drag_modifier);
    EXPECT_EQ(defaults.scroll_modifier, M::ALT);
    EXPECT_FALSE(defaults.vertical_scroll_modifier);
    EXPECT_FALSE(defaults.window_step);
    EXPECT_FALSE(defaults.snap);
    EXPECT_FALSE(defaults.gesture_fingers);
    EXPECT_FALSE(defaults.reversed);
    EXPECT_TRUE(defaults.vertical_gestures);

    config::InnerConfig options;
    options.options.swipe_gesture_fingers = 4;
    options.options.swipe_gesture_direction = config::SwipeGestureDirection::Reversed;
    options.drag = config::DragOptions{ModifierMask{}};  // an empty chord: no drags
    EXPECT_EQ(input_settings(options).gesture_fingers, 4u);
    EXPECT_TRUE(input_settings(options).reversed);
    EXPECT_FALSE(input_settings(options).drag_modifier);

    config::InnerConfig tables = options;
    tables.swipe = config::SwipeOptions{};
    tables.swipe->snap = true;
    tables.swipe->gesture = config::GestureOptions{2, config::SwipeGestureDirection::Natural, false};
    tables.swipe->scroll = config::ScrollOptions{true, M::CMD, M::SHIFT};
    tables.drag = config::DragOptions{M::CTRL | M::CMD};
    const InputSettings set = input_settings(tables);
    EXPECT_FALSE(set.gesture_fingers);  // 2 fingers: gestures off
    EXPECT_FALSE(set.reversed);
    EXPECT_FALSE(set.vertical_gestures);
    EXPECT_TRUE(set.snap);
    EXPECT_TRUE(set.window_step);
    EXPECT_EQ(set.scroll_modifier, M::CMD);
    EXPECT_EQ(set.vertical_scroll_modifier, M::CMD | M::SHIFT);
    EXPECT_EQ(set.drag_modifier, M::CTRL | M::CMD);
}

// One mouse event of a sequence and what the state machine must make of it.
struct DragCase {
    std::uint32_t type;
    bool held;
    std::optional<DragPhase> drag;
    DragButton drag_button;
    bool ordinary;
    bool consumed;
};

void run_sequence(const std::vector<DragCase>& sequence) {
    DragState state = DragState::None;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const auto& c = sequence[i];
        const DragStep step = step_window_drag(state, *mouse_input(c.type), c.held);
        EXPECT_EQ(step.drag, c.drag) << "event " << i;
        if (c.drag) {
            EXPECT_EQ(step.drag_button, c.drag_button) << "event " << i;
        }
        EXPECT_EQ(step.ordinary, c.ordinary) << "event " << i;
        EXPECT_EQ(step.consumed, c.consumed) << "event " << i;
        state = step.next;
    }
}

constexpr auto P = DragButton::Primary;
constexpr auto S = DragButton::Secondary;

TEST(WindowDrag, ADragBeginsMovesAndEndsAndNeverReachesTheApplication) {
    run_sequence({
        {1, true, DragPhase::Begin, P, false, true},
        {6, true, DragPhase::Move, P, false, true},
        {3, true, std::nullopt, P, false, true},  // other button: swallowed silently
        {7, true, std::nullopt, P, false, true},
        {4, true, std::nullopt, P, false, true},
        {2, false, DragPhase::End, P, false, true},
        {6, false, std::nullopt, P, true, false},  // no drag: ordinary
    });
}

TEST(WindowDrag, APointerMoveEndsTheDragAndIsDeliveredItself) {
    run_sequence({
        {3, true, DragPhase::Begin, S, false, true},
        {5, true, DragPhase::End, S, true, false},
        {4, true, std::nullopt, P, true, false},
    });
}

TEST(WindowDrag, ASecondPressBeginsAgainOrEndsWhenTheModifierWasLetGo) {
    run_sequence({
        {1, true, DragPhase::Begin, P, false, true},
        {1, true, DragPhase::Begin, P, false, true},
        {1, false, DragPhase::End, P, true, false},  // then an ordinary MouseDown
        {2, false, std::nullopt, P, true, false},
    });
    run_sequence({{1, false, std::nullopt, P, true, false}, {2, true, std::nullopt, P, true, false}});
}

}  // namespace
}  // namespace korvix_engine::platform
