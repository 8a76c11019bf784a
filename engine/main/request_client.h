#pragma once
// `request`: sends one request to a running engine and prints its reply.
//   1. the request id is this process's id; the arguments text is read as JSON;
//   2. the envelope's limits are checked before connecting;
//   3. connect, check that the server runs as this user, set the time-outs,
//      write the request line;
//   4. read one reply line of at most 1,048,576 bytes, decode it, check that
//      it answers this request, print it;
//   5. succeed exactly when the reply says ok.
// Anyone who could put a socket of their own at the path could otherwise
// answer in the engine's place, so a server of another user is never sent the
// request, and a reply with another request's id is never printed.

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/formats/envelope.h"
#include "engine/main/command_line.h"

namespace korvix::json {
class Value;
}

namespace korvix_engine::main {

// How long to wait for the reply: 10 seconds; for "wait-status" the request's
// `timeoutMs` when it is a non-negative integer (at most 15000, else 10000)
// plus 5 seconds.
std::chrono::milliseconds request_read_timeout(std::string_view action, const korvix::json::Value& args);

struct RequestOptions {
    // Replaces request_read_timeout (tests keep their waits short).
    std::optional<std::chrono::milliseconds> read_timeout;
    std::size_t max_reply_bytes = formats::kMaxReplyLineBytes;
    // The only user whose server is trusted: this process's.
    uid_t server_user = ::geteuid();
};

inline constexpr std::string_view kForeignServerRefusal = "Refusing a socket served by another user";
inline constexpr std::string_view kForeignReplyRefusal = "Refusing a reply whose id is not this request's";

// Prints the reply line on `out`; fails with the reply's error when it is not
// ok, or with what kept the exchange from happening.
korvix::Result<void, core::EngineError> send_request(const SubCmd::Request& command, std::ostream& out,
                                                     const RequestOptions& options = {});

}  // namespace korvix_engine::main
