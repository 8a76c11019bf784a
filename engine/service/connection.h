#pragma once
// One connection, one request: the server's reader gathers a connection's
// request line while it waits on every connection at once; once the line is
// whole, it is checked and answered here (a long poll here, anything else
// through the main loop), one reply line is written and the connection closes.
//
// Only requests that have arrived whole take a place: a client that sends
// nothing, or a byte now and then, waits with the reader until its deadline
// and keeps nobody else from being served. Writing the whole reply has one
// deadline, and long polls wait in places of their own, so that clients
// waiting for the next revision never keep others from being served.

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

// Requests being answered: checked, handed to the main loop, or written.
inline constexpr std::size_t kMaxOpenConnections = 16;
// Connections whose request line has not arrived whole yet. One more pushes
// out the one that has waited longest, so a fresh client is always read.
inline constexpr std::size_t kMaxWaitingConnections = 64;
// Long polls waiting for a new revision, besides those.
inline constexpr std::size_t kMaxLongPolls = 16;

// How long a status request waits for a turn the main loop has begun to give
// its word again before it goes to the main loop itself.
inline constexpr std::chrono::milliseconds kTurnWait{50};

inline constexpr std::string_view kTooManyConnections = "Too many open connections";
inline constexpr std::string_view kSizeRefusal = "Request exceeds size limit or is not newline terminated";
inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";
inline constexpr std::string_view kChannelFull = "sending on a full channel";
inline constexpr std::string_view kChannelDisconnected = "sending on a disconnected channel";
inline constexpr std::string_view kEngineTimedOut = "Engine response timed out";
inline constexpr std::string_view kRequestNotInTime = "Request did not arrive in time";

// How long the server waits on its peers and on the main loop. The protocol
// fixes 3 and 8 seconds; tests shorten them. `io` bounds the arrival of the
// whole request line from the connection's start, and again writing the whole reply.
struct ConnectionTimeouts {
    std::chrono::milliseconds io{3'000};
    std::chrono::milliseconds engine_reply{8'000};
};

// Connections of one kind being served, at most `limit` at a time.
class ConnectionSlots {
public:
    explicit ConnectionSlots(std::size_t limit) : limit_(limit) {}
    bool try_take() {
        if (used_.fetch_add(1) < limit_) return true;
        used_.fetch_sub(1);
        return false;
    }
    void give_back() { used_.fetch_sub(1); }
    std::size_t in_use() const { return used_.load(); }

private:
    std::atomic<std::size_t> used_{0};
    const std::size_t limit_;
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
    // The listener takes an ordinary place for every connection it hands on; a
    // long poll trades it for one of the long-poll places.
    ConnectionSlots connections{kMaxOpenConnections};
    ConnectionSlots long_polls{kMaxLongPolls};
    // Requests handed to the main loop and not yet answered: while there are
    // any, a status request waits for its turn behind them.
    mutable std::atomic<std::size_t> in_main_loop{0};
};

// Takes bytes of a connection's request line as they arrive: true once the
// line is whole at its first line feed (later bytes are never read as a second
// request) or once it holds one byte more than a request may have.
bool take_request_bytes(std::string& line, std::string_view bytes);

// The request in a line, or the error reply that refuses it.
korvix::Result<formats::Request, formats::Response> check_request_line(std::string_view line);

// The reply to a checked request: a long poll answered here, a status request
// answered with the publication the main loop vouches for while no other
// request waits for it (after the turn it finds running, when that turn began
// since the word was given), or the main loop's answer, or why there was none.
Reply answer_request(formats::Request request, const ConnectionContext& context);

// The body of a thread that serves one whole request line. Owns `fd` and one
// ordinary place, which it gives back (or the long-poll place it traded it
// for) once the connection is closed; then it writes the text of the status it
// replied with whole, if nobody has, for the replies that follow.
void serve_request(int fd, std::string line, std::shared_ptr<ConnectionContext> context);

}  // namespace korvix_engine::service
