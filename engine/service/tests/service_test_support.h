#pragma once
// A private folder for sockets and files, and a small client that speaks the
// socket protocol the way the application does: connect, write, read one line.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/formats/envelope.h"
#include "engine/formats/socket_io.h"
#include "base/testing/patience.h"

namespace korvix_engine::formats {
// Failed comparisons show the reply as it goes on the wire.
inline void PrintTo(const Response& response, std::ostream* out) { *out << response_text(response); }
}  // namespace korvix_engine::formats

namespace korvix_engine::service::testing {

// Socket paths must stay short, so the folder lives right under /tmp.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/korvix-svc-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A connected client socket, closed when it goes out of scope. Reads give up
// after `guard`, so a server that never answers fails the test instead of
// hanging it.
class Client {
public:
    explicit Client(const std::filesystem::path& socket_path,
                    std::chrono::milliseconds guard = korvix::testing::give_up_after()) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        timeval value{static_cast<time_t>(guard.count() / 1000),
                      static_cast<suseconds_t>(guard.count() % 1000 * 1000)};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
        connect(socket_path);
    }
    // A client whose socket exists but is not connected yet.
    struct Later {};
    explicit Client(Later) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {}

    bool connect(const std::filesystem::path& socket_path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        return connected_;
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    int native_handle() const { return fd_; }
    void send(std::string_view bytes) const { ASSERT_TRUE(formats::send_all(fd_, bytes)); }
    void finish_writing() const { ::shutdown(fd_, SHUT_WR); }

    // Everything up to the peer's close (the server sends one line, then closes).
    std::string read_all() const {
        std::string text;
        char buffer[4096];
        for (;;) {
            ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }

    // The one reply line, decoded; fails the test when it is missing or malformed.
    formats::Response reply() const {
        std::string text = read_all();
        EXPECT_FALSE(text.empty()) << "no reply";
        EXPECT_TRUE(!text.empty() && text.back() == '\n') << text;
        EXPECT_EQ(text.find('\n'), text.size() - 1) << "more than one line: " << text;
        auto response = formats::parse_response(text);
        if (!response) {
            ADD_FAILURE() << response.error().text() << " in " << text;
            return {};
        }
        return *response;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// One request line as the application writes it.
inline std::string request_line(std::string id, std::string action, korvix::json::Value args = korvix::json::Object{}) {
    return formats::request_line(formats::Request{1, std::move(id), std::move(action), std::move(args)});
}

}  // namespace korvix_engine::service::testing
