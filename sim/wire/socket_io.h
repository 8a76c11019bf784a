#pragma once
// The daemon's Unix socket: a listening socket in a private folder, a client
// connection, both checking that the other end runs as the same user, and
// newline-framed messages on top.

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace korvix::sim::wire {

// Where the daemon listens when no path is given: $KORVIX_SIM_SOCKET, else
// $XDG_RUNTIME_DIR/korvix-sim/sim.sock, else /tmp/korvix-sim-<uid>/sim.sock.
std::string default_socket_path();

// Creates the socket's folder (mode 0700) when it is missing and refuses one that
// another user owns or that others can enter. A stale socket file left by a daemon
// that is gone is replaced; a live one is an error.
korvix::Result<int> listen_on(const std::string& path);
korvix::Result<int> connect_to(const std::string& path);

// Whether the process at the other end of a connected socket runs as this user.
bool peer_is_same_user(int fd);
// The process at the other end of a connected socket; 0 when unknown.
int peer_pid(int fd);

// Reads one line at a time (without the newline), straight into a buffer that
// keeps its size from one line to the next. None at the end of the stream, or
// when `fill` lets it stop before a whole line has come (ended() tells which);
// an error for a line longer than `max_line` or a failed read. The line stays
// valid until the next call.
class LineReader {
public:
    enum class Fill {
        wait,       // reads from the socket, waiting until a whole line is in
        available,  // reads only what the socket holds already
        none,       // only lines already read
    };
    explicit LineReader(int fd, std::size_t max_line = 64u << 20) : fd_(fd), max_line_(max_line) {}
    korvix::Result<std::optional<std::string_view>> next(Fill fill = Fill::wait);
    // Whether the peer has closed its side.
    bool ended() const { return ended_; }

private:
    int fd_;
    std::size_t max_line_;
    bool ended_ = false;
    std::string buffer_;
    std::size_t begin_ = 0;    // where the unread bytes start
    std::size_t end_ = 0;      // where they end
    std::size_t scanned_ = 0;  // bytes after begin_ known to hold no newline
};

// Writes the pieces one after the other in one call where the socket takes
// them; false when the peer is gone.
bool write_parts(int fd, std::initializer_list<std::string_view> parts);
// Writes the whole text and a newline; false when the peer is gone.
inline bool write_line(int fd, std::string_view text) { return write_parts(fd, {text, "\n"}); }
// Writes the whole text as it is (lines already ended); false when the peer is gone.
bool write_all(int fd, std::string_view text);

}  // namespace korvix::sim::wire
