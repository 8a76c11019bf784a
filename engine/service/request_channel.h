#pragma once
// How a socket request crosses from its connection thread into the main loop:
// the request travels on the bounded request channel together with the sending
// end of a reply channel made for it alone, with room for exactly one reply.
// Both are the shared channel with a capacity: sending never waits, and a full
// or abandoned channel hands the value back with the reason.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "base/channel.h"
#include "base/result.h"
#include "engine/core/engine_error.h"
#include "engine/formats/envelope.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

// Requests waiting for the main loop; a connection never waits for room.
inline constexpr std::size_t kRequestChannelCapacity = 32;

// One answer for a connection to write. A successful status reply carries the
// shared publication instead of a copy of the document: its text goes out as
// the reply's `state`, written once for every reply of that revision.
struct Reply {
    Reply(formats::Response answer = {}) : response(std::move(answer)) {}  // any response is a reply
    static Reply with_status(std::string id, std::shared_ptr<const PublishedStatus> published) {
        Reply reply(formats::Response{.id = std::move(id), .ok = true});
        reply.status = std::move(published);
        return reply;
    }

    // The reply as one value, the state copied out of the publication.
    formats::Response whole() const {
        formats::Response copy = response;
        if (status) copy.state = status->value();
        return copy;
    }

    formats::Response response;  // without `state` when `status` is set
    std::shared_ptr<const PublishedStatus> status;
};

using ReplySender = korvix::Sender<Reply>;
using ReplyReceiver = korvix::Receiver<Reply>;

struct QueuedRequest {
    formats::Request request;
    ReplySender reply;
};

using RequestSender = korvix::Sender<QueuedRequest>;
using RequestReceiver = korvix::Receiver<QueuedRequest>;

// A reply channel for one request.
inline std::pair<ReplySender, ReplyReceiver> make_reply_channel() {
    return korvix::make_channel<Reply>(1);
}

inline std::pair<RequestSender, RequestReceiver> make_request_channel() {
    return korvix::make_channel<QueuedRequest>(kRequestChannelCapacity);
}

// Sends one particular event to the main loop (the wake-up after a queued
// request, or the exit from a watcher) and wakes it. Fails once the main loop's
// event channel is closed; start-up binds it to the platform's event sender.
using PostEvent = std::function<korvix::Result<void, core::EngineError>()>;

}  // namespace korvix_engine::service
