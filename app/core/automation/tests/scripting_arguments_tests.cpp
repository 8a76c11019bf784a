/*
 * Checks how loosely typed script values turn into layout invocations and profile selectors, or
 * into numbered failures. A Value can be absent, present but null, or present with a type, and the
 * tests keep these cases apart because they lead to different results. The layout functions answer
 * a bad argument with one shared failure, while profile selectors use three error numbers to say
 * what went wrong. No store or engine takes part, so only the form of the arguments is judged
 * here.
 */
#include "app/core/automation/scripting_arguments.h"

#include <gtest/gtest.h>

namespace korvix_app::automation {
namespace {

using Arguments = std::map<std::string, std::string>;
using Value = ScriptingArguments::Value;

Value text(std::string s) { return ScriptValue{std::move(s)}; }
Value integer(std::int64_t n) { return ScriptValue{n}; }
Value real(double d) { return ScriptValue{d}; }
Value boolean(bool b) { return ScriptValue{b}; }
// The optional is filled but holds null. For optional arguments this must act like absent, and for
// a required one it must fail the same way.
const Value missing = ScriptValue{ScriptValue::Null{}};
const Value absent = std::nullopt;

// Pins error numbers and wording together, since a script can see both. Some failures share the
// number -10000, so only the message tells those apart.
TEST(ScriptingFailures, NumbersAndMessages) {
    EXPECT_EQ(ScriptingFailure::noProfile(),
              (ScriptingFailure{-1728, "No profile matches that name or ID."}));
    EXPECT_EQ(ScriptingFailure::ambiguousProfile().number, -10000);
    EXPECT_EQ(ScriptingFailure::invalidLayout(),
              (ScriptingFailure{-1703, "Choose Strip, Grid or Columns and 1 to 4 slots. A Space also needs a display ID."}));
    EXPECT_EQ(ScriptingFailure::unsupportedLayout(), (ScriptingFailure{-10000, "Update Korvix to use this layout action."}));
    EXPECT_EQ(ScriptingFailure::hasDesk().message,
              "That profile already has a desk. Capture it from Profiles to replace it.");
    EXPECT_EQ(ScriptingFailure::nothingApplied().message, "No work mode has been applied yet.");
}

// One bad argument refuses the whole call; nothing is dropped or corrected. For example, mode
// "grid" with 2.5 slots gives no invocation, not a grid with the default number of slots.
TEST(ScriptingArgumentsLayout, ConvertsOrRefusesAsAWhole) {
    struct Case {
        const char* name;
        // The members follow the parameter order of layoutInvocation, so the rows below can be
        // read as calls.
        Value mode, slots, display, space;
        std::optional<Arguments> expected;  // absent: invalidLayout
    };
    // The type decides before the value does: the text "3" and the Boolean true are no slot
    // counts, but the real 2.0 is whole and becomes "2". Slots run from 1 to 4, so 0 and 5 fail. A
    // Space is refused without a display. Null arguments are left out of the result instead of
    // being passed on as empty text.
    const Case cases[] = {
        {"columns and three", text("Columns"), integer(3), absent, absent, Arguments{{"mode", "columns"}, {"slots", "3"}}},
        {"scroll alias", text("Scroll"), absent, absent, absent, Arguments{{"mode", "strip"}}},
        {"whole real", text("grid"), real(2.0), absent, absent, Arguments{{"mode", "grid"}, {"slots", "2"}}},
        {"fractional real", text("grid"), real(2.5), absent, absent, std::nullopt},
        {"text slots", text("strip"), text("3"), absent, absent, std::nullopt},
        {"Boolean slots", text("strip"), boolean(true), absent, absent, std::nullopt},
        {"list slots", text("strip"), ScriptValue{ScriptValue::List{*integer(3)}}, absent, absent, std::nullopt},
        {"numeric mode", integer(1), absent, absent, absent, std::nullopt},
        {"no mode", absent, absent, absent, absent, std::nullopt},
        {"missing mode", missing, absent, absent, absent, std::nullopt},
        {"unknown mode", text("tiles"), absent, absent, absent, std::nullopt},
        {"Space without display", text("grid"), absent, absent, integer(5), std::nullopt},
        {"Space with display", text("grid"), absent, integer(1), integer(5),
         Arguments{{"mode", "grid"}, {"displayId", "1"}, {"spaceId", "5"}}},
        {"no slots", text("grid"), integer(0), absent, absent, std::nullopt},
        {"too many slots", text("grid"), integer(5), absent, absent, std::nullopt},
        {"negative display", text("grid"), absent, integer(-1), absent, std::nullopt},
        {"missing value slots", text("grid"), missing, missing, missing, Arguments{{"mode", "grid"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = ScriptingArguments::layoutInvocation(c.mode, c.slots, c.display, c.space);
        // Must be an assertion, because the branches below read either the value and the expected
        // arguments or the error, and only agreement makes those reads valid.
        ASSERT_EQ(result.ok(), c.expected.has_value());
        if (result.ok()) {
            EXPECT_EQ(result->verb, "layout");
            EXPECT_EQ(result->arguments, *c.expected);
        } else {
            EXPECT_EQ(result.error(), ScriptingFailure::invalidLayout());
        }
    }
}

TEST(ScriptingArgumentsInherit, NeedsTheDisplay) {
    // The verb and the engine action differ: a script that resets a layout produces
    // "inherit-layout", which the engine knows as "reset-layout".
    auto display = ScriptingArguments::inheritInvocation(integer(2), absent);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->verb, "inherit-layout");
    EXPECT_EQ(display->arguments, (Arguments{{"displayId", "2"}}));
    EXPECT_EQ(display->engineAction(), "reset-layout");
    // A Space alone is not enough, and the text "2" is not turned into a number.
    EXPECT_EQ(ScriptingArguments::inheritInvocation(absent, integer(3)).error(), ScriptingFailure::invalidLayout());
    EXPECT_EQ(ScriptingArguments::inheritInvocation(text("2"), absent).error(), ScriptingFailure::invalidLayout());
    // Only the form of the numbers counts here. 9007199254740991 is 2^53 - 1, the largest integer
    // up to which a double holds every whole number exactly. Whether a display 0 exists is for the
    // store to say later.
    EXPECT_TRUE(ScriptingArguments::inheritInvocation(integer(0), integer(9007199254740991)));
}

TEST(ScriptingArgumentsProfile, SelectorsAndTheirThreeFailures) {
    const std::string message = "No profile matches that name or ID.";
    // Text is trimmed first and then tried as an ID. The surrounding blanks and the line break go
    // away, and the lower-case UUID equals the upper-case one.
    auto byUuid = ScriptingArguments::profileSelector(text("  e621e1f8-c36c-495a-93fc-0c247a3e6e5f\n"));
    ASSERT_TRUE(byUuid);
    EXPECT_EQ(*byUuid, *settings::ProfileSelector::make("E621E1F8-C36C-495A-93FC-0C247A3E6E5F", std::nullopt));
    auto byName = ScriptingArguments::profileSelector(text(" Deep Work "));
    ASSERT_TRUE(byName);
    EXPECT_EQ(*byName, *settings::ProfileSelector::make(std::nullopt, "Deep Work"));

    // Text that can name no profile, being blank or too long at 101 characters, gives -1728. A
    // value of the wrong type gives -1703, and no value gives -1701. The message is the same for
    // all three, so the number carries the difference.
    EXPECT_EQ(ScriptingArguments::profileSelector(text("   ")).error(), (ScriptingFailure{-1728, message}));
    EXPECT_EQ(ScriptingArguments::profileSelector(text(std::string(101, 'x'))).error().number, -1728);
    EXPECT_EQ(ScriptingArguments::profileSelector(integer(4)).error(), (ScriptingFailure{-1703, message}));
    EXPECT_EQ(ScriptingArguments::profileSelector(boolean(true)).error().number, -1703);
    EXPECT_EQ(ScriptingArguments::profileSelector(absent).error(), (ScriptingFailure{-1701, message}));
    EXPECT_EQ(ScriptingArguments::profileSelector(missing).error().number, -1701);

    // For the optional form, success with an empty selector means that nothing was named. The
    // outer result and the inner optional must therefore be checked separately. A wrong type is
    // still a failure and does not fall back to "nothing named".
    auto none = ScriptingArguments::optionalProfileSelector(missing);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    EXPECT_TRUE(ScriptingArguments::optionalProfileSelector(text("Work"))->has_value());
    EXPECT_EQ(ScriptingArguments::optionalProfileSelector(integer(1)).error().number, -1703);
}

}  // namespace
}  // namespace korvix_app::automation
