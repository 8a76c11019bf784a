#include "engine/service/socket_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "engine/formats/envelope.h"
#include "engine/formats/socket_io.h"
#include "engine/service/request_channel.h"

namespace korvix_engine::service {

int open_stream_socket() {
#ifdef SOCK_CLOEXEC
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
#else
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

void make_room_for(int fd, std::size_t bytes) {
    int room = 0;
    socklen_t length = sizeof room;
    if (::getsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, &length) != 0 || static_cast<std::size_t>(room) >= bytes) return;
    const int wanted = static_cast<int>(std::min<std::size_t>(bytes, kLargestSendBuffer));
    (void)::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof wanted);
}

std::optional<uid_t> peer_user_id(int fd) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(fd, &uid, &gid) != 0) return std::nullopt;
    return uid;
#endif
}

void write_reply(int fd, const Reply& reply, std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (reply.status) make_room_for(fd, reply.status->text().size() + kEnvelopeRoom);
    const korvix::Status written = reply.status ? formats::write_response(fd, reply.response, reply.status->text(), deadline)
                                                : formats::write_response(fd, reply.response, deadline);
    if (!written) return;
    (void)formats::send_all(fd, "\n", deadline);
}

}  // namespace korvix_engine::service
