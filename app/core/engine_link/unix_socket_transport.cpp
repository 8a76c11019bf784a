/*
 * Carries one request line to a Unix-domain socket and reads one reply line back, or only asks
 * which process is behind the socket. Both entry points open a fresh socket, set its kernel
 * time-outs before connecting, and compare the peer's user with the expected one before going on.
 * In an exchange those time-outs cover the connect, while poll against a single deadline covers
 * sending and receiving. The helpers signal failure with false or an empty optional, which the
 * entry points turn into an EngineFailure or an absent result.
 */
#include "app/core/engine_link/unix_socket_transport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

#include "app/core/localization/localizer.h"

namespace korvix_app::engine_link {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor for a scope, so the many early returns below all close it. Creation can fail
// and leave a negative fd, which callers test before use. Copying is ruled out because two owners
// would close the same number twice.
class SocketHandle {
public:
    SocketHandle() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~SocketHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::optional<sockaddr_un> socketAddress(std::string_view path) {
    sockaddr_un address{};
    // The added byte is the terminating zero: a path of 103 bytes passes and one of 104 is
    // refused. The copy below leaves that zero in place because the whole structure starts zeroed.
    if (path.size() + 1 > UnixSocketTransport::maxSocketPathBytes) return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return address;
}

bool connectTo(int fd, const sockaddr_un& address) {
    while (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Only an interrupting signal leads to another attempt; a refused, absent or timed-out
        // listener ends in false.
        if (errno != EINTR) return false;
    }
    return true;
}

std::optional<ucred> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // The kernel supplies these values, so they do not depend on anything the peer writes. A
    // length that differs would mean a structure filled only in part.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof credentials)
        return std::nullopt;
    return credentials;
}

void setIoTimeouts(int fd, std::chrono::seconds timeout) {
    // Linux applies the send time-out to a blocking connect too, so this has to run before
    // connectTo to limit it.
    const timeval limit{static_cast<time_t>(timeout.count()), 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Waits until the socket is ready for `events` or the deadline passed.
bool readyBefore(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // Rounding up turns 0.4 ms left into a wait of 1 ms instead of 0, which would count as
        // expired. The rest is worked out anew on each turn, so repeated signals cannot stretch
        // the wait.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
        // An error or hang-up also counts as ready; the send or recv that follows reports it.
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        if (!readyBefore(fd, POLLOUT, deadline)) return false;
        // Poll promises room for some bytes, not for all of them, so a blocking send could outlast
        // the deadline. MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (sent <= 0) return false;
        // The kernel may accept only part of the line; the next turn continues with what is left.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

korvix::Result<std::string, EngineFailure> UnixSocketTransport::exchange(std::string_view socketPath,
                                                                         std::string_view payload,
                                                                         std::chrono::seconds timeout, uid_t peerUser) {
    if (payload.size() > maxRequestBytes) return korvix::fail(EngineFailure::rejected(localization::L(kRequestTooLarge)));
    if (timeout.count() <= 0) timeout = defaultTimeout;
    const auto deadline = Clock::now() + timeout;

    SocketHandle socket;
    if (socket.fd() < 0) return korvix::fail(EngineFailure::notRunning());
    // Bounds the connect itself; sends and reads wait through poll against the deadline.
    setIoTimeouts(socket.fd(), timeout);
    const auto address = socketAddress(socketPath);
    if (!address) return korvix::fail(EngineFailure::unavailable());
    if (!connectTo(socket.fd(), *address)) return korvix::fail(EngineFailure::notRunning());
    const auto peer = peerCredentials(socket.fd());
    // Checked before the first send, so a process of another user does not receive the payload.
    if (!peer || peer->uid != peerUser) return korvix::fail(EngineFailure::incompatible());

    std::string line;
    line.reserve(payload.size() + 1);
    line.append(payload);
    line.push_back('\n');
    if (!sendAll(socket.fd(), line, deadline)) return korvix::fail(EngineFailure::timedOut());

    std::string reply;
    char buffer[8192];
    for (;;) {
        // Tested before each read, so the reply can grow past the limit by less than one 8192-byte
        // chunk.
        if (reply.size() >= maxReplyBytes) return korvix::fail(EngineFailure::rejected(localization::L(kReplyTooLarge)));
        if (!readyBefore(socket.fd(), POLLIN, deadline)) return korvix::fail(EngineFailure::timedOut());
        const ssize_t got = ::recv(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero means the peer closed before its line feed; the partial reply is dropped and
        // reported like a time-out.
        if (got <= 0) return korvix::fail(EngineFailure::timedOut());
        const std::size_t before = reply.size();
        reply.append(buffer, static_cast<std::size_t>(got));
        // Earlier chunks held no line feed, so only the new bytes are searched. Bytes after the
        // line feed are cut off.
        if (const auto end = reply.find('\n', before); end != std::string::npos) {
            reply.resize(end);
            return reply;
        }
    }
}

std::optional<pid_t> UnixSocketTransport::peerProcessID(std::string_view socketPath, uid_t peerUser) {
    SocketHandle socket;
    if (socket.fd() < 0) return std::nullopt;
    // A listener whose backlog is full would hold connect without limit.
    setIoTimeouts(socket.fd(), std::chrono::seconds(2));
    const auto address = socketAddress(socketPath);
    if (!address || !connectTo(socket.fd(), *address)) return std::nullopt;
    const auto peer = peerCredentials(socket.fd());
    // A process ID of 0 or below would address a process group if it were signalled, so it counts
    // as no answer.
    if (!peer || peer->pid < 1 || peer->uid != peerUser) return std::nullopt;
    return peer->pid;
}

}  // namespace korvix_app::engine_link
