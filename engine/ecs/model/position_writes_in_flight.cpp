#include "engine/ecs/model/position_writes_in_flight.h"

#include <utility>

namespace korvix_engine::model {

void PositionWritesInFlight::send(const ecs::TaskPool* pool, std::vector<ecs::Entity> applications,
                                  std::vector<std::function<void()>> writes) {
    wait();
    if (writes.empty()) return;
    writes_.emplace(ecs::start_fan_out_by_group<ecs::Entity>(
        pool, applications, [writes = std::move(writes)](std::size_t i) { writes[i](); }));
}

void PositionWritesInFlight::wait() {
    if (!writes_) return;
    ecs::StartedFanOut writes = std::move(*writes_);
    writes_.reset();
    writes.finish();
}

void wait_for_position_writes(InFlightWrites& writes) {
    if (writes) (*writes).bypass_change_detection().wait();
}

void wait_for_position_writes(ecs::World& world) {
    if (world.has_resource<PositionWritesInFlight>())
        world.resource_mut<PositionWritesInFlight>().bypass_change_detection().wait();
}

}  // namespace korvix_engine::model
