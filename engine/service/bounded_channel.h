#pragma once
// A bounded first-in-first-out queue between threads: any number of senders,
// one receiver. Sending never waits: a full or abandoned channel hands the value
// back with the reason. The receiver can take without waiting or wait a while.
// The request channel (32 requests) and each request's reply channel (one
// reply) are both of this kind: the shared channel (base/channel.h) with a
// capacity.

#include <cstddef>
#include <utility>

#include "base/channel.h"

namespace korvix_engine::service {

using korvix::ReceiveFailure;
using korvix::Received;
using korvix::SendFailure;
using korvix::Unsent;

template <class T>
using BoundedSender = korvix::Sender<T>;
template <class T>
using BoundedReceiver = korvix::Receiver<T>;

template <class T>
std::pair<BoundedSender<T>, BoundedReceiver<T>> make_bounded_channel(std::size_t capacity) {
    return korvix::make_channel<T>(capacity);
}

}  // namespace korvix_engine::service
