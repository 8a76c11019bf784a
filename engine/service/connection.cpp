#include "engine/service/connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/os_error.h"
#include "base/utf8/utf8.h"
#include "engine/service/socket_support.h"
#include "engine/service/status_monitor.h"
#include "engine/service/wait_status.h"

namespace korvix_engine::service {

namespace {

using formats::Response;

Response refusal(std::string_view text) { return Response::failure("", std::string(text)); }

}  // namespace

korvix::Result<std::string> read_request_line(int fd) {
    constexpr std::size_t kLimit = formats::kMaxRequestLineBytes + 1;
    std::string line;
    char buffer[8 * 1024];
    while (line.size() < kLimit) {
        std::size_t wanted = std::min(sizeof buffer, kLimit - line.size());
        ssize_t got = ::recv(fd, buffer, wanted, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return korvix::fail(korvix::os_error_text(errno));
        }
        if (got == 0) break;
        auto count = static_cast<std::size_t>(got);
        if (const void* feed = std::memchr(buffer, '\n', count)) {
            line.append(buffer, static_cast<const char*>(feed) - buffer + 1);
            break;
        }
        line.append(buffer, count);
    }
    return line;
}

korvix::Result<formats::Request, Response> check_request_line(std::string_view line) {
    if (!korvix::utf8::is_valid(line)) return korvix::fail(refusal(kNotUtf8));
    if (line.empty() || line.size() > formats::kMaxRequestLineBytes || line.back() != '\n') {
        return korvix::fail(refusal(kSizeRefusal));
    }
    auto request = formats::parse_request(line);
    if (!request) return korvix::fail(refusal(request.error().text()));
    if (request->version != formats::kProtocolVersion) {
        return korvix::fail(Response::failure(request->id, std::string(formats::kUnsupportedVersion)));
    }
    if (!formats::within_envelope_limits(request->id, request->action, request->args)) {
        return korvix::fail(Response::failure(request->id, std::string(formats::kInvalidEnvelope)));
    }
    return std::move(*request);
}

Response answer_request(formats::Request request, const ConnectionContext& context) {
    if (request.action == kWaitStatusAction) {
        if (auto polled = wait_for_status(request, *context.monitor)) return std::move(*polled);
    }
    auto [reply_sender, reply_receiver] = make_reply_channel();
    // The only reply sender travels with the request, so a main loop that drops
    // the request unanswered ends the wait below at once.
    if (auto unsent = context.requests.try_send(QueuedRequest{std::move(request), std::move(reply_sender)})) {
        return refusal(unsent->reason == SendFailure::Full ? kChannelFull : kChannelDisconnected);
    }
    if (auto woken = context.wake(); !woken) return refusal(woken.error().display());
    auto answer = reply_receiver.receive_for(context.timeouts.engine_reply);
    if (!answer.value) return refusal(kEngineTimedOut);
    return std::move(*answer.value);
}

void serve_connection(int fd, std::shared_ptr<ConnectionContext> context) {
    set_io_timeouts(fd, context->timeouts.io);
    Response reply;
    if (auto line = read_request_line(fd); !line) {
        reply = refusal(line.error().message);
    } else if (auto request = check_request_line(*line); !request) {
        reply = std::move(request).error();
    } else {
        reply = answer_request(std::move(*request), *context);
    }
    write_reply(fd, reply);
    ::close(fd);
    context->open_connections.fetch_sub(1);
}

}  // namespace korvix_engine::service
