/*
 * Checks that an Object keeps one member per key in byte order however it is filled, and that a
 * Value settles on one kind for each integer, so that equality can compare what is stored.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/json/value.h"
#include "base/json/writer.h"

namespace korvix::json {
namespace {

TEST(JsonValue, ObjectKeysStayUniqueInByteOrder) {
    Object object;
    object.set("b", 1);
    object.set("é", 2);  // bytes above 0x7F sort after ASCII
    object.set("~", 3);
    object.set("B", 4);
    // Sorts below the last key "é", so this takes the binary search and overwrites in place
    // instead of appending.
    object.set("b", 5);  // replaces
    std::string keys;
    for (const auto& [key, value] : object) keys += key + ",";
    EXPECT_EQ(keys, "B,b,~,é,");
    EXPECT_EQ(object.find("b")->as_unsigned(), 5u);
    EXPECT_TRUE(object.erase("B"));
    EXPECT_FALSE(object.erase("B"));
    EXPECT_EQ(object.find("B"), nullptr);
}

TEST(JsonValue, FromMembersLetsTheLaterOfEqualKeysCount) {
    Object object = Object::from_members({{"b", 1}, {"a", 2}, {"b", 3}, {"a", 4}, {"c", 5}});
    EXPECT_EQ(to_compact(object), R"({"a":4,"b":3,"c":5})");
}

TEST(JsonValue, NumbersNormaliseSoEqualNumbersCompareEqual) {
    EXPECT_EQ(Value(5), Value(std::uint64_t{5}));
    // A signed type alone does not make a Signed value; only a negative number is kept that way.
    EXPECT_EQ(Value(std::int64_t{5}).kind(), Value::Kind::Unsigned);
    EXPECT_EQ(Value(-5).kind(), Value::Kind::Signed);
    EXPECT_NE(Value(5), Value(5.0));  // integer and float stay apart
    EXPECT_TRUE(Value(std::nan("")).is_null());
    EXPECT_TRUE(Value(HUGE_VAL).is_null());
    EXPECT_EQ(Value("x"), Value(std::string("x")));
    EXPECT_TRUE(Value(true).is_bool());
}

}  // namespace
}  // namespace korvix::json
