#pragma once
// The window positions a frame sent without waiting for the answers: a swipe
// moves the same windows every frame, and each write is a round trip to the
// window's application. The writes run on the task pool, each application's
// one after another in the order sent, the applications side by side, while
// the main loop goes on. A write that has not started when a later frame
// writes the same window again is dropped for the later one: the window still
// ends where it was last put, its application still sees the engine's calls in
// the order made (less the dropped ones), and a desktop slower than the frames
// leaves the windows a write behind instead of holding up the main loop.
// Whatever touches those windows next (a read of their frames, a resize,
// putting them back at exit, dropping them) waits for the writes first, so
// each application sees its calls in the order the engine made them and the
// windows outlive the writes. With a CallFence, every call to an application,
// from any thread, settles the writes first too, so frames that call no
// application do not wait for them.
//
// Changes go through bypass_change_detection: waiting here is no news, and
// would otherwise wake every system that can wait.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ecs/entity.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "ecs/world.h"
#include "engine/platform/call_fence.h"
#include "engine/platform/macos/types.h"

namespace korvix_engine::model {

struct PositionWrite {
    ecs::Entity application;  // answers its windows' calls one at a time
    platform::macos::WindowId window;
    std::function<void()> write;
};

class PositionWritesInFlight {
public:
    // `fence`: armed while writes are out; null: only wait() waits for them.
    explicit PositionWritesInFlight(std::shared_ptr<platform::CallFence> fence = nullptr);
    ~PositionWritesInFlight();
    PositionWritesInFlight(const PositionWritesInFlight&) = delete;
    PositionWritesInFlight& operator=(const PositionWritesInFlight&) = delete;

    // Queues each write behind those sent before to its application and returns
    // at once; the pool's workers run them (without a pool, wait() or a call
    // the fence holds does). Returns the windows whose earlier write had not
    // started and is dropped, one entry per dropped write. On the main thread.
    std::vector<platform::macos::WindowId> send(const ecs::TaskPool* pool, std::vector<PositionWrite> writes);
    // Returns once every write sent has ended, running on this thread those no
    // worker has taken yet; rethrows the first thing a write threw since the
    // last wait. On the main thread.
    void wait();
    // Whether every write sent was waited for since.
    bool idle() const { return !unwaited_; }
    // Whether calls to applications settle the writes themselves.
    bool fenced() const { return fence_ != nullptr; }

private:
    struct Lanes;
    std::shared_ptr<platform::CallFence> fence_;
    // Shared with the workers and the fence's settling, which may run on any thread.
    std::shared_ptr<Lanes> lanes_;
    std::vector<ecs::Task<void>> runners_;  // kept: a task dropped before it starts is cancelled
    std::uint64_t armed_ = 0;
    bool unwaited_ = false;
};

// A system's access to the writes; empty in a world that keeps none.
using InFlightWrites = std::optional<ecs::ResMut<PositionWritesInFlight>>;

// wait() on the writes, when there are any.
void wait_for_position_writes(InFlightWrites& writes);
void wait_for_position_writes(ecs::World& world);

}  // namespace korvix_engine::model
