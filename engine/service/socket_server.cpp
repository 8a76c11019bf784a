#include "engine/service/socket_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>

#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/formats/socket_io.h"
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

}  // namespace

struct SocketServer::Listener {
    std::filesystem::path path;
    StartupLock lock;
    BoundListener bound;
    uid_t owner = 0;
    AcceptBackoff backoff;
    std::shared_ptr<ConnectionContext> context;
    std::atomic<std::size_t> failed_accepts{0};
    int stop_pipe[2] = {-1, -1};
    std::thread thread;

    // Waits for a connection or the stop byte; false once stopping.
    bool wait_for_connection() const {
        pollfd watched[2] = {{bound.fd, POLLIN, 0}, {stop_pipe[0], POLLIN, 0}};
        while (::poll(watched, 2, -1) < 0) {
            if (errno != EINTR) return true;
        }
        return watched[1].revents == 0;
    }

    // Pauses unless the stop byte comes first; false once stopping. The
    // listening socket is not watched: the connection that could not be
    // accepted keeps it readable.
    bool pause(std::chrono::milliseconds how_long) const {
        const auto until = std::chrono::steady_clock::now() + how_long;
        return !formats::wait_for_socket(stop_pipe[0], POLLIN, until);
    }

    void accept_connections() {
        std::chrono::milliseconds backing_off{0};
        while (wait_for_connection()) {
            int fd = accept_connection(bound.fd);
            if (fd < 0) {
                const int code = errno;
                failed_accepts.fetch_add(1);
                const auto delay = accept_retry_delay(code, backing_off, backoff);
                if (delay.count() > 0 && backing_off.count() == 0) {
                    spdlog::warn("cannot accept connections: {}; trying again after a pause",
                                 korvix::os_error_text(code));
                }
                backing_off = delay;
                if (delay.count() > 0 && !pause(delay)) return;
                continue;
            }
            backing_off = std::chrono::milliseconds{0};
            auto peer = peer_user_id(fd);
            if (!peer || *peer != owner) {
                ::close(fd);
                continue;
            }
            if (!context->connections.try_take()) {
                write_reply(fd, formats::Response::failure("", std::string(kTooManyConnections)));
                ::close(fd);
                continue;
            }
            try {
                std::thread(serve_connection, fd, context).detach();
            } catch (const std::system_error&) {
                context->connections.give_back();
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
        // Last: a new engine may start from here on.
        lock.release();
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
    return listener_->context->connections.in_use() + listener_->context->long_polls.in_use();
}

std::size_t SocketServer::long_polls() const { return listener_->context->long_polls.in_use(); }

std::size_t SocketServer::failed_accepts() const { return listener_->failed_accepts.load(); }

void SocketServer::close() {
    if (listener_) listener_->stop();
}

ServiceResult<StartupLock> lock_socket_path(const std::filesystem::path& path) {
    if (auto folder = prepare_socket_folder(path); !folder) return korvix::fail(std::move(folder).error());
    // The lock file is named after the path, so the path must be one a socket can take.
    if (auto named = check_socket_address(path); !named) return korvix::fail(std::move(named).error());
    return take_startup_lock(path);
}

ServiceResult<ServedSocket> serve_socket(const std::filesystem::path& path, PostEvent wake,
                                         std::shared_ptr<StatusMonitor> monitor, ServerOptions options) {
    auto lock = lock_socket_path(path);
    if (!lock) return korvix::fail(std::move(lock).error());
    return serve_socket(path, std::move(*lock), std::move(wake), std::move(monitor), options);
}

ServiceResult<ServedSocket> serve_socket(const std::filesystem::path& path, StartupLock lock, PostEvent wake,
                                         std::shared_ptr<StatusMonitor> monitor, ServerOptions options) {
    // The lock is held from before the path is inspected until the server
    // closes, so no other engine can find the socket stale and replace it meanwhile.
    if (auto cleared = clear_socket_path(path, options.owner); !cleared) {
        return korvix::fail(std::move(cleared).error());
    }
    auto bound = bind_listener(path);
    if (!bound) return korvix::fail(std::move(bound).error());

    auto listener = std::make_unique<SocketServer::Listener>();
    listener->path = path;
    listener->lock = std::move(lock);
    listener->bound = *bound;
    listener->owner = options.owner;
    listener->backoff = options.accept_backoff;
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
