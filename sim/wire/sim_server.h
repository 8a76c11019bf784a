#pragma once
// The daemon side: one SimDesktop served on a Unix socket. Every connection is a
// client of the desktop with its own callbacks; the same connection also takes the
// driver's requests (launch an app, list the windows, draw a snapshot, …).
// A connection's calls are served side by side by a few threads, one lane per
// application the calls address (see call_lanes.h).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value.h"
#include "base/result.h"
#include "sim/sim_desktop.h"

namespace korvix::sim::wire {

// Draws the world as a PNG; supplied by the program that links a renderer.
using SnapshotRenderer =
    std::function<korvix::Result<std::vector<std::uint8_t>>(const WorldSnapshot&)>;

// Called on the serving thread right before a port call is made, with the call's
// wire name and arguments: a test holds a call there to see what goes on meanwhile.
using BeforeCall = std::function<void(std::string_view method, const korvix::json::Value& args)>;

class SimServer {
public:
    static constexpr int kServingThreads = 2;

    // `serving_threads`: how many threads serve each connection's calls, side by
    // side where the calls address different applications.
    explicit SimServer(std::shared_ptr<SimDesktop> desktop, SnapshotRenderer renderer = {},
                       BeforeCall before_call = {}, int serving_threads = kServingThreads);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Listens on `socket_path` and serves in background threads.
    korvix::Status start(const std::string& socket_path);
    // Blocks until stop() is called or a client asks the daemon to stop.
    void wait_until_stop_requested();
    bool stop_requested();
    void request_stop();
    // Closes every connection, joins every thread and removes the socket file.
    void stop();

    std::size_t connection_count();
    // How many port calls every client made so far, by call: the method's wire
    // name, followed by its first text argument when that names something (the
    // attribute or notification asked for; not data such as an event record's
    // bytes), as "accessibility.copy_attribute_value AXTitle".
    // Counted from the desktop's side, so it does not depend on load.
    std::map<std::string, std::uint64_t, std::less<>> port_calls_made();

private:
    struct Connection;
    void accept_loop();
    void serve(Connection& connection);
    // Reads in every whole request the socket holds and puts each in its lane;
    // `found` gets those whose lane was idle. False when the connection ends.
    bool read_requests(Connection& connection, std::vector<std::pair<std::int64_t, korvix::json::Value>>& found);
    // Answers one request; false when the client is gone.
    bool answer(Connection& connection, const korvix::json::Value& request, std::string& reply);
    void leave(Connection& connection);
    // Waits for the connection's threads to end and closes it.
    void join(Connection& connection);
    void send_callbacks(Connection& connection);
    void reap_finished();
    void count_call(std::string_view method, const korvix::json::Value& args);

    std::shared_ptr<SimDesktop> desktop_;
    SnapshotRenderer renderer_;
    BeforeCall before_call_;
    int serving_threads_ = 1;
    std::string path_;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    bool running_ = false;
    std::thread acceptor_;
    std::thread ticker_;
    std::mutex mutex_;
    std::condition_variable stop_requested_;
    bool stop_wanted_ = false;
    std::list<std::unique_ptr<Connection>> connections_;
    std::mutex calls_mutex_;
    std::map<std::string, std::uint64_t, std::less<>> calls_made_;
};

}  // namespace korvix::sim::wire
