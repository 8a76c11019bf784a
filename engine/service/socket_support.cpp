#include "engine/service/socket_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

namespace {

// Stands for the state while the envelope is written: its bytes are told
// apart by where they are, never by what they say.
const std::string kStatePlaceholder = "{}";

// The envelope of a status reply in two pieces, before and after the state.
class EnvelopeAroundState final : public korvix::json::Sink {
public:
    void write(std::string_view bytes) override {
        if (bytes.data() == kStatePlaceholder.data()) {
            after_state_ = true;
            return;
        }
        (after_state_ ? tail : head).append(bytes);
    }

    std::string head;
    std::string tail;

private:
    bool after_state_ = false;
};

}  // namespace

void write_reply(int fd, const Reply& reply, std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!reply.status) {
        if (formats::write_response(fd, reply.response, deadline)) (void)formats::send_all(fd, "\n", deadline);
        return;
    }
    // The text when it is written already, else the publication's own pieces.
    const std::string* written = reply.status->text_if_written();
    const std::vector<std::string_view> state =
        written ? std::vector<std::string_view>{*written} : reply.status->text_pieces();
    std::size_t state_size = 0;
    for (std::string_view piece : state) state_size += piece.size();
    make_room_for(fd, state_size + kEnvelopeRoom);
    EnvelopeAroundState envelope;
    formats::write_response(envelope, reply.response, kStatePlaceholder);
    envelope.tail.push_back('\n');
    std::vector<std::string_view> parts;
    parts.reserve(state.size() + 2);
    parts.push_back(envelope.head);
    parts.insert(parts.end(), state.begin(), state.end());
    parts.push_back(envelope.tail);
    (void)formats::send_all(fd, parts, deadline);  // the connection closes in any case
}

}  // namespace korvix_engine::service
