#pragma once
// Writing envelopes straight onto a connected stream socket.
//
// A peer that has closed its end must not kill the process: every send passes
// MSG_NOSIGNAL, so a broken pipe comes back as an ordinary write error (EPIPE)
// instead of raising SIGPIPE. A send interrupted by a signal is retried, and a
// send that accepts no bytes fails with "failed to write whole buffer".
//
// With a deadline, a write gives up when the peer has not taken every byte by
// then, however the bytes trickle out: a peer that reads slowly cannot hold
// the writer longer than that.

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/json/writer.h"

namespace korvix_engine::formats {

struct Request;
struct Response;

using Deadline = std::chrono::steady_clock::time_point;

// Whether the socket became ready for `events` (poll's POLLIN, POLLOUT)
// before the deadline; an error or a hang-up counts as ready.
bool wait_for_socket(int socket, short events, Deadline deadline);

// The text of an operation that ran out of time, as a socket time-out gives it.
std::string timed_out_text();

// Sends every byte, or fails with the operating system's error text; with a
// deadline, with timed_out_text() once it has passed.
korvix::Status send_all(int socket, std::string_view bytes, std::optional<Deadline> deadline = std::nullopt);
// The same for pieces sent in order, with as few calls as the socket allows
// (one when it has room for all of them) and without joining them first.
korvix::Status send_all(int socket, std::span<std::string_view> pieces, std::optional<Deadline> deadline = std::nullopt);

// A writer sink over a socket. Tokens are gathered into chunks of at most
// kChunkBytes so a large status document costs a few sends rather than one per
// brace; no copy of the whole message is ever built. After the first failed
// send every later write is dropped, and finish() reports that failure.
class SocketSink final : public korvix::json::Sink {
public:
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    explicit SocketSink(int socket, std::optional<Deadline> deadline = std::nullopt)
        : socket_(socket), deadline_(deadline) {}
    void write(std::string_view bytes) override;
    // Sends what is still gathered; the first failure of this sink, if any.
    korvix::Status finish();

private:
    void flush();

    int socket_;
    std::optional<Deadline> deadline_;
    std::string pending_;
    korvix::Status status_;
};

// One reply, without the line feed the connection thread adds after it.
korvix::Status write_response(int socket, const Response& response, std::optional<Deadline> deadline = std::nullopt);
// The same with the state given as compact JSON text (envelope.h).
korvix::Status write_response(int socket, const Response& response, std::string_view state_json,
                              std::optional<Deadline> deadline = std::nullopt);

// Where writing a request failed: the client reports the two apart.
struct RequestWriteError {
    bool in_line_feed = false;  // the object was sent, its line feed was not
    std::string message;
};
// One request followed by its line feed.
korvix::Result<void, RequestWriteError> write_request(int socket, const Request& request);

}  // namespace korvix_engine::formats
