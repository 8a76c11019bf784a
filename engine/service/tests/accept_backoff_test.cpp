/*
 * Pins the pause chosen after a failed accept from the error and the pause before it: some errors
 * double it up to a limit, others need none.
 */
#include "base/accept_backoff.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace korvix {
namespace {

using namespace std::chrono_literals;

TEST(AcceptRetryDelay, DoublesWhileResourcesLackAndRetriesOneConnectionsFaultsAtOnce) {
    const AcceptBackoff limits{.first = 50ms, .longest = 800ms};
    struct Case {
        int error;
        std::chrono::milliseconds previous;
        std::chrono::milliseconds delay;
    };
    // A shortage after 400 ms waits 800, and after 600 ms also 800, since 1200 is over the limit;
    // EBADF and EINVAL back off as well.
    const Case cases[] = {
        {EMFILE, 0ms, 50ms},   {EMFILE, 50ms, 100ms},  {ENFILE, 100ms, 200ms},   {ENOBUFS, 400ms, 800ms},
        {ENOMEM, 800ms, 800ms}, {EMFILE, 600ms, 800ms}, {EBADF, 0ms, 50ms},       {EINVAL, 50ms, 100ms},
        {ECONNABORTED, 400ms, 0ms}, {EINTR, 800ms, 0ms}, {EAGAIN, 0ms, 0ms},      {EPROTO, 50ms, 0ms},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(accept_retry_delay(c.error, c.previous, limits), c.delay) << c.error << " after " << c.previous.count();
    }
    // A longest pause below the first is the first.
    EXPECT_EQ(accept_retry_delay(EMFILE, 50ms, {.first = 50ms, .longest = 10ms}), 50ms);
}

}  // namespace
}  // namespace korvix
