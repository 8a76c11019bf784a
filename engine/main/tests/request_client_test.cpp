/*
 * Runs the request client inside the test process against a FakeEngine that serves one connection
 * with a scripted answer. The send helper folds each call into an outcome text and the printed
 * output, and the tests compare both. They follow a request from the checks made before
 * connecting, through the check of the server's user, to reading, parsing and matching the reply.
 * Because the client runs in this process, its request id is known here: it is getpid() as text.
 */
#include "engine/main/request_client.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "base/json/reader.h"
#include "engine/main/error_report.h"
#include "engine/main/tests/fake_engine.h"

namespace korvix_engine::main {
namespace {

using testing::FakeEngine;
using namespace std::chrono_literals;

struct Sent {
    std::string outcome;  // "ok" or the error's debug form
    std::string out;
};

// The default options leave the client's own limits in force; a test overrides just the one it is
// about.
Sent send(const std::string& socket, std::string action, std::string args = "{}", RequestOptions options = {}) {
    std::ostringstream out;
    auto sent = send_request(SubCmd::Request{socket, std::move(action), std::move(args)}, out, options);
    return {sent ? "ok" : debug_form(sent.error()), out.str()};
}

TEST(RequestClient, WritesOneRequestLineAndPrintsTheReply) {
    // The space and carriage return before the line feed are there to be dropped: the expected
    // output ends right after the closing brace, with a single line feed.
    FakeEngine engine("{\"version\":1,\"id\":\"{id}\",\"ok\":true,\"state\":{\"groups\":[]}} \r\n");
    // The arguments are parsed and written again, not copied. Outer spaces vanish and keys are
    // sorted at each level, so b, a, d, c arrive as a holding c and d, then b.
    Sent sent = send(engine.socket_path(), "status", R"( {"b":2,"a":{"d":1,"c":[]}} )");
    EXPECT_EQ(sent.outcome, "ok");
    const std::string id = std::to_string(::getpid());
    EXPECT_EQ(sent.out, "{\"version\":1,\"id\":\"" + id + "\",\"ok\":true,\"state\":{\"groups\":[]}}\n");
    EXPECT_EQ(engine.request_line(), "{\"version\":1,\"id\":\"" + id +
                                         "\",\"action\":\"status\",\"args\":{\"a\":{\"c\":[],\"d\":1},\"b\":2}}\n");
}

TEST(RequestClient, ExitsByTheReply) {
    struct Case {
        std::string reply;
        std::string outcome;
        // True when the reply was accepted as an answer to this request, even one that says ok is
        // false; a reply that cannot be read is not printed.
        bool printed;
    };
    // An error that is null or absent becomes "Request failed". The reply without ok is 22 bytes
    // long and the gap is noticed at its closing brace, hence column 22. Its id does not match
    // either, but the missing field is what gets reported.
    const Case cases[] = {
        {"{\"version\":1,\"id\":\"{id}\",\"ok\":true}", "ok", true},  // no line feed: read to the end
        {"{\"version\":1,\"id\":\"{id}\",\"ok\":false,\"error\":\"Window management is paused\"}\n",
         R"(InvalidInput("Window management is paused"))", true},
        {"{\"version\":1,\"id\":\"{id}\",\"ok\":false,\"error\":null}\n", R"(InvalidInput("Request failed"))", true},
        {"{\"version\":1,\"id\":\"{id}\",\"ok\":false}\nignored after the line", R"(InvalidInput("Request failed"))", true},
        {"{\"version\":1,\"id\":\"1\"}\n", R"(InvalidInput("missing field `ok` at line 1 column 22"))", false},
        {"", R"(InvalidInput("EOF while parsing a value at line 1 column 0"))", false},
        {"{\"version\":1,\"id\":\"\xff\",\"ok\":true}\n", R"(IO("stream did not contain valid UTF-8"))", false},
    };
    for (const auto& c : cases) {
        FakeEngine engine(c.reply);
        Sent sent = send(engine.socket_path(), "stack");
        EXPECT_EQ(sent.outcome, c.outcome) << c.reply;
        EXPECT_EQ(!sent.out.empty(), c.printed) << c.reply;
    }
}

TEST(RequestClient, PrintsOnlyAReplyToItsOwnRequest) {
    const std::string refusal = R"(IO("Refusing a reply whose id is not this request's"))";
    struct Case {
        std::string reply;
        std::string outcome;
    };
    // The first id is the right one with a 0 added, so comparing just the beginning would wrongly
    // accept it. An empty id is refused when ok is true and accepted when ok is false.
    const Case cases[] = {
        {"{\"version\":1,\"id\":\"{id}0\",\"ok\":true,\"state\":{}}\n", refusal},
        {"{\"version\":1,\"id\":\"1\",\"ok\":false,\"error\":\"Window management is paused\"}\n", refusal},
        {"{\"version\":1,\"id\":\"\",\"ok\":true,\"state\":{}}\n", refusal},
        // What the server writes before it could read the request carries no id.
        {"{\"version\":1,\"id\":\"\",\"ok\":false,\"error\":\"Too many open connections\"}\n",
         R"(InvalidInput("Too many open connections"))"},
    };
    for (const auto& c : cases) {
        FakeEngine engine(c.reply);
        Sent sent = send(engine.socket_path(), "status");
        EXPECT_EQ(sent.outcome, c.outcome) << c.reply;
        // Checks both directions: a refused reply prints nothing, and an accepted one must print
        // something.
        EXPECT_EQ(sent.out.empty(), c.outcome == refusal) << c.reply;
    }
}

TEST(RequestClient, SendsNothingToAServerOfAnotherUser) {
    FakeEngine engine("{\"version\":1,\"id\":\"{id}\",\"ok\":true,\"state\":{}}\n");
    // The fake engine runs as the current user, so expecting the next user id makes the client see
    // a mismatch.
    Sent sent = send(engine.socket_path(), "configure", R"({"secret":1})", {.server_user = ::geteuid() + 1});
    EXPECT_EQ(sent.outcome, R"(IO("Refusing a socket served by another user"))");
    EXPECT_EQ(sent.out, "");
    // The join inside request_line returns because the client did connect and then closed without
    // writing: the server's read meets the end of the stream with nothing collected.
    EXPECT_EQ(engine.request_line(), "");
}

TEST(RequestClient, CutsTheReplyAtItsSizeLimit) {
    // The string of 1,100,000 characters runs past the default limit of 1,048,576 bytes. The
    // parser therefore sees a reply that stops inside the string, and reports the limit as the
    // column.
    std::string huge = "{\"version\":1,\"id\":\"1\",\"ok\":true,\"state\":\"" + std::string(1'100'000, 'x') + "\"}\n";
    FakeEngine engine(huge);
    Sent sent = send(engine.socket_path(), "status");
    EXPECT_EQ(sent.outcome, R"(InvalidInput("EOF while parsing a string at line 1 column 1048576"))");
    EXPECT_EQ(sent.out, "");

    FakeEngine small("{\"version\":1,\"id\":\"1\",\"ok\":true,\"state\":[1,2,3]}\n");
    // The first 40 bytes end just after "state": and its colon, so the parser is left waiting for
    // a value at column 40.
    EXPECT_EQ(send(small.socket_path(), "status", "{}", {.max_reply_bytes = 40}).outcome,
              R"(InvalidInput("EOF while parsing a value at line 1 column 40"))");
}

TEST(RequestClient, GivesUpWhenNoReplyComesInTime) {
    // HoldOpen reads the request and then keeps the connection open without answering, so the
    // client's read can end only by its time limit. On Linux that limit shows up as error 11. The
    // server thread ends once the client closes its side.
    FakeEngine engine("", FakeEngine::Then::HoldOpen);
    Sent sent = send(engine.socket_path(), "status", "{}", {.read_timeout = 50ms});
    EXPECT_EQ(sent.outcome, R"x(IO("Resource temporarily unavailable (os error 11)"))x");
    EXPECT_EQ(sent.out, "");
}

TEST(RequestClient, APeerThatHangsUpIsAnErrorNotACrash) {
    FakeEngine engine("", FakeEngine::Then::CloseAtOnce);
    // Big enough that writing it outlasts the peer's socket buffer.
    std::string args = "{\"blob\":\"" + std::string(4 << 20, 'b') + "\"}";
    // Writing to a closed connection can raise SIGPIPE, which by default would end the whole test
    // process; reaching the next line is part of the check.
    Sent sent = send(engine.socket_path(), "status", args);
    // The exact error is left open because it depends on how far the write got when the peer
    // closed.
    EXPECT_NE(sent.outcome, "ok");
    EXPECT_EQ(sent.out, "");
}

TEST(RequestClient, ChecksTheEnvelopeBeforeConnecting) {
    // Nothing listens here: an outcome other than the connection failure
    // shows the request was refused before connecting.
    const std::string nowhere = "/nonexistent-korvix-folder/engine.sock";
    struct Case {
        std::string action;
        std::string args;
        std::string outcome;
    };
    // The action lengths mark the limit: 65 characters are refused, while 64 pass and go on to the
    // connection failure. The nested arrays fail at the 128th opening bracket, and in "{} {}" the
    // second object starts at column 4.
    const Case cases[] = {
        {"status", "[]", R"(InvalidInput("Invalid request envelope"))"},
        {"status", "null", R"(InvalidInput("Invalid request envelope"))"},
        {std::string(65, 'a'), "{}", R"(InvalidInput("Invalid request envelope"))"},
        {"status", "{", R"(InvalidInput("EOF while parsing an object at line 1 column 1"))"},
        {"status", "{} {}", R"(InvalidInput("trailing characters at line 1 column 4"))"},
        {"status", std::string(128, '[') + std::string(128, ']'),
         R"(InvalidInput("recursion limit exceeded at line 1 column 128"))"},
        {std::string(64, 'a'), "{}", R"x(IO("No such file or directory (os error 2)"))x"},
        {"status", "", R"(InvalidInput("EOF while parsing a value at line 1 column 0"))"},
    };
    for (const auto& c : cases) {
        Sent sent = send(nowhere, c.action, c.args);
        EXPECT_EQ(sent.outcome, c.outcome) << c.action.size() << " " << c.args.substr(0, 20);
    }
}

TEST(RequestClient, ReadTimeOutFollowsTheAction) {
    struct Case {
        std::string action;
        std::string args;
        std::chrono::milliseconds timeout;
    };
    // For wait-status the client allows 5 seconds beyond the wait asked for, so 500 gives 5,500
    // ms. The wait counts for at most 15,000, so 60,000 still gives 20,000 ms. A missing,
    // negative, fractional or text value gives 15,000 ms, the same as asking for 10,000. For
    // status the field has no effect.
    const Case cases[] = {
        {"status", R"({"timeoutMs":500})", 10'000ms},
        {"wait-status", "{}", 15'000ms},
        {"wait-status", R"({"timeoutMs":500})", 5'500ms},
        {"wait-status", R"({"timeoutMs":3000,"revision":4})", 8'000ms},
        {"wait-status", R"({"timeoutMs":0})", 5'000ms},
        {"wait-status", R"({"timeoutMs":15000})", 20'000ms},
        {"wait-status", R"({"timeoutMs":60000})", 20'000ms},
        {"wait-status", R"({"timeoutMs":-1})", 15'000ms},
        {"wait-status", R"({"timeoutMs":2.5})", 15'000ms},
        {"wait-status", R"({"timeoutMs":"500"})", 15'000ms},
    };
    for (const auto& c : cases) {
        // request_read_timeout takes parsed arguments, so a case whose text is not JSON stops the
        // test here instead of being read through an empty result.
        auto args = korvix::json::parse_value(c.args);
        ASSERT_TRUE(args);
        EXPECT_EQ(request_read_timeout(c.action, *args), c.timeout) << c.action << " " << c.args;
    }
}

}  // namespace
}  // namespace korvix_engine::main
