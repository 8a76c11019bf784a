#pragma once
// An unbounded first-in-first-out queue between threads: any number of senders,
// one receiver. Sending never blocks. The receiver sees the channel closed once
// every sender is gone (after taking what is left); a sender sees it closed once
// the receiver is gone, and its value is then handed back.
//
// The shared channel (base/channel.h) without a capacity, with the platform
// layer's shorter answers: a value or nothing, and why nothing when asked.

#include <chrono>
#include <optional>
#include <utility>

#include "base/channel.h"

namespace korvix_engine::platform {

template <class T>
class ChannelSender;
template <class T>
class ChannelReceiver;

// What a receive that found nothing reports.
enum class ReceiveStatus : unsigned char { Empty, Closed };

template <class T>
class ChannelSender {
public:
    // Queues the value; when the receiver is gone, hands it back instead.
    std::optional<T> send(T value) const {
        auto unsent = tx_.try_send(std::move(value));
        if (!unsent) return std::nullopt;
        return std::optional<T>(std::move(unsent->value));
    }

    bool receiver_alive() const { return tx_.receiver_alive(); }

private:
    template <class U>
    friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_channel();

    explicit ChannelSender(korvix::Sender<T> tx) : tx_(std::move(tx)) {}

    korvix::Sender<T> tx_;
};

template <class T>
class ChannelReceiver {
public:
    // Takes the next value without waiting.
    std::optional<T> try_receive(ReceiveStatus* status = nullptr) {
        return unpack(rx_.try_receive(), status);
    }

    // Waits up to `timeout` for the next value.
    template <class Rep, class Period>
    std::optional<T> receive_for(std::chrono::duration<Rep, Period> timeout,
                                 ReceiveStatus* status = nullptr) {
        return unpack(rx_.receive_for(timeout), status);
    }

    // Waits for the next value; none once the channel is closed and empty.
    std::optional<T> receive() { return std::move(rx_.receive().value); }

    // True once every sender is gone and nothing is left to take.
    bool closed() const { return rx_.closed(); }

private:
    template <class U>
    friend std::pair<ChannelSender<U>, ChannelReceiver<U>> make_channel();

    explicit ChannelReceiver(korvix::Receiver<T> rx) : rx_(std::move(rx)) {}

    static std::optional<T> unpack(korvix::Received<T> received, ReceiveStatus* status) {
        if (!received.value && status)
            *status = received.failure == korvix::ReceiveFailure::Disconnected ? ReceiveStatus::Closed
                                                                                : ReceiveStatus::Empty;
        return std::move(received.value);
    }

    korvix::Receiver<T> rx_;
};

template <class T>
std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
    auto [tx, rx] = korvix::make_channel<T>();
    return {ChannelSender<T>(std::move(tx)), ChannelReceiver<T>(std::move(rx))};
}

}  // namespace korvix_engine::platform
