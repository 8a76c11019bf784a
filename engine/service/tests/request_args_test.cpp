// The argument readers of the socket actions: each shape as a table of
// accepted and refused values.

#include <gtest/gtest.h>

#include <string>

#include "engine/service/tests/json_text.h"
#include "engine/service/request_args.h"

namespace korvix_engine::service {
namespace {

using testing::json_of;
using types::Direction;

// Runs one reader over a table of argument texts: each either gives the
// expected value or fails with the expected sentence.
template <class T, class Reader>
void check_table(Reader read, const std::vector<std::tuple<std::string, std::optional<T>, std::string>>& cases) {
    // T is spelled out by the callers because it cannot be deduced from a braced table, while the
    // reader's type is deduced. The reader gets a temporary Value parsed anew for each row, so one
    // that changes its argument cannot affect the next row.
    for (const auto& [text, expected, error] : cases) {
        SCOPED_TRACE(text);
        auto got = read(json_of(text));
        // This asks whether the row expects a value at all, not what that value is. With T = bool,
        // std::optional(false) is still an accepted row, and the false is compared below. Accepted
        // rows never look at their error text, which is why the tables leave it empty.
        if (expected) {
            // Must stop here on failure, since the next line reads the value. ASSERT returns from
            // check_table alone: the remaining rows of this table are skipped, but the calling
            // test goes on with its next table.
            ASSERT_TRUE(got) << got.error().message;
            EXPECT_EQ(*got, *expected);
        } else {
            // Guards the read of error() below in the same way: a value where a refusal was
            // expected ends the table.
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error().message, error);
        }
    }
}

TEST(RequestArgs, WindowIdIsANonNegativeSigned32BitInteger) {
    const std::string bad = "Invalid window ID";
    // The upper limit is that of a signed 32-bit integer although the result is unsigned:
    // 2147483647 passes, while 2147483648 is refused even though a uint32_t could hold it. The
    // written form counts too, so 12.0 and 12e0 are refused although both equal 12.
    check_table<std::uint32_t>([](const korvix::json::Value& a) { return read_window_id(a); },
                               {{R"({"id":0})", 0u, ""},
                                {R"({"id":12})", 12u, ""},
                                {R"({"id":2147483647})", 2147483647u, ""},
                                {R"({"id":2147483648})", std::nullopt, bad},
                                {R"({"id":4294967295})", std::nullopt, bad},
                                {R"({"id":-1})", std::nullopt, bad},
                                {R"({"id":12.0})", std::nullopt, bad},
                                {R"({"id":12e0})", std::nullopt, bad},
                                {R"({"id":"12"})", std::nullopt, bad},
                                {R"({"id":null})", std::nullopt, bad},
                                {R"({})", std::nullopt, bad}});
}

TEST(RequestArgs, Directions) {
    // Two sentences separate the failures. A key that is absent or not a string, such as the
    // number 3, is "Missing direction"; a string outside the accepted words is "Invalid
    // direction". Digits count from one and the result from zero, so "3" gives nth(2). A single
    // digit from 1 to 9 is needed, hence "0", "10" and "+1" fail. Words are case-sensitive, and
    // "north" is refused although "up" gives Direction::north().
    check_table<Direction>([](const korvix::json::Value& a) { return direction_from_args(a); },
                           {{R"({"direction":"up"})", Direction::north(), ""},
                            {R"({"direction":"down"})", Direction::south(), ""},
                            {R"({"direction":"left"})", Direction::west(), ""},
                            {R"({"direction":"right"})", Direction::east(), ""},
                            {R"({"direction":"first"})", Direction::first(), ""},
                            {R"({"direction":"last"})", Direction::last(), ""},
                            {R"({"direction":"1"})", Direction::nth(0), ""},
                            {R"({"direction":"3"})", Direction::nth(2), ""},
                            {R"({"direction":"9"})", Direction::nth(8), ""},
                            {R"({"direction":3})", std::nullopt, "Missing direction"},
                            {R"({})", std::nullopt, "Missing direction"},
                            {R"({"direction":"0"})", std::nullopt, "Invalid direction"},
                            {R"({"direction":"10"})", std::nullopt, "Invalid direction"},
                            {R"({"direction":"+1"})", std::nullopt, "Invalid direction"},
                            {R"({"direction":""})", std::nullopt, "Invalid direction"},
                            {R"({"direction":"Left"})", std::nullopt, "Invalid direction"},
                            {R"({"direction":"north"})", std::nullopt, "Invalid direction"}});
}

TEST(RequestArgs, WorkspaceNumbersCountFromOne) {
    const std::string bad = "Workspace must be a number from 1 to 9";
    // The caller's number counts from one and the result from zero: 3 is read as 2, and the limits
    // 1 and 9 become 0 and 8. Out of range, wrong type, 3.0 and a missing key all share one
    // sentence.
    check_table<std::uint32_t>([](const korvix::json::Value& a) { return parse_workspace_number(a); },
                               {{R"({"number":1})", 0u, ""},
                                {R"({"number":3})", 2u, ""},
                                {R"({"number":9})", 8u, ""},
                                {R"({"number":0})", std::nullopt, bad},
                                {R"({"number":10})", std::nullopt, bad},
                                {R"({"number":-2})", std::nullopt, bad},
                                {R"({"number":3.0})", std::nullopt, bad},
                                {R"({"number":"3"})", std::nullopt, bad},
                                {R"({})", std::nullopt, bad}});
}

TEST(RequestArgs, ReapplyRulesIsTakenOutOfThePatchAndRead) {
    // Not const, because taking the key out changes the object in place.
    korvix::json::Value args = json_of(R"({"gap":4,"reapplyRules":["a.b","c.d"]})");
    std::optional<korvix::json::Value> taken = take_reapply_rules(args);
    ASSERT_TRUE(taken);
    // The remaining patch must hold the other settings alone, so that reapplyRules is not mistaken
    // for one of them.
    EXPECT_EQ(args, json_of(R"({"gap":4})"));
    // The key went with the first call, so a second call finds nothing and returns an empty
    // optional.
    EXPECT_FALSE(take_reapply_rules(args));

    using Kind = ReapplyRules::Kind;
    const std::string bad = "reapplyRules must be true, false, a bundle identifier or a list of them";
    // One character over the longest accepted identifier: the table takes 255 and refuses 256.
    const std::string long_id(256, 'x');
    // The lambda takes its Value by copy because take_reapply_rules needs one it may change. An
    // absent key arrives at the parser as an empty optional and means the same as false, whereas
    // an explicit null is refused. An empty list is valid and stays Listed with no identifiers,
    // distinct from the default. One bad member, such as the 1 in ["a",1] or an empty string,
    // refuses the whole list.
    check_table<ReapplyRules>(
        [](korvix::json::Value patch) { return parse_reapply_rules(take_reapply_rules(patch)); },
        {{R"({})", ReapplyRules{}, ""},
         {R"({"reapplyRules":false})", ReapplyRules{}, ""},
         {R"({"reapplyRules":true})", ReapplyRules{Kind::Changed, {}}, ""},
         {R"({"reapplyRules":"com.apple.Safari"})", ReapplyRules{Kind::Listed, {"com.apple.Safari"}}, ""},
         {R"({"reapplyRules":["a","b"]})", ReapplyRules{Kind::Listed, {"a", "b"}}, ""},
         {R"({"reapplyRules":[]})", ReapplyRules{Kind::Listed, {}}, ""},
         {"{\"reapplyRules\":\"" + std::string(255, 'x') + "\"}", ReapplyRules{Kind::Listed, {std::string(255, 'x')}}, ""},
         {"{\"reapplyRules\":\"" + long_id + "\"}", std::nullopt, bad},
         {R"({"reapplyRules":null})", std::nullopt, bad},
         {R"({"reapplyRules":1})", std::nullopt, bad},
         {R"({"reapplyRules":{}})", std::nullopt, bad},
         {R"({"reapplyRules":""})", std::nullopt, bad},
         {R"({"reapplyRules":[""]})", std::nullopt, bad},
         {R"({"reapplyRules":["a",1]})", std::nullopt, bad}});
}

TEST(RequestArgs, ResizeTakesARatioOrADirection) {
    const std::string bad_ratio = "Size ratio must be between 0.1 and 2.0";
    // A ratio key takes precedence: with 0.5 and "shrink" the second field stays true, as if no
    // direction were given. Both limits are inclusive, so 0.1 and 2 pass while 0.09 and 2.01 fail.
    // A ratio that is present but null or a string is an error and does not fall back to the
    // direction. Without a ratio, a missing or non-string direction means grow (true), and an
    // unknown string is refused.
    check_table<ResizeArgs>([](const korvix::json::Value& a) { return read_resize_args(a); },
                            {{R"({"ratio":2})", ResizeArgs{2.0, true}, ""},
                             {R"({"ratio":0.1})", ResizeArgs{0.1, true}, ""},
                             {R"({"ratio":0.5,"direction":"shrink"})", ResizeArgs{0.5, true}, ""},
                             {R"({"ratio":2.01})", std::nullopt, bad_ratio},
                             {R"({"ratio":0.09})", std::nullopt, bad_ratio},
                             {R"({"ratio":"1"})", std::nullopt, bad_ratio},
                             {R"({"ratio":null})", std::nullopt, bad_ratio},
                             {R"({})", ResizeArgs{std::nullopt, true}, ""},
                             {R"({"direction":5})", ResizeArgs{std::nullopt, true}, ""},
                             {R"({"direction":"grow"})", ResizeArgs{std::nullopt, true}, ""},
                             {R"({"direction":"shrink"})", ResizeArgs{std::nullopt, false}, ""},
                             {R"({"direction":"Grow"})", std::nullopt, "Invalid resize direction"}});
}

TEST(RequestArgs, CenterModesAndColumnPositions) {
    const std::string bad_mode = "Center mode must be window or strip";
    // A missing mode and one that is not a string both fall back to Window, so 3 is accepted. Once
    // it is a string it must match exactly: "Strip" and "" are errors, not defaults.
    check_table<CenterMode>([](const korvix::json::Value& a) { return read_center_mode(a); },
                            {{R"({})", CenterMode::Window, ""},
                             {R"({"mode":3})", CenterMode::Window, ""},
                             {R"({"mode":"window"})", CenterMode::Window, ""},
                             {R"({"mode":"strip"})", CenterMode::Strip, ""},
                             {R"({"mode":"Strip"})", std::nullopt, bad_mode},
                             {R"({"mode":""})", std::nullopt, bad_mode}});
    const std::string bad_position = "Position must be 1 or more, counting from the first window";
    // Turns a position counted from one into an index counted from zero, so 7 gives 6. The reader
    // sees just the arguments, not the number of columns, so a position past the last column
    // cannot be caught here.
    check_table<std::size_t>([](const korvix::json::Value& a) { return read_column_position(a); },
                             {{R"({"position":1})", 0u, ""},
                              {R"({"position":7})", 6u, ""},
                              {R"({"position":0})", std::nullopt, bad_position},
                              {R"({"position":1.5})", std::nullopt, bad_position},
                              {R"({"position":"2"})", std::nullopt, bad_position},
                              {R"({})", std::nullopt, bad_position}});
}

TEST(RequestArgs, StackSidesFollowTheStripAxis) {
    const std::string across = "Stack direction must follow the strip axis";
    // Runs the same six directions on both axes, so that what one axis accepts is shown to be
    // refused by the other.
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        // The result is false for the side towards the start (left or up) and true for the other
        // (right or down). On a horizontal strip "left" gives false and "up" fails; on a vertical
        // strip it is the reverse. "first" is a valid direction elsewhere but names no side, so it
        // gets the axis sentence. A non-string is "Invalid direction" here, where
        // direction_from_args says "Missing direction".
        check_table<bool>([&](const korvix::json::Value& a) { return read_stack_side(a, vertical); },
                          {{R"({"direction":"left"})", vertical ? std::nullopt : std::optional(false),
                            vertical ? across : ""},
                           {R"({"direction":"right"})", vertical ? std::nullopt : std::optional(true),
                            vertical ? across : ""},
                           {R"({"direction":"up"})", vertical ? std::optional(false) : std::nullopt,
                            vertical ? "" : across},
                           {R"({"direction":"down"})", vertical ? std::optional(true) : std::nullopt,
                            vertical ? "" : across},
                           {R"({"direction":"first"})", std::nullopt, across},
                           {R"({"direction":1})", std::nullopt, "Invalid direction"}});
    }
}

}  // namespace
}  // namespace korvix_engine::service
