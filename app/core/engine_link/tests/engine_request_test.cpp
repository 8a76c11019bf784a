/*
 * Pins down both directions of the line protocol spoken with the engine. Requests are compared as
 * exact text, so key order, spacing and the version number are all fixed. Replies go through
 * interpretReply with the id of the request they should answer, and come back as a state, as an
 * accepted reply without a state, or as an EngineFailure.
 */
#include "app/core/engine_link/engine_request.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace korvix_app::engine_link {
namespace {

const std::string id = "0F8C2D6A-1B2C-4D3E-8F40-5A6B7C8D9E0F";
const std::string state =
    R"({"running":true,"paused":false,"axis":"horizontal","undoCount":0,"permissionGranted":true,"windows":[],"displays":[]})";

TEST(EngineRequest, TextHasSortedKeysCompactWithVersionOne) {
    EXPECT_EQ(requestText("status", {}, id), R"({"action":"status","args":{},"id":")" + id + R"(","version":1})");
    json::Object args;
    args.set("timeoutMs", json::Value(8000));
    args.set("revision", json::Value(7));
    // The members are given as z before a and the top-level ones as timeoutMs before revision, so
    // the expected text shows that sorting reaches nested objects too.
    args.set("nested", json::Value(json::Object::from_members({{"z", json::Value(1)}, {"a", json::Value(true)}})));
    EXPECT_EQ(requestText("wait-status", args, id),
              R"({"action":"wait-status","args":{"nested":{"a":true,"z":1},"revision":7,"timeoutMs":8000},"id":")" + id +
                  R"(","version":1})");
}

TEST(EngineRequest, EveryRequestGetsAFreshUpperCaseId) {
    std::set<std::string> seen;
    // The fixed 4 and the [89AB] are the version and variant digits of a random UUID.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (int i = 0; i < 100; ++i) {
        const std::string next = newRequestId();
        EXPECT_TRUE(std::regex_match(next, shape)) << next;
        seen.insert(next);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(EngineRequest, ReplyIsAcceptedOnlyForThisRequestAndThisProtocol) {
    auto accepted = interpretReply(R"({"id":")" + id + R"(","ok":true,"state":)" + state + R"(,"version":1})", id);
    ASSERT_TRUE(accepted.ok());
    ASSERT_TRUE(accepted->has_value());
    EXPECT_TRUE((*accepted)->running);

    // A reply may succeed without carrying a state: the result is ok but holds an empty optional,
    // which callers must check before reading it.
    auto empty = interpretReply(R"({"id":")" + id + R"(","ok":true,"version":1})", id);
    ASSERT_TRUE(empty.ok());
    EXPECT_FALSE(empty->has_value());

    struct Case {
        std::string line;
        EngineFailure failure;
    };
    // The same id in lower case must not match, so ids are compared exactly and not as UUID
    // values.
    std::string lowerId = id;
    for (char& c : lowerId) c = static_cast<char>(std::tolower(c));
    // An empty id is tolerated only together with ok false and version 1, and then the error text
    // is passed on. The same empty id with ok true, or with version 2, counts as incompatible. A
    // refusal without a text gets a default sentence.
    const Case cases[] = {
        {R"({"id":")" + id + R"(","ok":false,"error":"No focused window","version":1})",
         EngineFailure::rejected("No focused window")},
        {R"({"id":")" + id + R"(","ok":false,"version":1})",
         EngineFailure::rejected("The engine could not complete this action.")},
        {R"({"id":")" + id + R"(","ok":true,"version":2})", EngineFailure::incompatible()},
        {R"({"id":")" + lowerId + R"(","ok":true,"version":1})", EngineFailure::incompatible()},
        // Turned away before the engine read it: a failed request, never another protocol.
        {R"({"error":"Too many open connections","id":"","ok":false,"version":1})",
         EngineFailure::rejected("Too many open connections")},
        {R"({"error":"Request did not arrive in time","id":"","ok":false,"version":1})",
         EngineFailure::rejected("Request did not arrive in time")},
        {R"({"id":"","ok":true,"version":1})", EngineFailure::incompatible()},
        {R"({"error":"Too many open connections","id":"","ok":false,"version":2})", EngineFailure::incompatible()},
        // What does not read as a reply comes from an engine we cannot talk to.
        {"garbage", EngineFailure::incompatible()},
        {R"({"id":")" + id + R"(","ok":true,"version":1,"state":{"running":"yes"}})", EngineFailure::incompatible()},
    };
    for (const Case& c : cases) {
        auto outcome = interpretReply(c.line, id);
        ASSERT_FALSE(outcome.ok()) << c.line;
        EXPECT_EQ(outcome.error(), c.failure) << c.line;
    }
}

}  // namespace
}  // namespace korvix_app::engine_link
