#pragma once
// An unbounded first-in-first-out queue between threads: any number of senders,
// one receiver. Sending never blocks. The receiver sees the channel closed once
// every sender is gone (after taking what is left); a sender sees it closed once
// the receiver is gone, and its value is then handed back.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace korvix_engine::platform {

template <class T>
class ChannelSender;
template <class T>
class ChannelReceiver;

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> queue;
    std::size_t senders = 0;
    bool receiver_alive = true;
};

}  // namespace detail

// What a receive that found nothing reports.
enum class ReceiveStatus : unsigned char { Empty, Closed };

template <class T>
class ChannelSender {
public:
    ChannelSender(const ChannelSender& other) : state_(other.state_) { attach(); }
    ChannelSender(ChannelSender&& other) noexcept : state_(std::move(other.state_)) {}
    ChannelSender& operator=(ChannelSender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~ChannelSender() { detach(); }

    // Queues the value; when the receiver is gone, hands it back instead.
    std::optional<T> send(T value) const {
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return std::optional<T>(std::move(value));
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
    template <class U>
    friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_channel();

    explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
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
        if (last) state_->arrived.notify_all();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class ChannelReceiver {
public:
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;
    ChannelReceiver(ChannelReceiver&& other) noexcept : state_(std::move(other.state_)) {}
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        if (this != &other) {
            close();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~ChannelReceiver() { close(); }

    // Takes the next value without waiting.
    std::optional<T> try_receive(ReceiveStatus* status = nullptr) {
        std::lock_guard lock(state_->mutex);
        return take(status);
    }

    // Waits up to `timeout` for the next value.
    template <class Rep, class Period>
    std::optional<T> receive_for(std::chrono::duration<Rep, Period> timeout,
                                 ReceiveStatus* status = nullptr) {
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait_for(lock, timeout,
                                 [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take(status);
    }

    // Waits for the next value; none once the channel is closed and empty.
    std::optional<T> receive() {
        std::unique_lock lock(state_->mutex);
        state_->arrived.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take(nullptr);
    }

    // True once every sender is gone and nothing is left to take.
    bool closed() const {
        std::lock_guard lock(state_->mutex);
        return state_->senders == 0 && state_->queue.empty();
    }

private:
    template <class U>
    friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_channel();

    explicit ChannelReceiver(std::shared_ptr<detail::ChannelState<T>> state)
        : state_(std::move(state)) {}

    std::optional<T> take(ReceiveStatus* status) {
        if (!state_->queue.empty()) {
            std::optional<T> value(std::move(state_->queue.front()));
            state_->queue.pop_front();
            return value;
        }
        if (status) *status = state_->senders == 0 ? ReceiveStatus::Closed : ReceiveStatus::Empty;
        return std::nullopt;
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
        // `dropped` is released here, outside the lock.
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

}  // namespace korvix_engine::platform
