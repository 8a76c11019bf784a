#pragma once
// The engine's end of the socket: a listener thread that accepts connections of
// the engine's own user, at most 16 at a time, and one detached thread per
// connection that serves one request and closes.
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

#include "engine/service/connection.h"
#include "engine/service/request_channel.h"
#include "engine/service/socket_path.h"

namespace korvix_engine::service {

class StatusMonitor;
struct ServedSocket;

inline constexpr std::size_t kMaxOpenConnections = 16;

struct ServerOptions {
    ConnectionTimeouts timeouts;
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
    void close();

private:
    friend ServiceResult<ServedSocket> serve_socket(const std::filesystem::path&, PostEvent,
                                                    std::shared_ptr<StatusMonitor>, ServerOptions);
    struct Listener;
    explicit SocketServer(std::unique_ptr<Listener> listener);
    std::unique_ptr<Listener> listener_;
};

struct ServedSocket {
    RequestReceiver requests;
    SocketServer server;
};

// Prepares the path, binds, listens and starts the listener thread. Fails with
// "Invalid input: <refusal>" or "IO error: <system text>", leaving nothing
// running and no socket file of its own behind.
ServiceResult<ServedSocket> serve_socket(const std::filesystem::path& path, PostEvent wake,
                                         std::shared_ptr<StatusMonitor> monitor, ServerOptions options = {});

}  // namespace korvix_engine::service
