#pragma once
// A stand-in for a running engine: a Unix socket in a private temporary folder
// that serves one connection with a scripted answer. "{id}" in the answer
// stands for the id of the request it answers.

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace korvix_engine::main::testing {

class FakeEngine {
public:
    // What it does after it has read the request line.
    enum class Then { Reply, HoldOpen, CloseAtOnce };

    explicit FakeEngine(std::string reply, Then then = Then::Reply) : reply_(std::move(reply)), then_(then) {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvix-fake-engine-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        socket_path_ = (folder_ / "engine.sock").string();
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, socket_path_.data(), socket_path_.size());
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 4) != 0) {
            return;
        }
        thread_ = std::thread([this] { serve(); });
    }

    ~FakeEngine() {
        // Wakes an accept that never got a client.
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::string& socket_path() const { return socket_path_; }

    // The answer with "{id}" replaced by the request's id (empty when the
    // request has none).
    static std::string with_request_id(std::string answer, const std::string& request) {
        const std::string key = "\"id\":\"";
        std::string id;
        if (auto at = request.find(key); at != std::string::npos) {
            auto end = request.find('"', at + key.size());
            if (end != std::string::npos) id = request.substr(at + key.size(), end - at - key.size());
        }
        for (auto at = answer.find("{id}"); at != std::string::npos; at = answer.find("{id}", at + id.size())) {
            answer.replace(at, 4, id);
        }
        return answer;
    }

    // The request line as received; call after the client is done.
    std::string request_line() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    void serve() {
        int connection = ::accept(listener_, nullptr, nullptr);
        if (connection < 0) return;
        if (then_ != Then::CloseAtOnce) {
            char c;
            while (::read(connection, &c, 1) == 1) {
                request_ += c;
                if (c == '\n') break;
            }
            if (then_ == Then::Reply) {
                const std::string answer = with_request_id(reply_, request_);
                std::string_view rest = answer;
                while (!rest.empty()) {
                    ssize_t n = ::send(connection, rest.data(), rest.size(), MSG_NOSIGNAL);
                    if (n <= 0) break;
                    rest.remove_prefix(static_cast<std::size_t>(n));
                }
            } else {
                // Until the client gives up and closes its end.
                while (::read(connection, &c, 1) == 1) {
                }
            }
        }
        ::close(connection);
    }

    std::string reply_;
    Then then_;
    std::filesystem::path folder_;
    std::string socket_path_;
    int listener_ = -1;
    std::string request_;
    std::thread thread_;
};

}  // namespace korvix_engine::main::testing
