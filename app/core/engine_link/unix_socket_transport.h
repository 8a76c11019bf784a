#pragma once
// One exchange with the engine over its Unix-domain socket: connect, check that
// the peer runs as the same user, send one request line, read one reply line,
// close. Bytes only; building and reading the JSON is the caller's business.
//
// Every exchange has one deadline for all of it (connect, send and receive), so
// an engine that trickles its reply cannot hold the caller longer than the
// time-out; a time-out of 0 means the default, never "wait forever".

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/engine_link/engine_failure.h"
#include "base/result.h"

namespace korvix_app::engine_link {

class UnixSocketTransport {
public:
    // Bytes of a request, the line feed after it not counted.
    static constexpr std::size_t maxRequestBytes = 262'144;
    // A reply that reaches this many bytes without a line feed is refused.
    static constexpr std::size_t maxReplyBytes = 1'048'576;
    // The socket path and its terminating zero byte must fit in this many bytes.
    static constexpr std::size_t maxSocketPathBytes = 104;
    // The deadline used for a time-out of 0: above the engine's own 8-second
    // bound on answering.
    static constexpr std::chrono::seconds defaultTimeout{10};

    // The reply line without its line feed. Blocks the calling thread until the
    // reply, a failure or the deadline; run it off the caller's executor.
    // `peerUser` is the user the engine must run as (this process's user).
    static korvix::Result<std::string, EngineFailure> exchange(std::string_view socketPath, std::string_view payload,
                                                               std::chrono::seconds timeout,
                                                               uid_t peerUser = ::getuid());

    // The process listening on the socket, when it runs as `peerUser` (a peer
    // of another user is never named, so it is never signalled). Absent when
    // nothing answers there. Writes nothing on the connection.
    static std::optional<pid_t> peerProcessID(std::string_view socketPath, uid_t peerUser = ::getuid());
};

}  // namespace korvix_app::engine_link
