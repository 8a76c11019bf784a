#include "engine/ecs/model/position_writes_in_flight.h"

#include <utility>

namespace korvix_engine::model {

PositionWritesInFlight::PositionWritesInFlight(std::shared_ptr<platform::CallFence> fence)
    : fence_(std::move(fence)) {}

PositionWritesInFlight::~PositionWritesInFlight() {
    try {
        wait();
    } catch (...) {
    }
}

void PositionWritesInFlight::send(const ecs::TaskPool* pool, std::vector<ecs::Entity> applications,
                                  std::vector<std::function<void()>> writes) {
    if (writes.empty()) return;
    if (before_latest_) before_latest_->join();
    // Let go by the first write that saw them end, so batches do not hold one
    // another in a chain.
    struct Before {
        std::mutex mutex;
        std::shared_ptr<ecs::StartedFanOut> writes;
    };
    auto before = std::make_shared<Before>();
    before->writes = writes_;
    auto write = [writes = std::move(writes), before, failure = failure_](std::size_t i) {
        // A write's own calls are not held up by the fence it arms.
        platform::CallFence::Passage passage;
        // After the writes sent before: they may go to the same windows.
        std::shared_ptr<ecs::StartedFanOut> earlier;
        {
            std::lock_guard lock(before->mutex);
            earlier = before->writes;
        }
        if (earlier) {
            earlier->join();
            std::lock_guard lock(before->mutex);
            before->writes.reset();
        }
        try {
            writes[i]();
        } catch (...) {
            std::lock_guard lock(failure->mutex);
            if (!failure->first) failure->first = std::current_exception();
        }
    };
    before_latest_ = std::move(writes_);
    writes_ = std::make_shared<ecs::StartedFanOut>(
        ecs::start_fan_out_by_group<ecs::Entity>(pool, applications, std::move(write)));
    if (fence_) armed_ = fence_->arm([latest = std::weak_ptr<ecs::StartedFanOut>(writes_)] {
        if (auto out = latest.lock()) out->join();
    });
}

void PositionWritesInFlight::wait() {
    if (!writes_) return;
    writes_->join();
    if (fence_) fence_->disarm(armed_);
    // Another thread settling the fence may still hold them: they have ended.
    writes_.reset();
    before_latest_.reset();
    std::exception_ptr failure;
    {
        std::lock_guard lock(failure_->mutex);
        failure = std::exchange(failure_->first, nullptr);
    }
    if (failure) std::rethrow_exception(failure);
}

void wait_for_position_writes(InFlightWrites& writes) {
    if (writes) (*writes).bypass_change_detection().wait();
}

void wait_for_position_writes(ecs::World& world) {
    if (world.has_resource<PositionWritesInFlight>())
        world.resource_mut<PositionWritesInFlight>().bypass_change_detection().wait();
}

}  // namespace korvix_engine::model
