#pragma once
// The window positions a frame sent without waiting for the answers: a swipe
// moves the same windows every frame, and each write is a round trip to the
// window's application. The writes run on the task pool, each application's
// in order, while the main loop goes on. Whatever touches those windows next
// (another write, a read of their frames, a resize, putting them back at exit,
// dropping them) waits for the writes first, so each application sees its calls
// in the order the engine made them and the windows outlive the writes.
//
// Changes go through bypass_change_detection: waiting here is no news, and
// would otherwise wake every system that can wait.

#include <functional>
#include <optional>
#include <vector>

#include "ecs/entity.h"
#include "ecs/fan_out.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "ecs/world.h"

namespace korvix_engine::model {

class PositionWritesInFlight {
public:
    // Sends `writes[i]` on the pool, the writes of one application (`applications[i]`)
    // one after another in their order, the applications side by side. Writes sent
    // before are waited for first.
    void send(const ecs::TaskPool* pool, std::vector<ecs::Entity> applications,
              std::vector<std::function<void()>> writes);
    // Returns once every write sent has ended, running on this thread those no
    // worker has taken yet; rethrows what a write threw.
    void wait();
    bool idle() const { return !writes_.has_value(); }

private:
    std::optional<ecs::StartedFanOut> writes_;  // dropped unfinished, it finishes
};

// A system's access to the writes; empty in a world that keeps none.
using InFlightWrites = std::optional<ecs::ResMut<PositionWritesInFlight>>;

// wait() on the writes, when there are any.
void wait_for_position_writes(InFlightWrites& writes);
void wait_for_position_writes(ecs::World& world);

}  // namespace korvix_engine::model
