#pragma once
// A bounded first-in-first-out queue between threads: any number of senders,
// one receiver. Sending never waits: a full or abandoned channel hands the value
// back with the reason. The receiver can take without waiting or wait a while.
// The request channel (32 requests) and each request's reply channel (one
// reply) are both of this kind.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace korvix_engine::service {

enum class SendFailure : unsigned char { Full, Disconnected };
enum class ReceiveFailure : unsigned char { Empty, TimedOut, Disconnected };

template <class T>
class BoundedSender;
template <class T>
class BoundedReceiver;

namespace detail {

template <class T>
struct BoundedState {
    explicit BoundedState(std::size_t cap) : capacity(cap) {}
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> queue;
    const std::size_t capacity;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

}  // namespace detail

// The value that could not be sent, and why.
template <class T>
struct Unsent {
    SendFailure reason;
    T value;
};

template <class T>
class BoundedSender {
public:
    BoundedSender(const BoundedSender& other) : state_(other.state_) { attach(); }
    BoundedSender(BoundedSender&& other) noexcept : state_(std::move(other.state_)) {}
    BoundedSender& operator=(BoundedSender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~BoundedSender() { detach(); }

    // Queues the value when there is room and a receiver; otherwise hands it back.
    std::optional<Unsent<T>> try_send(T value) const {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return Unsent<T>{SendFailure::Disconnected, std::move(value)};
            if (state_->queue.size() >= state_->capacity) {
                return Unsent<T>{SendFailure::Full, std::move(value)};
            }
            state_->queue.push_back(std::move(value));
        }
        state_->arrived.notify_one();
        return std::nullopt;
    }

private:
    template <class U>
    friend std::pair<BoundedSender<U>, BoundedReceiver<U>> make_bounded_channel(std::size_t);

    explicit BoundedSender(std::shared_ptr<detail::BoundedState<T>> state) : state_(std::move(state)) {
        attach();
    }
    void attach() {
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }
    void detach() {
        if (!state_) return;
        bool last = false;
        {
            std::lock_guard lock(state_->mutex);
            last = --state_->senders == 0;
        }
        // A receiver waiting on a channel nobody can send on any more gives up now.
        if (last) state_->arrived.notify_all();
    }

    std::shared_ptr<detail::BoundedState<T>> state_;
};

// Either a value or why there was none.
template <class T>
struct Received {
    std::optional<T> value;
    ReceiveFailure failure = ReceiveFailure::Empty;  // meaningful only without a value
};

template <class T>
class BoundedReceiver {
public:
    BoundedReceiver(const BoundedReceiver&) = delete;
    BoundedReceiver& operator=(const BoundedReceiver&) = delete;
    BoundedReceiver(BoundedReceiver&& other) noexcept : state_(std::move(other.state_)) {}
    BoundedReceiver& operator=(BoundedReceiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~BoundedReceiver() { close(); }

    Received<T> try_receive() {
        std::lock_guard lock(state_->mutex);
        return take(ReceiveFailure::Empty);
    }

    // Waits until a value arrives, every sender is gone, or the time is up.
    template <class Rep, class Period>
    Received<T> receive_for(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait_for(lock, timeout,
                                 [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take(ReceiveFailure::TimedOut);
    }

    // Everything queued at this moment, oldest first.
    std::deque<T> drain() {
        std::deque<T> taken;
        std::lock_guard lock(state_->mutex);
        taken.swap(state_->queue);
        return taken;
    }

private:
    template <class U>
    friend std::pair<BoundedSender<U>, BoundedReceiver<U>> make_bounded_channel(std::size_t);

    explicit BoundedReceiver(std::shared_ptr<detail::BoundedState<T>> state)
        : state_(std::move(state)) {}

    Received<T> take(ReceiveFailure when_none_yet) {
        Received<T> result;
        if (!state_->queue.empty()) {
            result.value.emplace(std::move(state_->queue.front()));
            state_->queue.pop_front();
        } else {
            result.failure = state_->senders == 0 ? ReceiveFailure::Disconnected : when_none_yet;
        }
        return result;
    }

    void close() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard lock(state_->mutex);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);
        }
        state_.reset();
        // Queued values (and the reply senders they carry) are released outside the lock.
    }

    std::shared_ptr<detail::BoundedState<T>> state_;
};

template <class T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> make_bounded_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::BoundedState<T>>(capacity);
    return {BoundedSender<T>(state), BoundedReceiver<T>(state)};
}

}  // namespace korvix_engine::service
