/*
 * Checks the JSON envelope that carries requests and responses, in both directions and down to the
 * exact text. parse_request and parse_response turn a line into a struct or an error with a
 * position; request_line, response_text and write_response turn a struct back into text. Decoding
 * checks shape and types, while within_envelope_limits separately checks lengths and the kind of
 * args, so a request can decode and still be refused. Layout and axis arguments have decoders of
 * their own that work on decoded values.
 */
#include "engine/formats/envelope.h"

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix_engine::formats {
namespace {

korvix::json::Value value_of(std::string_view text) {
    auto value = korvix::json::parse_value(text);
    // EXPECT is used because ASSERT needs a function that returns void. On bad text the test is
    // marked failed and goes on with a default Value.
    EXPECT_TRUE(value) << text;
    return value ? std::move(*value) : korvix::json::Value();
}

std::string request_outcome(std::string_view line) {
    auto request = parse_request(line);
    return request ? "ok" : request.error().text();
}

std::string response_outcome(std::string_view line) {
    auto response = parse_response(line);
    return response ? "ok" : response.error().text();
}

// The object itself takes one level of nesting, so 126 arrays make 127 levels and pass, while 127
// arrays make 128 and fail. The text before the first bracket has 42 characters, which puts the
// 127th bracket at column 42 + 127 = 169, where the error is reported.
std::string nested_args(int levels) {
    return R"({"version":1,"id":"a","action":"s","args":)" + std::string(levels, '[') + std::string(levels, ']') +
           "}";
}

TEST(RequestDecoding, FollowsTheEnvelopeRules) {
    struct Case {
        std::string line;
        std::string outcome;
    };
    // Columns show where an error is noticed. Version and id with their commas take 22 characters,
    // so a second id is reported at column 23; a missing action is noticed at the closing brace,
    // in column 22. 4294967296 is one more than u32 can hold. In the array form fields go by
    // position and only the last one, args, may be left out, so 3 or 4 elements pass while 2 and 5
    // fail.
    const Case cases[] = {
        {R"({"version":1,"id":"a","action":"status"})", "ok"},
        {" \t{\"action\":\"s\",\"args\":{},\"id\":\"a\",\"version\":1}\r\n", "ok"},
        {R"({"version":1,"id":"a","action":"status","args":null})", "ok"},
        {R"({"version":1,"id":"a","action":"s","extra":1})",
         "unknown field `extra`, expected one of `version`, `id`, `action`, `args` at line 1 column 36"},
        {R"({"version":1,"id":"a","id":"b","action":"s"})", "duplicate field `id` at line 1 column 23"},
        {R"({"version":1,"id":"a"})", "missing field `action` at line 1 column 22"},
        {R"({"version":4294967296,"id":"a","action":"s"})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 12"},
        {R"({"version":-1,"id":"a","action":"s"})", "invalid value: integer `-1`, expected u32 at line 1 column 12"},
        {R"({"version":"1","id":"a","action":"s"})",
         "invalid type: string \"1\", expected u32 at line 1 column 12"},
        {R"({"version":1,"id":5,"action":"s"})", "invalid type: integer `5`, expected a string at line 1 column 19"},
        {R"([1,"a","status"])", "ok"},
        {R"([1,"a","status",{"x":1}])", "ok"},
        {R"([1,"a"])", "invalid length 2, expected struct Request with 4 elements at line 1 column 1"},
        {R"([1,"a","s",{},5])", "invalid length 5, expected struct Request with 4 elements at line 1 column 1"},
        {R"({"version":1,"id":"a","action":"s"} x)", "trailing characters at line 1 column 37"},
        {R"({"version":1,"id":"a","action":"s"}{})", "trailing characters at line 1 column 36"},
        {"", "EOF while parsing a value at line 1 column 0"},
        {"\"text\"", "invalid type: string \"text\", expected struct Request at line 1 column 1"},
        {nested_args(126), "ok"},
        {nested_args(127), "recursion limit exceeded at line 1 column 169"},
    };
    for (const auto& c : cases) EXPECT_EQ(request_outcome(c.line), c.outcome) << c.line;
}

TEST(RequestDecoding, FillsTheFieldsWithArgsDefaultingToAnEmptyObject) {
    auto minimal = parse_request(R"({"version":1,"id":"a","action":"status"})");
    ASSERT_TRUE(minimal);
    EXPECT_EQ(*minimal, (Request{.version = 1, .id = "a", .action = "status", .args = korvix::json::Object{}}));

    auto positional = parse_request(R"([7,"b","stack",{"window":3}])");
    ASSERT_TRUE(positional);
    EXPECT_EQ(*positional, (Request{.version = 7, .id = "b", .action = "stack", .args = value_of(R"({"window":3})")}));

    // Null is a value: it decodes, and the envelope check refuses it.
    auto null_args = parse_request(R"({"version":1,"id":"a","action":"s","args":null})");
    ASSERT_TRUE(null_args);
    EXPECT_TRUE(null_args->args.is_null());
    EXPECT_FALSE(within_envelope_limits(null_args->id, null_args->action, null_args->args));
}

TEST(ResponseDecoding, SkipsUnknownKeysAndTreatsNullAsAbsent) {
    struct Case {
        std::string line;
        std::string outcome;
    };
    // Responses are looser than requests about keys: an unknown one is skipped together with its
    // nested value. The array form is stricter, since all 5 elements must be present and null
    // fills the place of an absent one. Text cut off inside a string is reported at its last
    // character, here column 44.
    const Case cases[] = {
        {R"({"version":1,"id":"a","ok":true,"state":null})", "ok"},
        {R"({"version":1,"id":"a","ok":true,"extra":{"deep":[1,2]}})", "ok"},
        {R"({"version":1,"id":"a"})", "missing field `ok` at line 1 column 22"},
        {R"({"version":1,"id":"a","id":"b","ok":true})", "duplicate field `id` at line 1 column 23"},
        {R"({"version":1,"id":"a","ok":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 28"},
        {R"({"version":1,"id":"a","ok":false,"error":7})",
         "invalid type: integer `7`, expected a string at line 1 column 42"},
        {R"([1,"a",true,null,null])", "ok"},
        {R"([1,"a",true,null])", "invalid length 4, expected struct Response with 5 elements at line 1 column 1"},
        {R"([1,"a",true,null,null,null])",
         "invalid length 6, expected struct Response with 5 elements at line 1 column 1"},
        {std::string(R"({"version":1,"id":"a","ok":true,"state":"cut)"), "EOF while parsing a string at line 1 column 44"},
    };
    for (const auto& c : cases) EXPECT_EQ(response_outcome(c.line), c.outcome) << c.line;

    // Keys may come in any order, and null leaves state and error unset, so the result equals a
    // Response that was never given them.
    auto reply = parse_response(R"({"ok":false,"id":"x","version":1,"state":null,"error":null,"colour":"red"})");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Response{.version = 1, .id = "x", .ok = false}));
}

TEST(EnvelopeWriting, KeepsDeclarationOrderAndLeavesOutAbsentMembers) {
    korvix::json::Object state;
    // zeta is set first but written last: members of a json::Object come out in key order, while
    // envelope fields keep the order of the struct.
    state.set("zeta", 1);
    state.set("alpha", korvix::json::Array{true, nullptr});
    EXPECT_EQ(response_text(Response::success("4242", state)),
              R"({"version":1,"id":"4242","ok":true,"state":{"alpha":[true,null],"zeta":1}})");
    EXPECT_EQ(response_text(Response::failure("x", "Window management is paused")),
              R"({"version":1,"id":"x","ok":false,"error":"Window management is paused"})");
    // version is not given here and defaults to 1. An empty id is still written, unlike the unset
    // state and error.
    EXPECT_EQ(response_text(Response{.id = "", .ok = false}), R"({"version":1,"id":"","ok":false})");

    korvix::json::Object args;
    args.set("window", 3);
    args.set("axis", "vertical");
    EXPECT_EQ(request_line(Request{.id = "17", .action = "set-axis", .args = args}),
              "{\"version\":1,\"id\":\"17\",\"action\":\"set-axis\",\"args\":{\"axis\":\"vertical\",\"window\":3}}\n");
}

TEST(EnvelopeWriting, AStateGivenAsTextIsWrittenAsTheSameStateWouldBe) {
    // The third reply has both a state and an error, so it shows that the state text goes in
    // before the error and not at the end.
    const Response replies[] = {
        Response::success("4242", value_of(R"({"alpha":[true,null],"frame":{"x":-5,"y":2.5},"zeta":"\u0001é"})")),
        Response::success("say \"hi\"\t", korvix::json::Object{}),
        Response{.id = "both", .ok = true, .state = value_of(R"({"a":1})"), .error = "and an error"},
    };
    for (const Response& whole : replies) {
        Response head = whole;
        // The state is taken out of the head so that it reaches the output only through the text
        // passed to write_response.
        head.state.reset();
        std::string spliced;
        korvix::json::StringSink sink(spliced);
        write_response(sink, head, korvix::json::to_compact(*whole.state));
        EXPECT_EQ(spliced, response_text(whole));
    }
}

TEST(EnvelopeWriting, EscapesOnlyWhatJsonRequires) {
    struct Case {
        std::string error;
        std::string written;
    };
    const Case cases[] = {
        {"a\tb", R"("a\tb")"},
        {"\x1f", R"("\u001f")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
        {"\x7f", "\"\x7f\""},
        {"say \"hi\" \\ \b\f\n\r", R"("say \"hi\" \\ \b\f\n\r")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(response_text(Response::failure("i", c.error)),
                  R"({"version":1,"id":"i","ok":false,"error":)" + c.written + "}")
            << c.error;
    }
}

TEST(EnvelopeWriting, WrittenMessagesReadBackEqual) {
    // Version 9 differs from the default of 1, so the round trip would fail if the field were not
    // both written and read.
    Response responses[] = {
        Response::success("1", value_of(R"({"groups":[{"id":1,"frame":{"x":-5,"y":2.5}}],"note":"\u0001é"})")),
        Response::failure("\t", "No focused window"),
        Response{.version = 9, .id = "", .ok = true},
    };
    for (const Response& response : responses) {
        auto back = parse_response(response_text(response));
        ASSERT_TRUE(back) << response_text(response);
        EXPECT_EQ(*back, response);
    }
    Request request{.id = "99", .action = "configure", .args = value_of(R"({"patch":{"gap":4,"rules":[]}})")};
    // The newline that request_line adds counts as white space after the value, so the parser
    // accepts it.
    auto back = parse_request(request_line(request));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, request);
}

TEST(EnvelopeLimits, IdActionAndArgs) {
    // The limits are inclusive: 128 characters for id and 64 for action pass, and one more fails.
    // Each refused call breaks a single rule, so a failing line points to that rule.
    const korvix::json::Value object = korvix::json::Object{};
    EXPECT_TRUE(within_envelope_limits(std::string(128, 'i'), std::string(64, 'a'), object));
    EXPECT_FALSE(within_envelope_limits(std::string(129, 'i'), "status", object));
    EXPECT_FALSE(within_envelope_limits("1", std::string(65, 'a'), object));
    EXPECT_FALSE(within_envelope_limits("1", "status", korvix::json::Array{}));
    EXPECT_FALSE(within_envelope_limits("1", "status", korvix::json::Value(5)));
}

TEST(ArgumentDecoders, TakeAWordOrASingleKeyObject) {
    struct Case {
        std::string argument;
        std::string layout;
        std::string axis;
    };
    // Each argument goes to both decoders, and the two columns hold the resulting word or the
    // error text. scroll is a second name for strip and reads back as strip. In the object form
    // the number of keys is checked first, then the name, then that the value is null: {"grid":1}
    // fails on its value as a layout but on its name as an axis. Names are case-sensitive.
    const Case cases[] = {
        {R"("strip")", "strip", "unknown variant `strip`, expected `horizontal` or `vertical`"},
        {R"("scroll")", "strip", "unknown variant `scroll`, expected `horizontal` or `vertical`"},
        {R"({"grid":null})", "grid", "unknown variant `grid`, expected `horizontal` or `vertical`"},
        {R"("columns")", "columns", "unknown variant `columns`, expected `horizontal` or `vertical`"},
        {R"("vertical")", "unknown variant `vertical`, expected one of `scroll`, `strip`, `grid`, `columns`",
         "vertical"},
        {R"({"horizontal":null})",
         "unknown variant `horizontal`, expected one of `scroll`, `strip`, `grid`, `columns`", "horizontal"},
        {R"("Grid")", "unknown variant `Grid`, expected one of `scroll`, `strip`, `grid`, `columns`",
         "unknown variant `Grid`, expected `horizontal` or `vertical`"},
        {R"({"grid":1})", "invalid type: integer `1`, expected null", "unknown variant `grid`, expected `horizontal` or `vertical`"},
        {R"({"vertical":{}})", "unknown variant `vertical`, expected one of `scroll`, `strip`, `grid`, `columns`",
         "invalid type: map, expected null"},
        {"{}", "invalid value: map, expected map with a single key", "invalid value: map, expected map with a single key"},
        {R"({"grid":null,"strip":null})", "invalid value: map, expected map with a single key",
         "invalid value: map, expected map with a single key"},
        {"5", "invalid type: integer `5`, expected string or map", "invalid type: integer `5`, expected string or map"},
        {"null", "invalid type: null, expected string or map", "invalid type: null, expected string or map"},
        {"[\"grid\"]", "invalid type: sequence, expected string or map",
         "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : cases) {
        korvix::json::Value argument = value_of(c.argument);
        auto mode = layout_mode_from_value(argument);
        auto axis = axis_from_value(argument);
        EXPECT_EQ(mode ? std::string(core::word(*mode)) : mode.error().text(), c.layout) << c.argument;
        EXPECT_EQ(axis ? std::string(core::word(*axis)) : axis.error().text(), c.axis) << c.argument;
    }
}

}  // namespace
}  // namespace korvix_engine::formats
