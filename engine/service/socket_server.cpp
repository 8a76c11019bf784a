#include "engine/service/socket_server.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/connection_reader.h"
#include "base/os_error.h"
#include "base/spdlog.h"
#include "engine/formats/socket_io.h"
#include "engine/service/socket_support.h"

namespace korvix_engine::service {

namespace {

using Clock = std::chrono::steady_clock;

// A refusal of a connection whose request never came whole: small enough for
// any socket's buffer, so it is written at once or not at all.
void refuse(int fd, std::string_view text) {
    write_reply(fd, formats::Response::failure("", std::string(text)), Clock::now());
    ::close(fd);
}

}  // namespace

// One thread accepts connections and reads every one of them until its
// request line is whole; only then does the request get a place and a thread
// of its own. A connection that has sent nothing yet costs a descriptor and
// nothing else, and at most kMaxWaitingConnections of them are kept.
struct SocketServer::Listener {
    std::filesystem::path path;
    StartupLock lock;
    BoundListener bound;
    uid_t owner = 0;
    std::shared_ptr<ConnectionContext> context;
    std::optional<korvix::ConnectionReader> reader;

    korvix::ConnectionReader::Handlers handlers() {
        using CutOff = korvix::ConnectionReader::CutOff;
        return {
            .admit =
                [this](int fd) {
                    auto peer = peer_user_id(fd);
                    return peer && *peer == owner;
                },
            .take = take_request_bytes,
            .whole = [this](int fd, std::string line) { hand_on(fd, std::move(line)); },
            .cut_off =
                [](int fd, CutOff why, int error) {
                    refuse(fd, why == CutOff::late         ? std::string(kRequestNotInTime)
                               : why == CutOff::pushed_out ? std::string(kTooManyConnections)
                                                           : korvix::os_error_text(error));
                },
            .accept_failing =
                [](int error) {
                    spdlog::warn("cannot accept connections: {}; trying again after a pause",
                                 korvix::os_error_text(error));
                },
        };
    }

    void hand_on(int fd, std::string line) {
        if (!context->connections.try_take()) {
            refuse(fd, kTooManyConnections);
            return;
        }
        try {
            std::thread(serve_request, fd, std::move(line), context).detach();
        } catch (const std::system_error&) {
            context->connections.give_back();
            ::close(fd);
        }
    }

    void stop() {
        reader.reset();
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

std::size_t SocketServer::failed_accepts() const { return listener_->reader ? listener_->reader->failed_accepts() : 0; }

std::size_t SocketServer::waiting_connections() const { return listener_->reader ? listener_->reader->waiting() : 0; }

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
    auto [sender, receiver] = make_request_channel();
    listener->context = std::make_shared<ConnectionContext>(std::move(sender), std::move(wake),
                                                            std::move(monitor), options.timeouts);
    listener->reader.emplace(listener->bound.fd,
                             korvix::ConnectionReader::Limits{.deadline = options.timeouts.io,
                                                              .waiting = kMaxWaitingConnections,
                                                              .backoff = options.accept_backoff},
                             listener->handlers());
    if (const int error = listener->reader->start()) {
        listener->stop();
        return korvix::fail(core::EngineError::io(korvix::os_error_text(error)));
    }
    return ServedSocket{std::move(receiver), SocketServer(std::move(listener))};
}

}  // namespace korvix_engine::service
