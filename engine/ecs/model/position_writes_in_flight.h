#pragma once
// The window positions a frame sent without waiting for the answers: a swipe
// moves the same windows every frame, and each write is a round trip to the
// window's application. The writes run on the task pool, each application's
// in order, while the main loop goes on. Whatever touches those windows next
// (another write, a read of their frames, a resize, putting them back at exit,
// dropping them) waits for the writes first, so each application sees its calls
// in the order the engine made them and the windows outlive the writes. With a
// CallFence, every call to an application, from any thread, settles the writes
// first too, so frames that call no application do not wait for them.
//
// Changes go through bypass_change_detection: waiting here is no news, and
// would otherwise wake every system that can wait.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "ecs/entity.h"
#include "ecs/fan_out.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "ecs/world.h"
#include "engine/platform/call_fence.h"

namespace korvix_engine::model {

class PositionWritesInFlight {
public:
    // `fence`: armed while writes are out; null: only wait() waits for them.
    explicit PositionWritesInFlight(std::shared_ptr<platform::CallFence> fence = nullptr);
    ~PositionWritesInFlight();
    PositionWritesInFlight(const PositionWritesInFlight&) = delete;
    PositionWritesInFlight& operator=(const PositionWritesInFlight&) = delete;

    // Sends `writes[i]` on the pool, the writes of one application (`applications[i]`)
    // one after another in their order, the applications side by side, and
    // returns at once. They start once every write sent before has ended (on
    // the pool too, so the sender does not wait) - unless the writes before
    // those have not ended yet either: the sender waits for them, so the
    // windows never fall more than two frames behind. On the main thread.
    void send(const ecs::TaskPool* pool, std::vector<ecs::Entity> applications,
              std::vector<std::function<void()>> writes);
    // Returns once every write sent has ended, running on this thread those no
    // worker has taken yet; rethrows the first thing a write threw since the
    // last wait. On the main thread.
    void wait();
    bool idle() const { return writes_ == nullptr; }
    // Whether calls to applications settle the writes themselves.
    bool fenced() const { return fence_ != nullptr; }

private:
    struct Failure {
        std::mutex mutex;
        std::exception_ptr first;
    };
    std::shared_ptr<platform::CallFence> fence_;
    // The latest writes; each batch ends the one before before it starts, so
    // these ending means every one sent has. Shared with the fence's settling
    // and the next batch, which may run on any thread.
    std::shared_ptr<ecs::StartedFanOut> writes_;  // dropped unfinished, it finishes
    std::shared_ptr<ecs::StartedFanOut> before_latest_;  // the writes the latest start after
    std::shared_ptr<Failure> failure_ = std::make_shared<Failure>();
    std::uint64_t armed_ = 0;
};

// A system's access to the writes; empty in a world that keeps none.
using InFlightWrites = std::optional<ecs::ResMut<PositionWritesInFlight>>;

// wait() on the writes, when there are any.
void wait_for_position_writes(InFlightWrites& writes);
void wait_for_position_writes(ecs::World& world);

}  // namespace korvix_engine::model
