/*
 * Serves a Unix stream socket from one background thread, one connection after another: accept,
 * run the handler, close, count. The constructor binds and listens before it starts the thread, so
 * a client can connect as soon as construction has returned and bound() is true. Destruction ends
 * the accept loop, joins the thread and removes the socket file, so a handler still at work has to
 * return by itself first. The free functions are blocking read and write helpers for use in
 * handlers.
 */
#pragma once
// A listening Unix socket served by a thread: each accepted connection is
// handed to the test's handler, which reads and writes what the case needs.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/testing/patience.h"

namespace korvix_app::engine_link::testing {

class SocketTestServer {
public:
    using Handler = std::function<void(int connection)>;

    SocketTestServer(std::filesystem::path path, Handler handler) : path_(std::move(path)), handler_(std::move(handler)) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is left out of the copy, so the path stays
        // terminated.
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        // If bind() fails, listen() is skipped, bound() reports false, and the thread ends at its
        // first accept.
        bound_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 16) == 0;
        thread_ = std::thread([this] {
            for (;;) {
                const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                // A connection that arrives while the server is stopping is closed without being
                // handled or counted.
                if (connection < 0 || stopping_) {
                    if (connection >= 0) ::close(connection);
                    return;
                }
                ++connections_;
                handler_(connection);
                ::close(connection);
                // Raised last, so once waitHandled(n) is true, n handlers have returned and what
                // they stored can be read.
                ++handled_;
            }
        });
    }
    ~SocketTestServer() {
        // Set before the listener is shut down, so the thread woken from accept4() finds the flag
        // already raised.
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
        std::filesystem::remove(path_);
    }
    SocketTestServer(const SocketTestServer&) = delete;
    SocketTestServer& operator=(const SocketTestServer&) = delete;

    bool bound() const { return bound_; }
    int connections() const { return connections_; }
    // Waits until `count` connections were handled.
    bool waitHandled(int count) const {
        return korvix::testing::wait_until([&] { return handled_ >= count; });
    }

private:
    std::filesystem::path path_;
    Handler handler_;
    int listener_ = -1;
    bool bound_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> handled_{0};
    std::thread thread_;
};

// Reads up to and including the first line feed (or until the peer stops).
inline std::string readLine(int connection) {
    std::string line;
    char byte = 0;
    // Reading single bytes leaves whatever follows the line feed unread. A peer that closes
    // without writing gives an empty string.
    while (::read(connection, &byte, 1) == 1) {
        line.push_back(byte);
        if (byte == '\n') break;
    }
    return line;
}

inline void writeAll(int connection, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns writing to a closed peer into an error instead of a SIGPIPE that
        // would end the test program. The rest of the bytes is then dropped silently.
        const ssize_t n = ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace korvix_app::engine_link::testing
