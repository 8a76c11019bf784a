/*
 * Checks which script values yield number text and which count as given.
 */
#include "app/core/automation/script_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvix_app::automation {
namespace {

TEST(ScriptValueNumberText, StandardDecimalFormOfNumbersOnly) {
    // Only integers and reals have number text. A real with no fraction prints like an integer, so
    // 3.0 and 3 both give "3", and negative zero loses its sign.
    EXPECT_EQ(ScriptValue{std::int64_t{3}}.numberText(), "3");
    EXPECT_EQ(ScriptValue{std::int64_t{-12}}.numberText(), "-12");
    EXPECT_EQ(ScriptValue{3.0}.numberText(), "3");
    EXPECT_EQ(ScriptValue{3.5}.numberText(), "3.5");
    EXPECT_EQ(ScriptValue{-0.0}.numberText(), "0");
    EXPECT_EQ(ScriptValue{1e20}.numberText(), "1e20");
    EXPECT_EQ(ScriptValue{std::numeric_limits<double>::quiet_NaN()}.numberText(), "nan");
    EXPECT_FALSE(ScriptValue{true}.numberText());
    EXPECT_FALSE(ScriptValue{std::string("3")}.numberText());
    EXPECT_FALSE(ScriptValue{}.numberText());
    EXPECT_FALSE((ScriptValue{ScriptValue::List{ScriptValue{std::int64_t{3}}}}.numberText()));
}

TEST(ScriptValueGiven, MissingValueCountsAsAbsent) {
    EXPECT_FALSE(isGiven(std::nullopt));
    // A default-constructed value counts like no value, but false and empty text are real answers.
    EXPECT_FALSE(isGiven(ScriptValue{}));
    EXPECT_TRUE(isGiven(ScriptValue{false}));
    EXPECT_TRUE(isGiven(ScriptValue{std::string()}));
}

}  // namespace
}  // namespace korvix_app::automation
