// Checking one request line, and what a connection answers when the road to the
// main loop is blocked.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "engine/service/connection.h"
#include "engine/service/status_monitor.h"
#include "engine/service/tests/service_test_support.h"
#include "base/testing/patience.h"

namespace korvix_engine::service {
namespace {

using namespace std::chrono_literals;
using formats::Response;

// A request line of exactly `length` bytes, line feed included.
std::string padded_request(std::size_t length) {
    // The filler goes inside a JSON string, so the line stays a valid request at whatever length
    // is asked for. The length must be at least that of head and tail together, or the unsigned
    // subtraction below wraps round.
    const std::string head = R"({"version":1,"id":"p","action":"status","args":{"pad":")";
    const std::string tail = "\"}}\n";
    return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

TEST(CheckRequestLine, RefusalsAndTheirIds) {
    const std::string long_id(formats::kMaxIdBytes + 1, 'i');
    // An id over the limit comes back cut to it.
    const std::string echoed_id(formats::kMaxIdBytes, 'i');
    const std::string long_action(formats::kMaxActionBytes + 1, 'a');
    // Pastes its arguments in without escaping. The args are raw JSON, so "\"x\"" makes them a
    // string where an object belongs.
    auto line = [](std::string id, std::string action, std::string args = "{}", int version = 1) {
        return R"({"version":)" + std::to_string(version) + R"(,"id":")" + id + R"(","action":")" + action +
               R"(","args":)" + args + "}\n";
    };
    struct Case {
        const char* name;
        std::string line;
        Response expected;
    };
    // The expected text is taken from parse_request itself, so the case pins that the parser's
    // message is passed on unchanged, not how it is worded.
    const std::string trailing = R"({"version":1,"id":"1","action":"status"} x)" "\n";
    const std::string size = "Request exceeds size limit or is not newline terminated";
    // The expected id shows how far the check got: it is empty when the line could not be read as
    // an envelope, and echoed once it could. The version 2 line also breaks the id and action
    // limits, so it fixes which refusal comes first.
    const Case cases[] = {
        {"empty", "", Response::failure("", size)},
        {"one byte over the limit", padded_request(formats::kMaxRequestLineBytes + 1), Response::failure("", size)},
        {"no line feed", line("1", "status").substr(0, 20), Response::failure("", size)},
        {"not UTF-8", "\xc0\xaf\n", Response::failure("", "stream did not contain valid UTF-8")},
        {"text after the object", trailing, Response::failure("", formats::parse_request(trailing).error().text())},
        {"version 2 wins over a long id", line(long_id, long_action, "{}", 2),
         Response::failure(echoed_id, "Unsupported protocol version; upgrade app and engine together")},
        {"id of 129 bytes", line(long_id, "status"), Response::failure(echoed_id, "Invalid request envelope")},
        {"action of 65 bytes", line("1", long_action), Response::failure("1", "Invalid request envelope")},
        {"args a string", line("1", "status", "\"x\""), Response::failure("1", "Invalid request envelope")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto checked = check_request_line(c.line);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), c.expected);
    }
}

TEST(CheckRequestLine, RefusalsQuoteOnlyTheFrontOfOversizedInput) {
    // Long enough to break the id limit, yet under the 262,144 bytes a line may have, so these
    // lines pass the size check and reach the parser.
    const std::string huge(200'000, 'k');
    // The quoted front is 64 characters followed by an ellipsis, which takes three bytes in UTF-8.
    const std::string front = std::string(64, 'k') + "\xE2\x80\xA6";
    struct Case {
        const char* name;
        std::string line;
        std::string id;
        std::string error_start;
    };
    const Case cases[] = {
        {"200 KB id", R"({"version":1,"id":")" + huge + R"(","action":"status"})" "\n", std::string(128, 'k'),
         "Invalid request envelope"},
        {"200 KB unknown key", R"({"version":1,"id":"1","action":"status",")" + huge + R"(":0})" "\n", "",
         "unknown field `" + front + "`, expected one of `version`, `id`, `action`, `args` at line 1 column "},
        {"200 KB where a number belongs", R"({"version":")" + huge + R"(","id":"1","action":"status"})" "\n", "",
         "invalid type: string \"" + front + "\", expected u32 at line 1 column "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto checked = check_request_line(c.line);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error().id, c.id);
        ASSERT_TRUE(checked.error().error);
        EXPECT_TRUE(checked.error().error->starts_with(c.error_start)) << *checked.error().error;
        // Only the column number may follow the expected start. The lines are a little over
        // 200,000 bytes long, so it has at most six digits and fits in the nine bytes allowed
        // here.
        EXPECT_LT(checked.error().error->size(), c.error_start.size() + 10);
    }
}

TEST(CheckRequestLine, AcceptsTheLimitsExactly) {
    const std::string line = padded_request(formats::kMaxRequestLineBytes);
    // Makes sure the padding hit the limit to the byte; a shorter line would pass the check below
    // without testing the edge.
    ASSERT_EQ(line.size(), 262'144u);
    EXPECT_TRUE(check_request_line(line));

    const std::string id(formats::kMaxIdBytes, 'i');
    const std::string action(formats::kMaxActionBytes, 'a');
    // This action is no real one and args is left out, yet the line passes: the check looks at the
    // shape and sizes of the envelope, not at whether the action exists.
    auto checked = check_request_line(R"({"version":1,"id":")" + id + R"(","action":")" + action + "\"}\n");
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->id, id);
    // The array form of the envelope is read as well, with white space around it.
    EXPECT_TRUE(check_request_line(" [1, \"x\", \"status\"] \n"));
}

// Runs answer_request with a real channel and monitor but no main loop. Unless a test takes
// requests from receiver_ itself, whatever is handed over stays queued and the caller times out.
class AnswerRequest : public ::testing::Test {
protected:
    AnswerRequest() {
        auto [sender, receiver] = make_request_channel();
        receiver_.emplace(std::move(receiver));
        // The wake callback reads wake_result_ at each call, so a test can make waking fail after
        // the context is built.
        context_ = std::make_unique<ConnectionContext>(std::move(sender), [this] { return wake_result_; },
                                                       monitor_, ConnectionTimeouts{50ms, 50ms});
    }

    Response answer(std::string action = "status") {
        return answer_request(formats::Request{1, "r", std::move(action), korvix::json::Object{}}, *context_).whole();
    }

    std::shared_ptr<StatusMonitor> monitor_ = std::make_shared<StatusMonitor>();
    korvix::Result<void, core::EngineError> wake_result_;
    std::optional<RequestReceiver> receiver_;
    std::unique_ptr<ConnectionContext> context_;
};

TEST_F(AnswerRequest, FullChannelRefusesTheThirtyThirdRequest) {
    context_->timeouts.engine_reply = 1ms;
    // A caller that gives up leaves its request in the channel, so each timeout here fills one
    // more place until none is left.
    for (std::size_t i = 0; i < kRequestChannelCapacity; ++i) {
        EXPECT_EQ(answer(), Response::failure("r", "Engine response timed out"));
    }
    EXPECT_EQ(answer(), Response::failure("r", "sending on a full channel"));
    // Exactly the capacity is found, so the refused request was not queued.
    EXPECT_EQ(receiver_->drain().size(), kRequestChannelCapacity);
}

TEST_F(AnswerRequest, MainLoopGone) {
    wake_result_ = korvix::fail(core::EngineError::generic("sending on a closed channel"));
    EXPECT_EQ(answer(), Response::failure("r", "Generic error: sending on a closed channel"));
    // wake_result_ still fails here, yet the answer carries the channel's error: a request that
    // cannot be sent is refused on that ground, whatever waking would give.
    receiver_.reset();
    EXPECT_EQ(answer(), Response::failure("r", "sending on a disconnected channel"));
}

TEST_F(AnswerRequest, DroppedRequestEndsTheWaitAtOnce) {
    // A dropped request and a plain timeout give the same text, so the long limit tells them
    // apart: a wait that missed the drop would hold the test for a minute.
    context_->timeouts.engine_reply = 60s;
    std::thread main_loop([this] {
        auto queued = receiver_->receive_for(korvix::testing::give_up_after());
        ASSERT_TRUE(queued.value);
        // Dropped here without an answer.
    });
    EXPECT_EQ(answer(), Response::failure("r", "Engine response timed out"));
    main_loop.join();
}

TEST_F(AnswerRequest, WaitStatusIsAnsweredHereOnceADocumentExists) {
    // The first publication makes the revision 1, which already differs from the 0 the request
    // names, so the wait ends at once and nothing reaches the channel.
    monitor_->publish(korvix::json::Object{});
    auto reply = answer_request(
        formats::Request{1, "w", "wait-status", korvix::json::Object::from_members({{"revision", 0}})}, *context_)
                     .whole();
    EXPECT_EQ(reply, Response::success("w", korvix::json::Object::from_members({{"revision", 1}})));
    EXPECT_FALSE(receiver_->try_receive().value);
}

// A status request is answered here with the publication the main loop vouches
// for, and only while nothing can have made it differ from what a turn would give.
TEST_F(AnswerRequest, StatusIsAnsweredHereOnlyWhileTheMainLoopVouchesAndNoRequestWaits) {
    using Published = std::shared_ptr<const PublishedStatus>;
    const auto forever = std::chrono::steady_clock::now() + 1h;
    const auto quiet = [] { return true; };
    // Nobody takes the requests that are handed over, so a short limit keeps those cases quick.
    context_->timeouts.engine_reply = 1ms;
    const Response timed_out = Response::failure("r", "Engine response timed out");
    struct Case {
        const char* when;
        std::function<void(StatusMonitor&, const Published&)> arrange;
        bool answered_here;
    };
    // Each arrangement but the first breaks one condition. The case past its time vouches until
    // the present moment, which counts as over because the end itself is excluded.
    const Case cases[] = {
        {"vouched", [&](StatusMonitor& m, const Published& p) { m.vouch(p, forever, quiet); }, true},
        {"never vouched", [](StatusMonitor&, const Published&) {}, false},
        {"withdrawn",
         [&](StatusMonitor& m, const Published& p) {
             m.vouch(p, forever, quiet);
             m.withdraw();
         },
         false},
        {"no longer quiet", [&](StatusMonitor& m, const Published& p) { m.vouch(p, forever, [] { return false; }); },
         false},
        {"past its time",
         [&](StatusMonitor& m, const Published& p) { m.vouch(p, std::chrono::steady_clock::now(), quiet); }, false},
        {"another document published since",
         [&](StatusMonitor& m, const Published& p) {
             m.vouch(p, forever, quiet);
             // The vouch stays in place but names a publication that is no longer the latest.
             m.publish(korvix::json::Object::from_members({{"paused", true}}));
         },
         false},
        {"another request in the main loop",
         [&](StatusMonitor& m, const Published& p) {
             m.vouch(p, forever, quiet);
             // The word itself still holds; the count alone must send the request on, as the one
             // ahead of it may change the status.
             context_->in_main_loop = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        monitor_ = std::make_shared<StatusMonitor>();
        const Published published = monitor_->publish(korvix::json::Object::from_members({{"paused", false}}));
        // The context keeps its own pointer, so it has to be given the new monitor or it would go
        // on asking the last case's.
        context_->monitor = monitor_;
        context_->in_main_loop = 0;
        c.arrange(*monitor_, published);
        if (c.answered_here) {
            const Reply reply = answer_request(formats::Request{1, "r", "status", korvix::json::Object{}}, *context_);
            // Compares pointers: the reply must share the publication itself, not carry an equal
            // copy.
            EXPECT_EQ(reply.status, published);
            EXPECT_EQ(reply.whole(), Reply::with_status("r", published).whole());
        } else {
            EXPECT_EQ(answer(), timed_out) << "handed to the main loop, which does not answer here";
        }
        // A request that timed out is still queued, so the number drained tells whether it was
        // handed over. Draining also empties the channel for the next check.
        EXPECT_EQ(receiver_->drain().size(), c.answered_here ? 0u : 1u);
        EXPECT_EQ(answer("export-config"), timed_out) << "only status is answered here";
        receiver_->drain();
    }
}

// A status request that finds the word broken only by a turn the main loop has
// begun since waits for the end of that turn instead of waking it for another,
// and then answers with what the turn left standing.
TEST_F(AnswerRequest, StatusFindingATurnRunningIsAnsweredWithWhatThatTurnLeavesStanding) {
    using Published = std::shared_ptr<const PublishedStatus>;
    const auto forever = std::chrono::steady_clock::now() + 1h;
    const auto quiet = [] { return true; };
    const auto paused = korvix::json::Object::from_members({{"paused", true}});
    context_->timeouts.engine_reply = 1ms;
    struct Case {
        const char* turn_ends;
        // Returns what the request is to be answered with here; none: the main loop.
        std::function<Published(StatusMonitor&, const Published&)> end_turn;
    };
    // Each ending runs while the request waits. The null one never ends the turn, so the wait has
    // to run out and the request go to the main loop.
    const Case cases[] = {
        {"giving its word again",
         [&](StatusMonitor& m, const Published& p) {
             m.vouch(p, forever, quiet);
             return p;
         }},
        {"with its word for a new document",
         [&](StatusMonitor& m, const Published&) {
             const Published changed = m.publish(paused);
             m.vouch(changed, forever, quiet);
             return changed;
         }},
        {"having published without a word",
         [&](StatusMonitor& m, const Published&) {
             // A new document alone is not enough: with the word withdrawn nothing stands, so the
             // request must still go to the main loop.
             m.publish(paused);
             m.withdraw();
             return Published{};
         }},
        {"withdrawing its word",
         [](StatusMonitor& m, const Published&) {
             m.withdraw();
             return Published{};
         }},
        {"after a request reached the main loop, with its word",
         [&](StatusMonitor& m, const Published& p) {
             // Raised before the vouch wakes the request, and after it began to ask, so it is
             // noticed only if the count is looked at again once the wait is over.
             context_->in_main_loop = 1;
             m.vouch(p, forever, quiet);
             return Published{};
         }},
        {"too late", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn_ends);
        monitor_ = std::make_shared<StatusMonitor>();
        const Published published = monitor_->publish(korvix::json::Object::from_members({{"paused", false}}));
        context_->monitor = monitor_;
        context_->in_main_loop = 0;
        std::atomic<bool> turn_running = false;
        std::atomic<int> asked = 0;
        // Both callbacks follow turn_running, so setting it breaks the word and reports a turn
        // begun in one step. A later vouch brings callbacks of its own, which is why the flag need
        // not be cleared when the turn ends.
        monitor_->vouch(published, forever, [&] { return !turn_running; },
                        [&] {
                            ++asked;
                            return turn_running.load();
                        });
        turn_running = true;
        auto reply = std::async(std::launch::async, [&] {
            return answer_request(formats::Request{1, "r", "status", korvix::json::Object{}}, *context_);
        });
        Published expected;
        if (c.end_turn) {
            // Asked under the monitor's lock, which the request holds until it waits.
            while (asked.load() == 0) std::this_thread::yield();
            // Each ending needs the monitor's mutex to publish, vouch or withdraw, so it cannot
            // finish before the request is really waiting.
            expected = c.end_turn(*monitor_, published);
        }
        // Joins the request before turn_running and asked, which the callbacks hold by reference,
        // go out of scope.
        const Reply answered = reply.get();
        if (expected) {
            EXPECT_EQ(answered.status, expected);
            EXPECT_EQ(answered.whole(), Reply::with_status("r", expected).whole());
        } else {
            EXPECT_EQ(answered.whole(), Response::failure("r", "Engine response timed out"))
                << "handed to the main loop, which does not answer here";
        }
        EXPECT_EQ(receiver_->drain().size(), expected ? 0u : 1u);
    }
}

TEST_F(AnswerRequest, ARequestCountsAsInTheMainLoopUntilItsAnswerIsIn) {
    context_->timeouts.engine_reply = korvix::testing::give_up_after();
    std::thread main_loop([this] {
        auto queued = receiver_->receive_for(korvix::testing::give_up_after());
        ASSERT_TRUE(queued.value);
        // Checked as soon as the request can be taken, so the count has to rise before the request
        // is sent, not after.
        EXPECT_EQ(context_->in_main_loop.load(), 1u);
        (void)queued.value->reply.try_send(Response::success("r", korvix::json::Object{}));
    });
    // Uses an action that is not answered on the connection's side, so the request must pass
    // through the channel.
    EXPECT_TRUE(answer("pause").ok);
    main_loop.join();
    EXPECT_EQ(context_->in_main_loop.load(), 0u);
    context_->timeouts.engine_reply = 1ms;
    // Covers the other way out: the request stays queued with nobody to answer it, and giving up
    // must lower the count, or later status requests could no longer be answered here.
    EXPECT_EQ(answer("pause"), Response::failure("r", "Engine response timed out"));
    EXPECT_EQ(context_->in_main_loop.load(), 0u) << "a request given up on counts no more";
}

}  // namespace
}  // namespace korvix_engine::service
