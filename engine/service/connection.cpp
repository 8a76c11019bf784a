#include "engine/service/connection.h"

#include <unistd.h>

#include <algorithm>

#include "base/utf8/utf8.h"
#include "engine/service/socket_support.h"
#include "engine/service/status_monitor.h"
#include "engine/service/wait_status.h"

namespace korvix_engine::service {

namespace {

using formats::Response;

Response refusal(std::string_view text) { return Response::failure("", std::string(text)); }

// A refusal that names the request's id: ids over the limit are cut to it.
Response refusal_of(std::string_view id, std::string_view text) {
    return Response::failure(std::string(korvix::utf8::prefix(id, formats::kMaxIdBytes)), std::string(text));
}

}  // namespace

bool take_request_bytes(std::string& line, std::string_view bytes) {
    constexpr std::size_t kLimit = formats::kMaxRequestLineBytes + 1;
    const std::size_t feed = bytes.find('\n');
    const std::size_t wanted = feed == std::string_view::npos ? bytes.size() : feed + 1;
    line.append(bytes.substr(0, std::min(wanted, kLimit - std::min(line.size(), kLimit))));
    return feed != std::string_view::npos || line.size() >= kLimit;
}

korvix::Result<formats::Request, Response> check_request_line(std::string_view line) {
    if (!korvix::utf8::is_valid(line)) return korvix::fail(refusal(kNotUtf8));
    if (line.empty() || line.size() > formats::kMaxRequestLineBytes || line.back() != '\n') {
        return korvix::fail(refusal(kSizeRefusal));
    }
    auto request = formats::parse_request(line);
    if (!request) return korvix::fail(refusal(request.error().text()));
    if (request->version != formats::kProtocolVersion) {
        return korvix::fail(refusal_of(request->id, formats::kUnsupportedVersion));
    }
    if (!formats::within_envelope_limits(request->id, request->action, request->args)) {
        return korvix::fail(refusal_of(request->id, formats::kInvalidEnvelope));
    }
    return std::move(*request);
}

Reply answer_request(formats::Request request, const ConnectionContext& context) {
    if (request.action == kWaitStatusAction) {
        if (auto polled = wait_for_status(request, *context.monitor)) return std::move(*polled);
        // Nothing published in time: the main loop answers with the document it publishes.
        request.action = "status";
    }
    // A turn that began since the main loop gave its word ends with the word
    // given again or withdrawn: waiting for that here answers as soon as a
    // request handed to that turn would be, without waking the main loop for
    // another turn (a request it takes sets the quick pace of frames that
    // follow events, each of which withdraws the word while it runs).
    if (request.action == "status" && context.in_main_loop.load() == 0)
        if (auto standing = context.monitor->standing_after_turn(std::chrono::steady_clock::now() + kTurnWait);
            standing && context.in_main_loop.load() == 0)
            return Reply::with_status(request.id, std::move(standing));
    // Checked requests have ids within the limit; every answer from here on
    // names it, so the client can tell which request failed.
    const std::string id = request.id;
    // Counted from before it is queued until its answer is in.
    context.in_main_loop.fetch_add(1);
    struct Answered {
        std::atomic<std::size_t>& count;
        ~Answered() { count.fetch_sub(1); }
    } answered{context.in_main_loop};
    auto [reply_sender, reply_receiver] = make_reply_channel();
    // The only reply sender travels with the request, so a main loop that drops
    // the request unanswered ends the wait below at once.
    if (auto unsent = context.requests.try_send(QueuedRequest{std::move(request), std::move(reply_sender)})) {
        return refusal_of(id, unsent->reason == korvix::SendFailure::Full ? kChannelFull : kChannelDisconnected);
    }
    if (auto woken = context.wake(); !woken) return refusal_of(id, woken.error().display());
    auto answer = reply_receiver.receive_for(context.timeouts.engine_reply);
    if (!answer.value) return refusal_of(id, kEngineTimedOut);
    return std::move(*answer.value);
}

void serve_request(int fd, std::string line, std::shared_ptr<ConnectionContext> context) {
    ConnectionSlots* held = &context->connections;
    Reply reply;
    if (auto request = check_request_line(line); !request) {
        reply = std::move(request).error();
    } else if (request->action != kWaitStatusAction) {
        reply = answer_request(std::move(*request), *context);
    } else if (!context->long_polls.try_take()) {
        reply = refusal_of(request->id, kTooManyConnections);
    } else {
        // A long poll waits in a place of its own, so that ordinary requests
        // are served however many clients wait for the next revision.
        context->connections.give_back();
        held = &context->long_polls;
        reply = answer_request(std::move(*request), *context);
    }
    write_reply(fd, reply, std::chrono::steady_clock::now() + context->timeouts.io);
    ::close(fd);
    held->give_back();
}

}  // namespace korvix_engine::service
