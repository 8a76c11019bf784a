#pragma once
// One connection, one request: read a line, check it, answer it (a long poll
// here, anything else through the main loop), write one reply line and close.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "engine/formats/envelope.h"
#include "engine/service/request_channel.h"

namespace korvix_engine::service {

class StatusMonitor;

inline constexpr std::string_view kTooManyConnections = "Too many open connections";
inline constexpr std::string_view kSizeRefusal = "Request exceeds size limit or is not newline terminated";
inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";
inline constexpr std::string_view kChannelFull = "sending on a full channel";
inline constexpr std::string_view kChannelDisconnected = "sending on a disconnected channel";
inline constexpr std::string_view kEngineTimedOut = "Engine response timed out";

// How long the server waits on its peers and on the main loop. The protocol
// fixes 3 and 8 seconds; tests shorten them.
struct ConnectionTimeouts {
    std::chrono::milliseconds io{3'000};
    std::chrono::milliseconds engine_reply{8'000};
};

// What every connection thread shares with the listener.
struct ConnectionContext {
    ConnectionContext(RequestSender sender, PostEvent wake_main, std::shared_ptr<StatusMonitor> status,
                      ConnectionTimeouts limits)
        : requests(std::move(sender)), wake(std::move(wake_main)), monitor(std::move(status)), timeouts(limits) {}

    RequestSender requests;
    PostEvent wake;
    std::shared_ptr<StatusMonitor> monitor;
    ConnectionTimeouts timeouts;
    std::atomic<std::size_t> open_connections{0};
};

// Reads up to and including the first line feed, at most one byte more than a
// request may have, through an 8 KiB buffer. Fails with the system's text (a
// time-out included).
korvix::Result<std::string> read_request_line(int fd);

// The request in a line, or the error reply that refuses it.
korvix::Result<formats::Request, formats::Response> check_request_line(std::string_view line);

// The reply to a checked request: a long poll answered here, or the main
// loop's answer, or why there was none.
formats::Response answer_request(formats::Request request, const ConnectionContext& context);

// The body of a connection thread. Owns `fd`; lowers the open-connection count
// as its last act.
void serve_connection(int fd, std::shared_ptr<ConnectionContext> context);

}  // namespace korvix_engine::service
