#pragma once
// The client side of the daemon's socket: one connection carrying requests and
// their replies, and the callbacks the desktop sends, which go to the connection's
// inbox for the run-loop wait. Safe to use from any number of threads.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/core/ports/app_ports.h"
#include "base/json/value.h"
#include "base/result.h"
#include "engine/platform/macos/ports.h"
#include "sim/client_inbox.h"
#include "sim/wire/socket_io.h"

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
    // Called once, from the connection's watching thread, when the daemon goes away.
    void on_lost(std::function<void()> callback);

private:
    struct Pending;
    WireConnection(int fd, int poll_fd, int wake_fd);
    // Reads what the daemon sends while no request waits for a reply.
    void watch();
    // Puts the request's line in the outgoing text; the first thread to find no
    // other sending sends it, with whatever others add meanwhile, in as few
    // writes as it takes. The calls of a write that fails fail.
    void send(std::uint64_t id, std::string_view method, std::string_view args_json);
    void fail_unsent(const std::vector<std::uint64_t>& ids);
    // Takes the call out of the waiting ones; none when it is not there.
    Pending* take_pending(std::uint64_t id);  // mutex_ held
    // The reading turn's holder reads until `slot` is answered: false when the
    // connection ended first.
    bool read_until_answered(Pending& slot);
    // Hands over the lines the socket holds now, without waiting: false when
    // the connection ended.
    bool read_available();
    // Hands over the whole lines read already, without reading the socket:
    // false for one that does not read.
    bool hand_over_what_was_read();
    // Hands one line over: a callback record to the inbox, a reply to the thread
    // that asked. False for a line that does not read.
    bool hand_over(std::string_view line);
    // The reading turn passes to a thread still waiting for its reply, else back
    // to the watching thread.
    void pass_reading_turn();  // mutex_ held
    void watch_socket(bool on);          // mutex_ held
    void lose();                         // mutex_ held

    const int fd_;
    const int poll_fd_;  // the watching thread's: the socket (one shot) and wake_fd_
    const int wake_fd_;  // ends the watching thread
    std::shared_ptr<ClientInbox> inbox_ = std::make_shared<ClientInbox>();
    // Whoever holds the reading turn reads the socket and hands each reply to
    // its thread: a thread that asks while no one reads takes the turn, so its
    // own reply costs no thread switch, and passes it to another waiting thread
    // once answered. With no request waiting the watching thread reads.
    std::mutex mutex_;
    std::vector<Pending*> pending_;  // few: as many as threads asking at once
    std::uint64_t next_id_ = 1;
    bool connected_ = true;
    bool reading_ = false;   // a thread holds the reading turn and reader_
    bool watching_ = false;  // the socket wakes the watching thread
    std::function<void()> on_lost_;
    LineReader reader_;
    // Requests wait here while one thread writes; it takes them along.
    std::mutex send_mutex_;
    std::string outgoing_;
    std::vector<std::uint64_t> outgoing_ids_;  // the calls in outgoing_
    std::string in_flight_;                    // the sending thread's
    std::vector<std::uint64_t> in_flight_ids_;
    bool sending_ = false;
    std::thread watcher_;
};

// The ports of a program connected to the daemon over `connection`.
std::unique_ptr<macos::Ports> wire_ports(std::shared_ptr<WireConnection> connection);
// The menu-bar application's ports over `connection`.
std::unique_ptr<korvix_app::ports::AppPorts> wire_app_ports(std::shared_ptr<WireConnection> connection);

}  // namespace korvix::sim::wire
