#pragma once
// The engine's end of the socket: a listener thread that accepts connections of
// the engine's own user and reads them all until each has sent its whole
// request line (at most 3 seconds), and one detached thread per whole request,
// at most 16 at a time besides long polls, that serves it and closes. The
// server holds the socket path's start-up lock for its whole life, so a second
// engine at the same path stops at once, whenever it starts.
//
//   auto served = serve_socket(path, wake_main_loop, monitor);
//   state.requests = std::move(served->requests);   // drained by the main loop
//   ... main loop ...
//   served->server.close();                         // stops listening, removes the socket

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <memory>

#include "base/accept_backoff.h"
#include "engine/service/connection.h"
#include "engine/service/request_channel.h"
#include "engine/service/socket_path.h"
#include "engine/service/startup_lock.h"

namespace korvix_engine::service {

class StatusMonitor;
struct ServedSocket;

struct ServerOptions {
    ConnectionTimeouts timeouts;
    korvix::AcceptBackoff accept_backoff;
    // The only user whose connections are served and whose stale socket may be
    // replaced: the engine's own.
    uid_t owner = ::geteuid();
};

// The running listener. Closing it (or destroying it) stops accepting, lets
// connections already being served finish on their own, and removes the
// socket file when it is still the one this server bound.
class SocketServer {
public:
    SocketServer(SocketServer&&) noexcept;
    SocketServer& operator=(SocketServer&&) noexcept;
    ~SocketServer();

    const std::filesystem::path& path() const;
    // Connections being served now, long polls included.
    std::size_t open_connections() const;
    // Long polls waiting now.
    std::size_t long_polls() const;
    // Accepts that failed since the start.
    std::size_t failed_accepts() const;
    // Connections whose request line has not arrived whole yet.
    std::size_t waiting_connections() const;
    // Stops listening, removes the socket, then lets go of the start-up lock.
    void close();

private:
    friend ServiceResult<ServedSocket> serve_socket(const std::filesystem::path&, StartupLock, PostEvent,
                                                    std::shared_ptr<StatusMonitor>, ServerOptions);
    struct Listener;
    explicit SocketServer(std::unique_ptr<Listener> listener);
    std::unique_ptr<Listener> listener_;
};

struct ServedSocket {
    RequestReceiver requests;
    SocketServer server;
};

// Makes the folder ready (creates it, or checks that it is private enough)
// and takes the path's start-up lock. Start-up does this before anything else,
// so an engine that is not to run stops before it has touched a file.
ServiceResult<StartupLock> lock_socket_path(const std::filesystem::path& path);

// With the path's lock: clears the path, binds, listens and starts the
// listener thread, which keeps the lock until the server closes. Fails with
// "Invalid input: <refusal>" or "IO error: <system text>", leaving nothing
// running, no socket file of its own behind and the lock free.
ServiceResult<ServedSocket> serve_socket(const std::filesystem::path& path, StartupLock lock, PostEvent wake,
                                         std::shared_ptr<StatusMonitor> monitor, ServerOptions options = {});

// Both in one.
ServiceResult<ServedSocket> serve_socket(const std::filesystem::path& path, PostEvent wake,
                                         std::shared_ptr<StatusMonitor> monitor, ServerOptions options = {});

}  // namespace korvix_engine::service
