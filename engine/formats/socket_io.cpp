#include "engine/formats/socket_io.h"

#include <sys/socket.h>

#include <cerrno>

#include "base/os_error.h"
#include "engine/formats/envelope.h"

namespace korvix_engine::formats {

korvix::Status send_all(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            return korvix::fail(korvix::os_error_text(errno));
        }
        if (sent == 0) return korvix::fail("failed to write whole buffer");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

void SocketSink::write(std::string_view bytes) {
    if (!status_) return;
    if (pending_.size() + bytes.size() > kChunkBytes) flush();
    if (!status_) return;
    if (bytes.size() >= kChunkBytes) {
        status_ = send_all(socket_, bytes);
        return;
    }
    pending_.append(bytes);
}

void SocketSink::flush() {
    if (pending_.empty() || !status_) return;
    status_ = send_all(socket_, pending_);
    pending_.clear();
}

korvix::Status SocketSink::finish() {
    flush();
    return status_;
}

korvix::Status write_response(int socket, const Response& response) {
    SocketSink sink(socket);
    write_response(sink, response);
    return sink.finish();
}

korvix::Result<void, RequestWriteError> write_request(int socket, const Request& request) {
    SocketSink sink(socket);
    write_request_object(sink, request);
    if (auto body = sink.finish(); !body) {
        return korvix::fail(RequestWriteError{false, body.error().message});
    }
    if (auto line_feed = send_all(socket, "\n"); !line_feed) {
        return korvix::fail(RequestWriteError{true, line_feed.error().message});
    }
    return {};
}

}  // namespace korvix_engine::formats
