#pragma once
// One client's queue: callback records the desktop owes it and the events posted
// to its application object. Pushing and posting are safe from any thread; the
// client's main thread takes them inside its run-loop wait.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/platform/macos/run_loop_port.h"
#include "sim/callback_record.h"

namespace korvix::sim {

class ClientInbox {
public:
    void push(CallbackRecord record);
    void post(const macos::AppEvent& event, bool at_start);

    // Every record queued so far, in order (for forwarding them elsewhere).
    std::vector<CallbackRecord> take_records();
    // The oldest record or posted event alone: a client runs each record before
    // it takes the next, so a callback that removes a registration keeps the
    // records queued behind it for that registration from running.
    std::optional<CallbackRecord> take_record();
    std::optional<macos::AppEvent> take_event();
    std::size_t queued_records();

    // Drops the records still queued for a registration the client removed.
    void drop_queued_for(const Removal& removal);

    // Blocks until something is queued, the inbox is closed or the deadline passes.
    // True when something is queued.
    bool wait_until(std::chrono::steady_clock::time_point deadline);
    bool has_work();

    // Wakes every waiter for good; later pushes are dropped.
    void close();
    bool closed();

    std::uint64_t posted_count();

    // Called after every record pushed, from the pushing thread (which may hold
    // the desktop's lock): it may only note that work is waiting, never call
    // into the desktop. A program with an event loop of its own uses it to take
    // the records on its main thread.
    void set_listener(std::function<void()> listener);

private:
    void notify_listener();
    std::mutex listener_mutex_;
    std::function<void()> listener_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<CallbackRecord> records_;
    std::deque<macos::AppEvent> events_;
    std::uint64_t posted_ = 0;
    bool closed_ = false;
};

}  // namespace korvix::sim
