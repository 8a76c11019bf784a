/*
 * Sends requests and responses over a stream socket. The envelope writers push tokens into a
 * SocketSink, which gathers them and passes them on to send_all; that loops over sendmsg until
 * every byte is taken, and turns to wait_for_socket when a deadline is set and the socket is full.
 * A failed send stays in the sink's status, so finish() has to be called both to send the last
 * bytes and to learn the outcome.
 */
#include "engine/formats/socket_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "base/os_error.h"
#include "engine/formats/envelope.h"

namespace korvix_engine::formats {

bool wait_for_socket(int socket, short events, Deadline deadline) {
    for (;;) {
        // Rounded up so that 0.3 ms left still polls for 1 ms; rounding down would give 0 and
        // report a time-out too early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched{socket, events, 0};
        // Capped at a minute so that a far deadline fits poll's int; a capped or interrupted wait
        // goes round again with the time left worked out afresh.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::min<std::int64_t>(left.count(), 60'000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the next call reports the fault
    }
}

std::string timed_out_text() { return korvix::os_error_text(EAGAIN); }

korvix::Status send_all(int socket, std::string_view bytes, std::optional<Deadline> deadline) {
    std::string_view pieces[] = {bytes};
    return send_all(socket, pieces, deadline);
}

// Uses up the caller's views: sent bytes are cut from their fronts, so all are empty on success
// and hold the unsent rest after a failure.
korvix::Status send_all(int socket, std::span<std::string_view> pieces, std::optional<Deadline> deadline) {
    // Without MSG_DONTWAIT a full socket would block inside sendmsg, where the deadline is not
    // looked at.
    const int flags = deadline ? MSG_NOSIGNAL | MSG_DONTWAIT : MSG_NOSIGNAL;
    // As many pieces a call as the system takes: a status reply goes out from
    // the document's shared pieces, a couple of thousand of them.
    constexpr std::size_t kMostPieces = IOV_MAX;
    std::array<iovec, kMostPieces> vectors;
    std::size_t next = 0;  // the first piece not yet sent whole
    for (;;) {
        while (next < pieces.size() && pieces[next].empty()) ++next;
        std::size_t count = 0;
        for (std::size_t i = next; i < pieces.size() && count < kMostPieces; ++i)
            if (!pieces[i].empty()) vectors[count++] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
        if (count == 0) return {};
        msghdr message{};
        message.msg_iov = vectors.data();
        message.msg_iovlen = count;
        const ssize_t sent = ::sendmsg(socket, &message, flags);
        if (sent < 0) {
            if (errno == EINTR) continue;
            if (deadline && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait_for_socket(socket, POLLOUT, *deadline)) return korvix::fail(timed_out_text());
                continue;
            }
            return korvix::fail(korvix::os_error_text(errno));
        }
        if (sent == 0) return korvix::fail("failed to write whole buffer");
        auto left = static_cast<std::size_t>(sent);
        // A send may stop inside a piece: of "abc" and "de" with 4 bytes sent, the first becomes
        // empty and the second "e", where the next round starts.
        for (std::size_t i = next; left > 0 && i < pieces.size(); ++i) {
            const std::size_t taken = std::min(left, pieces[i].size());
            pieces[i].remove_prefix(taken);
            left -= taken;
        }
    }
}

void SocketSink::write(std::string_view bytes) {
    if (!status_) return;
    // With 65,000 bytes gathered, 1,000 more would pass 65,536, so the 65,000 go out first. A
    // piece of kChunkBytes or more therefore finds pending_ empty below and can be sent directly
    // without overtaking earlier bytes.
    if (pending_.size() + bytes.size() > kChunkBytes) flush();
    if (!status_) return;
    if (bytes.size() >= kChunkBytes) {
        status_ = send_all(socket_, bytes, deadline_);
        return;
    }
    pending_.append(bytes);
}

void SocketSink::flush() {
    if (pending_.empty() || !status_) return;
    status_ = send_all(socket_, pending_, deadline_);
    pending_.clear();
}

korvix::Status SocketSink::finish() {
    flush();
    return status_;
}

korvix::Status write_response(int socket, const Response& response, std::optional<Deadline> deadline) {
    SocketSink sink(socket, deadline);
    write_response(sink, response);
    return sink.finish();
}

korvix::Status write_response(int socket, const Response& response, std::string_view state_json,
                              std::optional<Deadline> deadline) {
    SocketSink sink(socket, deadline);
    write_response(sink, response, state_json);
    return sink.finish();
}

korvix::Result<void, RequestWriteError> write_request(int socket, const Request& request) {
    SocketSink sink(socket);
    write_request_object(sink, request);
    // The body must be flushed before the line feed, which bypasses the sink; the separate send is
    // what lets the error say which of the two failed.
    if (auto body = sink.finish(); !body) {
        return korvix::fail(RequestWriteError{false, body.error().message});
    }
    if (auto line_feed = send_all(socket, "\n"); !line_feed) {
        return korvix::fail(RequestWriteError{true, line_feed.error().message});
    }
    return {};
}

}  // namespace korvix_engine::formats
