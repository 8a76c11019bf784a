#include "engine/ecs/service/status_publication.h"

#include <utility>
#include <vector>

#include "ecs/time.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

void note_publication(ecs::World& world) {
    if (auto tracker = world.resource_mut<model::StatusChangeTracker>()) {
        std::optional<ecs::Duration> now;
        if (const auto* time = world.resource<ecs::Time>()) now = time->clock().now();
        *tracker = model::StatusChangeTracker{now, false};
    }
}

}  // namespace

korvix::json::Value publish_status(ecs::World& world) {
    korvix::json::Object document = build_status_document(world);
    const auto& monitor = world.resource<ServiceState>()->monitor;
    korvix::json::Value reply = monitor ? monitor->publish(std::move(document)) : status_with_revision(document, 0);
    note_publication(world);
    return reply;
}

void answer_pending_requests(ecs::World& world) {
    std::vector<PendingReply> owed;
    {
        auto state = world.resource_mut<ServiceState>();
        if (!state || state.get().pending_replies.empty()) return;
        owed.swap(state.bypass_change_detection().pending_replies);
    }
    const korvix::json::Value document = publish_status(world);
    // A connection that gave up no longer listens; its answer is dropped.
    for (PendingReply& reply : owed) (void)reply.reply.try_send(formats::Response::success(reply.id, document));
}

void publish_status_on_change(ecs::World& world) {
    const auto* state = world.resource<ServiceState>();
    if (state == nullptr) return;
    const std::shared_ptr<StatusMonitor> monitor = state->monitor;
    // No reply is owed: the document is stored without the copy a reply takes,
    // which at a thousand windows is a good part of the publication.
    korvix::json::Object document = build_status_document(world);
    if (monitor) monitor->store(std::move(document));
    note_publication(world);
}

}  // namespace korvix_engine::service
