#include "engine/ecs/service/request_processing.h"

#include "engine/ecs/service/desktop_readings.h"
#include "engine/ecs/service/request_dispatch.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

ecs::MessageId events_written(const ecs::World& world) {
    const auto* queue = world.resource<ecs::Messages<platform::Event>>();
    return queue ? queue->end_id() : 0;
}

}  // namespace

void ProcessRequests::operator()(ecs::World& world) {
    // Every frame, so no Space or display event goes by unseen.
    note_desktop_events(world);
    if (auto state = world.resource_mut<service::ServiceState>()) {
        // Only what is there now; later requests wait for the next frame.
        service::RequestReceiver& requests = state.bypass_change_detection().requests;
        while (auto taken = requests.try_receive().value) waiting.push_back(std::move(*taken));
    }
    while (!waiting.empty()) {
        service::QueuedRequest queued = std::move(waiting.front());
        waiting.pop_front();
        const formats::Request& request = queued.request;
        const ecs::MessageId before = events_written(world);
        if (auto dispatched = service::dispatch_request(world, request); !dispatched) {
            // A connection that gave up no longer listens; its answer is dropped.
            (void)queued.reply.try_send(formats::Response::failure(request.id, dispatched.error().message));
            continue;
        }
        // An owed reply is bookkeeping: a status request alone changes nothing
        // the model or the document reads.
        if (auto state = world.resource_mut<service::ServiceState>())
            state.bypass_change_detection().pending_replies.push_back(
                service::PendingReply{request.id, std::move(queued.reply)});
        if (events_written(world) != before) break;
    }
    // The replies owed go out at the end of the frame; the desktop's part of
    // their document is asked now, while the frame runs.
    if (const auto* state = world.resource<service::ServiceState>(); state && !state->pending_replies.empty())
        read_desktop_ahead(world);
    sync(world);
}

}  // namespace korvix_engine::service
