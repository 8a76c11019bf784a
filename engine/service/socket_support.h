#pragma once
// Small socket calls shared by the server's threads and start-up probing.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>

namespace korvix_engine::service {

struct Reply;

// A Unix-domain stream socket that is not inherited by spawned programs; -1 and
// errno on failure.
int open_stream_socket();

// The effective user id of the process at the other end of a connected socket.
std::optional<uid_t> peer_user_id(int fd);

// Asks for a send buffer that holds `bytes` (at most 8 MiB), so a large reply
// goes out in one write instead of one buffer at a time as the peer reads; a
// refusal leaves the buffer as it is.
inline constexpr std::size_t kLargestSendBuffer = 8 * 1024 * 1024;
void make_room_for(int fd, std::size_t bytes);
// Room for the envelope around a status text.
inline constexpr std::size_t kEnvelopeRoom = 1024;

// The reply and its line feed, all of it before the deadline when there is
// one; a shared status goes out from its publication's text, or from its
// pieces while nobody has written the text whole yet.
// A peer that has gone away is an ordinary write failure, never a signal, and
// failures are ignored: the connection closes in any case.
void write_reply(int fd, const Reply& reply,
                 std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace korvix_engine::service
