#pragma once
// A first-in-first-out queue between threads: any number of senders, one
// receiver, bounded or not. Sending never waits: a full channel, or one whose
// receiver is gone, hands the value back with the reason. The receiver takes
// without waiting, waits a while, or waits for good; once every sender is gone
// it still takes what is left, then sees the channel disconnected.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace korvix {

enum class SendFailure : unsigned char { Full, Disconnected };
enum class ReceiveFailure : unsigned char { Empty, TimedOut, Disconnected };

// The value that could not be sent, and why.
template <class T>
struct Unsent {
    SendFailure reason;
    T value;
};

// Either a value or why there was none.
template <class T>
struct Received {
    std::optional<T> value;
    ReceiveFailure failure = ReceiveFailure::Empty;  // meaningful only without a value
};

template <class T>
class Sender;
template <class T>
class Receiver;
// A channel holding at most `capacity` values, or any number without one.
template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::optional<std::size_t> capacity = std::nullopt);

namespace channel_detail {

template <class T>
struct State {
    explicit State(std::optional<std::size_t> cap) : capacity(cap) {}
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> queue;
    const std::optional<std::size_t> capacity;  // none: unbounded
    std::size_t senders = 0;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <class T>
class Sender {
public:
    Sender(const Sender& other) : state_(other.state_) { attach(); }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { detach(); }

    // Queues the value when there is room and a receiver; otherwise hands it back.
    std::optional<Unsent<T>> try_send(T value) const {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return Unsent<T>{SendFailure::Disconnected, std::move(value)};
            if (state_->capacity && state_->queue.size() >= *state_->capacity)
                return Unsent<T>{SendFailure::Full, std::move(value)};
            state_->queue.push_back(std::move(value));
        }
        state_->arrived.notify_one();
        return std::nullopt;
    }

    bool receiver_alive() const {
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

private:
    friend std::pair<Sender, Receiver<T>> make_channel<T>(std::optional<std::size_t>);

    explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {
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

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
class Receiver {
public:
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Receiver() { close(); }

    // Takes the next value without waiting.
    Received<T> try_receive() {
        std::lock_guard lock(state_->mutex);
        return take(ReceiveFailure::Empty);
    }

    // Waits until a value arrives, every sender is gone, or the time is up.
    template <class Rep, class Period>
    Received<T> receive_for(std::chrono::duration<Rep, Period> timeout) {
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait_for(lock, timeout, [&] { return ready(); });
        return take(ReceiveFailure::TimedOut);
    }

    // Waits until a value arrives or every sender is gone.
    Received<T> receive() {
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait(lock, [&] { return ready(); });
        return take(ReceiveFailure::Disconnected);
    }

    // Everything queued at this moment, oldest first.
    std::deque<T> drain() {
        std::deque<T> taken;
        std::lock_guard lock(state_->mutex);
        taken.swap(state_->queue);
        return taken;
    }

    // True once every sender is gone and nothing is left to take.
    bool closed() const {
        std::lock_guard lock(state_->mutex);
        return state_->senders == 0 && state_->queue.empty();
    }

private:
    friend std::pair<Sender<T>, Receiver> make_channel<T>(std::optional<std::size_t>);

    explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}

    bool ready() const { return !state_->queue.empty() || state_->senders == 0; }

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
        // Queued values (and whatever they own, such as reply senders) are
        // released here, outside the lock.
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::optional<std::size_t> capacity) {
    auto state = std::make_shared<channel_detail::State<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace korvix
