/*
 * Puts a one-window world into a given state and asks target_refusal whether an operation on that
 * window would be turned down. What is compared is whether a refusal comes back, not its wording,
 * so messages can change freely.
 */
#include <gtest/gtest.h>

#include "engine/ecs/service/target_check.h"
#include "engine/commands/tests/command_fixture.h"

namespace korvix_engine::service {
namespace {

using commands::testing::CommandFixture;
using model::Entity;
using types::Operation;

TEST(TargetCheck, RefusesWhatTheHandlerWouldDropSilently) {
    struct Case {
        const char* what;
        Operation operation;
        // Empty adds no Unmanaged component; a value is inserted as the window's reason before the
        // check.
        std::optional<std::uint8_t> reason;
        bool sized;
        bool refused;
    };
    // NaN has its own row because it compares false with every number: a check for width <= 0
    // alone would let it through.
    const Case cases[] = {
        {"stack a tiled window", Operation::Stack{true}, std::nullopt, true, false},
        {"stack a floating window", Operation::Stack{true}, model::Unmanaged::Floating, true, true},
        {"tabs on a floating window", Operation::ToggleTabbedDisplay{}, model::Unmanaged::Floating, true, true},
        {"centre a window without a size", Operation::Center{}, std::nullopt, false, true},
        {"a width of 0", Operation::SetWidth{0}, std::nullopt, true, true},
        {"a width that is not a number", Operation::SetWidth{std::nan("")}, std::nullopt, true, true},
        {"a width of a half", Operation::SetWidth{0.5}, std::nullopt, true, false},
        {"manage a minimised window", Operation::Manage{}, model::Unmanaged::Minimized, true, true},
        {"manage a floating window", Operation::Manage{}, model::Unmanaged::Floating, true, false},
        {"manage a full-screen window", Operation::Manage{}, model::Unmanaged::Fullscreen, true, true},
    };
    for (const Case& c : cases) {
        // A new world for each case, so a component inserted or removed for one row cannot decide
        // the next.
        CommandFixture f(1);
        const Entity w = f.windows[0];
        if (c.reason) f.world().insert(w, model::Unmanaged{*c.reason});
        if (!c.sized) f.world().remove<model::Bounds>(w);
        EXPECT_EQ(target_refusal(f.world(), w, c.operation).has_value(), c.refused) << c.what;
    }
    // The display entity is alive but no window, so this covers a target of the wrong kind.
    CommandFixture f(1);
    EXPECT_TRUE(target_refusal(f.world(), f.display, Operation::Center{})) << "not a window at all";
}

}  // namespace
}  // namespace korvix_engine::service
