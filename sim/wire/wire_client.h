#pragma once
// The client side of the daemon's socket: one connection carrying requests and
// their replies, and the callbacks the desktop sends, which go to the connection's
// inbox for the run-loop wait. Safe to use from any number of threads.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "app/core/ports/app_ports.h"
#include "base/json/value.h"
#include "base/result.h"
#include "engine/platform/macos/ports.h"
#include "sim/client_inbox.h"

namespace korvix::sim::wire {

class WireConnection {
public:
    static korvix::Result<std::shared_ptr<WireConnection>> open(const std::string& socket_path);
    ~WireConnection();
    WireConnection(const WireConnection&) = delete;
    WireConnection& operator=(const WireConnection&) = delete;

    // Sends one request and waits for its reply; an error when the daemon answers
    // one or the connection is gone.
    korvix::Result<korvix::json::Value> request(std::string_view method,
                                                const korvix::json::Value& args);
    // The same with the arguments already written as a JSON array; the answer is
    // the result's JSON text, for the caller to read into its own type.
    korvix::Result<std::string> request_text(std::string_view method, std::string_view args_json);

    ClientInbox& inbox() { return *inbox_; }
    bool connected();
    // Called once, from the connection's reader thread, when the daemon goes away.
    void on_lost(std::function<void()> callback);

private:
    explicit WireConnection(int fd);
    void read_loop();

    struct Pending;
    int fd_ = -1;
    std::shared_ptr<ClientInbox> inbox_ = std::make_shared<ClientInbox>();
    std::mutex mutex_;
    // Each request waits on its own: a reply wakes only the thread that asked.
    std::map<std::uint64_t, Pending*> pending_;
    std::uint64_t next_id_ = 1;
    bool connected_ = true;
    std::function<void()> on_lost_;
    std::mutex write_mutex_;
    std::thread reader_;
};

// The ports of a program connected to the daemon over `connection`.
std::unique_ptr<macos::Ports> wire_ports(std::shared_ptr<WireConnection> connection);
// The menu-bar application's ports over `connection`.
std::unique_ptr<korvix_app::ports::AppPorts> wire_app_ports(std::shared_ptr<WireConnection> connection);

}  // namespace korvix::sim::wire
