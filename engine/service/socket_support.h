#pragma once
// Small socket calls shared by the server's threads and start-up probing.

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace korvix_engine::service {

struct Reply;

// A Unix-domain stream socket that is not inherited by spawned programs; -1 and
// errno on failure.
int open_stream_socket();

// The effective user id of the process at the other end of a connected socket.
std::optional<uid_t> peer_user_id(int fd);

// The reply and its line feed, all of it before the deadline when there is
// one; a shared status goes out as its text, never copied. A peer that has
// gone away is an ordinary write failure, never a signal, and failures are
// ignored: the connection closes in any case.
void write_reply(int fd, const Reply& reply,
                 std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace korvix_engine::service
