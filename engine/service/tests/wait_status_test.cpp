// The long poll's arguments and the monitor it waits on.

#include <gtest/gtest.h>

#include <thread>

#include "engine/service/status_monitor.h"
#include "engine/service/wait_status.h"
#include "base/json/reader.h"

namespace korvix_engine::service {
namespace {

using namespace std::chrono_literals;

// Each row is parsed from JSON text, so the reader sees numbers as a client would write them,
// including forms such as 2.0 and 1e2.
TEST(WaitStatusArgs, Table) {
    const std::string bad_revision = "revision: must be a non-negative number";
    const std::string bad_timeout = "timeoutMs: must be a number between 0 and 15000";
    struct Case {
        const char* args;
        // Empty means that the arguments must be refused with the text in error.
        std::optional<WaitStatusArgs> expected;
        std::string error;
    };
    // A missing timeoutMs becomes 10 s, and one above the limit is cut down, 60000 to 15000, while
    // a negative one is refused and not raised to 0. Null counts as given, so it is refused too.
    // The revision must be written as an integer: 2.0 and 1e2 fail although their values are
    // whole. The largest 64-bit value must come through exactly, which a double could not hold.
    const Case cases[] = {
        {R"({"revision":3})", WaitStatusArgs{3, 10'000ms}, ""},
        {R"({"revision":0,"timeoutMs":0})", WaitStatusArgs{0, 0ms}, ""},
        {R"({"revision":5,"timeoutMs":15000})", WaitStatusArgs{5, 15'000ms}, ""},
        {R"({"revision":5,"timeoutMs":60000})", WaitStatusArgs{5, 15'000ms}, ""},
        {R"({"revision":18446744073709551615})", WaitStatusArgs{UINT64_MAX, 10'000ms}, ""},
        {R"({})", std::nullopt, bad_revision},
        {R"({"revision":-1})", std::nullopt, bad_revision},
        {R"({"revision":1.5})", std::nullopt, bad_revision},
        {R"({"revision":2.0})", std::nullopt, bad_revision},
        {R"({"revision":1e2})", std::nullopt, bad_revision},
        {R"({"revision":"4"})", std::nullopt, bad_revision},
        {R"({"revision":null})", std::nullopt, bad_revision},
        {R"({"revision":1,"timeoutMs":-5})", std::nullopt, bad_timeout},
        {R"({"revision":1,"timeoutMs":"100"})", std::nullopt, bad_timeout},
        {R"({"revision":1,"timeoutMs":10.5})", std::nullopt, bad_timeout},
        {R"({"revision":1,"timeoutMs":null})", std::nullopt, bad_timeout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        auto args = korvix::json::parse_value(c.args);
        // A row that is not valid JSON has to stop here; otherwise it could pass for a refusal by
        // the reader.
        ASSERT_TRUE(args);
        auto read = read_wait_status_args(*args);
        if (c.expected) {
            ASSERT_TRUE(read) << read.error().message;
            EXPECT_EQ(*read, *c.expected);
        } else {
            ASSERT_FALSE(read);
            // Compared word for word because the client receives this message unchanged in its
            // failure reply.
            EXPECT_EQ(read.error().message, c.error);
        }
    }
}

TEST(StatusMonitor, RevisionMovesOnlyWhenTheDocumentChanges) {
    StatusMonitor monitor;
    EXPECT_FALSE(monitor.has_document());
    // Zero stands for nothing published, so a wait from revision 0 waits for the first document.
    EXPECT_EQ(monitor.revision(), 0u);
    EXPECT_FALSE(monitor.wait_for_revision_change(0, std::chrono::steady_clock::now() + 20ms))
        << "nothing published by the deadline";

    auto a = korvix::json::Object::from_members({{"windows", korvix::json::Array{}}});
    auto b = korvix::json::Object::from_members({{"windows", korvix::json::Array{1}}});
    // The first document gets revision 1, and value() is that document with the revision added.
    EXPECT_EQ(monitor.publish(a)->value(), korvix::json::Value(korvix::json::Object::from_members({{"revision", 1}, {"windows", korvix::json::Array{}}})));
    EXPECT_EQ(monitor.publish(a)->revision(), 1u);
    EXPECT_EQ(monitor.publish(b)->revision(), 2u);
    // Only the latest document is compared: going back to a after b is a change, so the revisions
    // run 1, 1, 2, 3.
    EXPECT_EQ(monitor.publish(a)->revision(), 3u);
    // store tells whether the document changed: a is already current, so false, and b then moves
    // the revision to 4.
    EXPECT_FALSE(monitor.store(a));
    EXPECT_TRUE(monitor.store(b));
    EXPECT_EQ(monitor.revision(), 4u);
    // The same documents given as their text.
    EXPECT_EQ(monitor.publish(StatusText::of(b))->revision(), 4u);
    // Text and object forms count as the same document. The text of b left the revision at 4, the
    // text of a moves it to 5, and a as an object then keeps it there.
    EXPECT_EQ(monitor.publish(StatusText::of(a))->revision(), 5u);
    EXPECT_EQ(monitor.publish(StatusText::of(a))->revision(), 5u);
    EXPECT_EQ(monitor.publish(a)->revision(), 5u);
}

TEST(StatusMonitor, AWaitBeforeTheFirstPublicationEndsWithIt) {
    StatusMonitor monitor;
    std::shared_ptr<const PublishedStatus> seen;
    std::thread waiter([&] { seen = monitor.wait_for_revision_change(0, std::chrono::steady_clock::now() + 1h); });
    // Makes it likely that the waiter is already blocked. If the publication wins the race,
    // revision 1 differs from 0 and the wait returns at once with the same result.
    std::this_thread::sleep_for(20ms);
    monitor.publish(korvix::json::Object::from_members({{"n", 1}}));
    // The join also orders the thread's write to seen before the reads below.
    waiter.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->value(), korvix::json::Value(korvix::json::Object::from_members({{"n", 1}, {"revision", 1}})));
}

TEST(StatusMonitor, WaitersWakeOnAChangeButNotOnAnEqualDocument) {
    StatusMonitor monitor;
    monitor.publish(korvix::json::Object::from_members({{"n", 1}}));
    std::shared_ptr<const PublishedStatus> seen;
    std::thread waiter([&] {
        // Far enough that only a publication can end the wait within the test.
        seen = monitor.wait_for_revision_change(1, std::chrono::steady_clock::now() + 1h);
    });
    std::this_thread::sleep_for(20ms);
    monitor.publish(korvix::json::Object::from_members({{"n", 1}}));  // equal: keeps waiting
    // The first real change, and so revision 2.
    monitor.publish(korvix::json::Object::from_members({{"n", 2}}));
    waiter.join();
    ASSERT_TRUE(seen);
    // A waiter released by the equal document would hold n 1 and revision 1 here.
    EXPECT_EQ(seen->value(), korvix::json::Value(korvix::json::Object::from_members({{"n", 2}, {"revision", 2}})));
}

}  // namespace
}  // namespace korvix_engine::service
