#include "engine/ecs/service/status_publication.h"

#include <utility>
#include <vector>

#include "ecs/time.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/desktop_readings.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/status_inputs.h"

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

std::shared_ptr<const PublishedStatus> publish_status(ecs::World& world) {
    const std::shared_ptr<StatusMonitor> monitor = world.resource<ServiceState>()->monitor;
    DesktopReadings desktop = take_desktop_readings(world);
    StatusBuildRecord& record = world.init_resource<StatusBuildRecord>();
    std::shared_ptr<const PublishedStatus> published;
    if (monitor && record.still_stands(world, desktop) && monitor->latest() == record.published) {
        published = record.published;
    } else {
        const ecs::Tick built_at = world.change_tick();
        OutsideReadings readings = read_outside(world, std::move(desktop), record.frame_changes);
        StatusText written = write_status_text(world, readings.desktop, world.init_resource<StatusTextCache>());
        published = monitor ? monitor->publish(std::move(written))
                            : std::make_shared<const PublishedStatus>(std::move(written), 0);
        record.built_at = built_at;
        record.readings = std::move(readings);
        record.published = published;
    }
    note_publication(world);
    return published;
}

void answer_pending_requests(ecs::World& world) {
    std::vector<PendingReply> owed;
    {
        auto state = world.resource_mut<ServiceState>();
        if (!state || state.get().pending_replies.empty()) {
            // Nobody to answer: a reading started for them is not kept for a later frame.
            if (auto ahead = world.resource_mut<DesktopReadingAhead>()) ahead.bypass_change_detection().reading.reset();
            return;
        }
        owed.swap(state.bypass_change_detection().pending_replies);
    }
    const std::shared_ptr<const PublishedStatus> published = publish_status(world);
    // A connection that gave up no longer listens; its answer is dropped.
    for (PendingReply& reply : owed) (void)reply.reply.try_send(Reply::with_status(std::move(reply.id), published));
}

void publish_status_on_change(ecs::World& world) {
    if (world.resource<ServiceState>() == nullptr) return;
    (void)publish_status(world);
}

}  // namespace korvix_engine::service
