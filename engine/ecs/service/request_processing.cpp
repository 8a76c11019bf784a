#include "engine/ecs/service/request_processing.h"

#include <vector>

#include "engine/service/service_state.h"

namespace korvix_engine::service {

korvix::Status dispatch_request(ecs::World& world, const formats::Request& request) {
    const auto* state = world.resource<service::ServiceState>();
    if (state && state->paused) return korvix::fail("Window management is paused");
    return korvix::fail("Unknown action: " + request.action);
}

void process_requests(ecs::World& world) {
    std::vector<service::QueuedRequest> queued;
    if (auto state = world.resource_mut<service::ServiceState>()) {
        // Only what is there now; later requests wait for the next frame.
        service::RequestReceiver& requests = state.bypass_change_detection().requests;
        while (auto taken = requests.try_receive().value) queued.push_back(std::move(*taken));
    }
    for (service::QueuedRequest& queued_request : queued) {
        const formats::Request& request = queued_request.request;
        if (auto dispatched = dispatch_request(world, request); !dispatched) {
            // A connection that gave up no longer listens; its answer is dropped.
            (void)queued_request.reply.try_send(formats::Response::failure(request.id, dispatched.error().message));
            continue;
        }
        if (auto state = world.resource_mut<service::ServiceState>())
            state->pending_replies.push_back(service::PendingReply{request.id, std::move(queued_request.reply)});
    }
}

}  // namespace korvix_engine::service
