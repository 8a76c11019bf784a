/*
 * Checks a long poll's arguments and turns what the monitor returns into a reply. Bad arguments
 * are answered at once under the request's id; good ones block the calling thread until the
 * revision differs or the deadline passes.
 */
#include "engine/service/wait_status.h"

#include <algorithm>

#include "engine/service/request_args.h"
#include "engine/service/status_monitor.h"

namespace korvix_engine::service {

korvix::Result<WaitStatusArgs> read_wait_status_args(const korvix::json::Value& args) {
    WaitStatusArgs read;
    auto revision = non_negative_integer(args.find("revision"));
    if (!revision) return korvix::fail("revision: must be a non-negative number");
    read.revision = *revision;
    if (const korvix::json::Value* timeout = args.find("timeoutMs")) {
        auto ms = non_negative_integer(timeout);
        if (!ms) return korvix::fail("timeoutMs: must be a number between 0 and 15000");
        // The cut is made on the unsigned value, before the conversion to milliseconds, so a huge
        // number cannot overflow: 60000 becomes 15000.
        read.timeout = std::chrono::milliseconds(
            std::min<std::uint64_t>(*ms, static_cast<std::uint64_t>(kLongestWaitStatusTimeout.count())));
    }
    return read;
}

std::optional<Reply> wait_for_status(const formats::Request& request, StatusMonitor& monitor) {
    auto args = read_wait_status_args(request.args);
    if (!args) return Reply(formats::Response::failure(request.id, args.error().message));
    auto deadline = std::chrono::steady_clock::now() + args->timeout;
    auto published = monitor.wait_for_revision_change(args->revision, deadline);
    // Nothing was published by the deadline, so the caller has to get the answer elsewhere.
    if (!published) return std::nullopt;
    return Reply::with_status(request.id, std::move(published));
}

}  // namespace korvix_engine::service
