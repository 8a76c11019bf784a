#pragma once
// Writing envelopes straight onto a connected stream socket.
//
// A peer that has closed its end must not kill the process: every send passes
// MSG_NOSIGNAL, so a broken pipe comes back as an ordinary write error (EPIPE)
// instead of raising SIGPIPE. A send interrupted by a signal is retried, and a
// send that accepts no bytes fails with "failed to write whole buffer".

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/json/writer.h"

namespace korvix_engine::formats {

struct Request;
struct Response;

// Sends every byte, or fails with the operating system's error text.
korvix::Status send_all(int socket, std::string_view bytes);

// A writer sink over a socket. Tokens are gathered into chunks of at most
// kChunkBytes so a large status document costs a few sends rather than one per
// brace; no copy of the whole message is ever built. After the first failed
// send every later write is dropped, and finish() reports that failure.
class SocketSink final : public korvix::json::Sink {
public:
    static constexpr std::size_t kChunkBytes = 64 * 1024;

    explicit SocketSink(int socket) : socket_(socket) {}
    void write(std::string_view bytes) override;
    // Sends what is still gathered; the first failure of this sink, if any.
    korvix::Status finish();

private:
    void flush();

    int socket_;
    std::string pending_;
    korvix::Status status_;
};

// One reply, without the line feed the connection thread adds after it.
korvix::Status write_response(int socket, const Response& response);

// Where writing a request failed: the client reports the two apart.
struct RequestWriteError {
    bool in_line_feed = false;  // the object was sent, its line feed was not
    std::string message;
};
// One request followed by its line feed.
korvix::Result<void, RequestWriteError> write_request(int socket, const Request& request);

}  // namespace korvix_engine::formats
