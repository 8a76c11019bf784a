#include "engine/service/socket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "base/os_error.h"
#include "engine/service/socket_support.h"

namespace korvix_engine::service {

namespace {

int accept_connection(int listen_fd) {
#ifdef SOCK_CLOEXEC
    return ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
#else
    int fd = ::accept(listen_fd, nullptr, nullptr);
    if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
#endif
}

// Out of descriptors or memory: accepting again at once would only spin.
bool accept_starved(int code) {
    return code == EMFILE || code == ENFILE || code == ENOBUFS || code == ENOMEM;
}

}  // namespace

struct SocketServer::Listener {
    std::filesystem::path path;
    BoundListener bound;
    uid_t owner = 0;
    std::shared_ptr<ConnectionContext> context;
    int stop_pipe[2] = {-1, -1};
    std::thread thread;

    // Waits for a connection or the stop byte; false once stopping. `wait_ms`
    // -1 waits without end.
    bool wait_for_connection(int wait_ms) const {
        pollfd watched[2] = {{bound.fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
        while (::poll(watched, 2, wait_ms) < 0) {
            if (errno != EINTR) return true;
        }
        return watched[1].revents == 0;
    }

    void accept_connections() {
        while (wait_for_connection(-1)) {
            int fd = accept_connection(bound.fd);
            if (fd < 0) {
                if (accept_starved(errno) && !wait_for_connection(50)) return;
                continue;
            }
            auto peer = peer_user_id(fd);
            if (!peer || *peer != owner) {
                ::close(fd);
                continue;
            }
            if (context->open_connections.fetch_add(1) >= kMaxOpenConnections) {
                context->open_connections.fetch_sub(1);
                write_reply(fd, formats::Response::failure("", std::string(kTooManyConnections)));
                ::close(fd);
                continue;
            }
            try {
                std::thread(serve_connection, fd, context).detach();
            } catch (const std::system_error&) {
                context->open_connections.fetch_sub(1);
                ::close(fd);
            }
        }
    }

    void stop() {
        if (thread.joinable()) {
            char byte = 1;
            while (::write(stop_pipe[1], &byte, 1) < 0 && errno == EINTR) {
            }
            thread.join();
        }
        for (int& fd : stop_pipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        if (bound.fd >= 0) {
            ::close(bound.fd);
            remove_bound_socket(path, bound);
            bound.fd = -1;
        }
    }
};

SocketServer::SocketServer(std::unique_ptr<Listener> listener) : listener_(std::move(listener)) {}
SocketServer::SocketServer(SocketServer&&) noexcept = default;
SocketServer& SocketServer::operator=(SocketServer&& other) noexcept {
    if (this != &other) {
        close();
        listener_ = std::move(other.listener_);
    }
    return *this;
}
SocketServer::~SocketServer() { close(); }

const std::filesystem::path& SocketServer::path() const { return listener_->path; }

std::size_t SocketServer::open_connections() const {
    return listener_->context->open_connections.load();
}

void SocketServer::close() {
    if (listener_) listener_->stop();
}

ServiceResult<ServedSocket> serve_socket(const std::filesystem::path& path, PostEvent wake,
                                         std::shared_ptr<StatusMonitor> monitor, ServerOptions options) {
    if (auto prepared = prepare_socket_path(path, options.owner); !prepared) {
        return korvix::fail(std::move(prepared).error());
    }
    auto bound = bind_listener(path);
    if (!bound) return korvix::fail(std::move(bound).error());

    auto listener = std::make_unique<SocketServer::Listener>();
    listener->path = path;
    listener->bound = *bound;
    listener->owner = options.owner;
    if (::pipe(listener->stop_pipe) != 0) {
        int code = errno;
        listener->stop();
        return korvix::fail(core::EngineError::io(korvix::os_error_text(code)));
    }
    for (int fd : listener->stop_pipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);

    auto [sender, receiver] = make_request_channel();
    listener->context = std::make_shared<ConnectionContext>(std::move(sender), std::move(wake),
                                                            std::move(monitor), options.timeouts);
    try {
        listener->thread = std::thread([raw = listener.get()] { raw->accept_connections(); });
    } catch (const std::system_error& error) {
        listener->stop();
        return korvix::fail(core::EngineError::io(korvix::os_error_text(error.code().value())));
    }
    return ServedSocket{std::move(receiver), SocketServer(std::move(listener))};
}

}  // namespace korvix_engine::service
