#pragma once
// The one queue every event source sends into, and the wake-up that ends the main
// thread's wait for AppKit events as soon as something was sent. Many senders on
// any thread, one receiver: the main loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "base/channel.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/event.h"
#include "engine/platform/macos/run_loop_port.h"

namespace korvix_engine::platform {

// The application-defined event (type 15) that wakes the main loop; the loop
// swallows it without dispatching.
inline constexpr std::int16_t kWakeUpSubtype = 0x7061;
bool is_wake_up_event(const macos::AppEvent& event);

// Shared by every EventSender: whether a wake-up is on its way, and the
// application object it is posted to (set once, during platform start-up).
class EventLoopWaker {
public:
    // Stores the application object unless one is stored already; true when stored now.
    bool set_app(macos::RunLoopPort& app);
    macos::RunLoopPort* app() const { return app_.load(std::memory_order_acquire); }

    // Sets the flag; true when it was already set (a wake-up is on its way).
    bool mark_pending() { return pending_.exchange(true, std::memory_order_acq_rel); }
    // The main loop clears it right before it starts to wait.
    void clear_pending() { pending_.store(false, std::memory_order_release); }
    bool pending() const { return pending_.load(std::memory_order_acquire); }

    // Whether the main loop has taken in everything sent to it, for a watcher
    // on another thread. Senders count each event once it is queued; the main
    // loop counts the ends of its waits and notes the count it read before a
    // look that found the channel empty.
    struct Quiet {
        std::uint64_t waits_ended = 0;
        std::uint64_t sent = 0;
        friend bool operator==(const Quiet&, const Quiet&) = default;
    };
    void note_sent() { sent_.fetch_add(1); }
    std::uint64_t sent() const { return sent_.load(); }
    void note_wait_ended() { waits_ended_.fetch_add(1); }
    void note_drained(std::uint64_t sent_before_last_look) {
        drained_through_.store(sent_before_last_look);
        drained_in_.store(waits_ended_.load());
    }
    // Since the main loop's last wait: none unless its channel ran dry.
    std::optional<Quiet> drained_since_wait() const {
        const Quiet now{waits_ended_.load(), drained_through_.load()};
        if (drained_in_.load() != now.waits_ended) return std::nullopt;
        return now;
    }
    // No wait has ended and nothing was sent since `mark`.
    bool quiet_since(const Quiet& mark) const {
        return waits_ended_.load() == mark.waits_ended && sent_.load() == mark.sent;
    }
    // A wait has ended since `mark`: the main loop has begun a turn.
    bool turn_began_since(const Quiet& mark) const { return waits_ended_.load() != mark.waits_ended; }

private:
    std::atomic<bool> pending_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::atomic<std::uint64_t> waits_ended_{0};
    std::atomic<std::uint64_t> drained_in_{~std::uint64_t{0}};  // the wait count of the last dry look
    std::atomic<std::uint64_t> drained_through_{0};
    std::atomic<macos::RunLoopPort*> app_{nullptr};
};

using EventReceiver = korvix::Receiver<Event>;

class EventSender {
public:
    // Queues the event and wakes the main loop unless a wake-up is on its way.
    // Fails with Generic "sending on a closed channel" once the receiver is gone.
    EngineStatus send(Event event) const;
    // Queues the event without waking the main loop: for news that can wait for
    // the next frame (an echo of the engine's own write).
    EngineStatus send_quietly(Event event) const;

    const std::shared_ptr<EventLoopWaker>& waker() const { return waker_; }

private:
    friend std::pair<EventSender, EventReceiver> event_channel();
    EventSender(korvix::Sender<Event> tx, std::shared_ptr<EventLoopWaker> waker)
        : tx_(std::move(tx)), waker_(std::move(waker)) {}

    korvix::Sender<Event> tx_;
    std::shared_ptr<EventLoopWaker> waker_;
};

// Creates the queue and its waker (nothing pending, no application object yet).
std::pair<EventSender, EventReceiver> event_channel();

}  // namespace korvix_engine::platform
