/*
 * Checks how a catalog command turns into the request sent to the engine: a verb, its arguments
 * and whether it is aimed at a target. Ids such as "focus-right" are split into verb and argument,
 * while ids such as "next-display" are the verb themselves. Commands without an engine action
 * yield no request.
 */
#include "app/core/catalog/command_request.h"

#include <gtest/gtest.h>

namespace korvix_app::catalog {
namespace {

using korvix::json::Object;
using korvix::json::Value;

TEST(CommandRequest, ACommandAsksTheEngineForItsVerbWithArguments) {
    struct Case {
        const char* id;
        const char* action;
        Object args;
        bool targeted;
    };
    // The argument type depends on the verb: workspace numbers travel as integers, directions and
    // window positions as text. Changing 2 to "2" would break the comparison.
    const Case cases[] = {
        {"focus-right", "focus", Object::from_members({{"direction", "right"}}), false},
        {"focus-last", "focus", Object::from_members({{"direction", "last"}}), false},
        {"focus-3", "focus", Object::from_members({{"direction", "3"}}), false},  // a position travels as text
        {"move-first", "move", Object::from_members({{"direction", "first"}}), false},
        {"workspace-2", "workspace", Object::from_members({{"number", 2}}), false},
        {"move-to-workspace-9", "move-to-workspace", Object::from_members({{"number", 9}}), false},
        {"resize-grow", "resize", Object::from_members({{"direction", "grow"}}), false},
        {"resize-shrink", "resize", Object::from_members({{"direction", "shrink"}}), false},
        {"next-display", "next-display", {}, false},
        {"equalize", "equalize", {}, false},
        {"center", "center", {}, true},
        {"stack", "stack", {}, true},
        {"toggle-floating", "toggle-floating", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto request = CommandRequest::of(*CommandCatalog::command(c.id));
        ASSERT_TRUE(request);
        EXPECT_EQ(*request, (CommandRequest{c.action, c.args, c.targeted}));
    }
}

TEST(CommandRequest, EveryEngineCommandHasOneAndNoOtherCommandDoes) {
    for (const auto& command : CommandCatalog::all()) {
        SCOPED_TRACE(command.id);
        const auto request = CommandRequest::of(command);
        // Ties both sides together, so an engine command without a request fails just as a request
        // for a non-engine command does.
        EXPECT_EQ(request.has_value(), command.engineAction().has_value());
        if (request) {
            EXPECT_EQ(request->targeted, CommandCatalog::targetedActions().contains(command.id));
        }
    }
    // A command of the same effect whose action is no shortcut asks for nothing.
    AppCommand unknown = *CommandCatalog::command("equalize");
    // Works on a copy, so the shared catalog keeps its real equalize command. Having an Engine
    // effect is not enough; the action name must also be known.
    unknown.effect = {CommandEffect::Engine{"sideways"}};
    EXPECT_FALSE(CommandRequest::of(unknown));
}

}  // namespace
}  // namespace korvix_app::catalog
