#include "engine/ecs/model/position_writes_in_flight.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace korvix_engine::model {

using platform::macos::WindowId;

// Each application's writes waiting in a lane that one thread at a time runs.
struct PositionWritesInFlight::Lanes {
    struct Queued {
        WindowId window = 0;
        std::function<void()> write;  // empty: dropped for a later write to the window
    };
    struct Lane {
        std::deque<Queued> queued;  // its elements stay put while others come and go at the ends
        bool running = false;
    };

    std::mutex mutex;
    std::condition_variable let_go;  // a thread let a lane go
    std::unordered_map<ecs::Entity, Lane> lanes;  // only those with writes queued or running
    std::unordered_map<WindowId, Queued*> waiting;  // each window's write not started yet
    std::deque<ecs::Entity> ready;  // lanes with writes queued that no thread runs
    std::size_t running = 0;
    std::size_t runners_waiting = 0;  // pool tasks given that have not started
    std::size_t runners_active = 0;  // pool tasks running lanes
    std::exception_ptr failure;  // the first a write threw since the last wait

    // Runs the ready lanes on this thread, each until it is empty, taking in
    // what is queued on it meanwhile.
    void run_ready(std::unique_lock<std::mutex>& lock) {
        while (!ready.empty()) {
            const ecs::Entity application = ready.front();
            ready.pop_front();
            Lane& lane = lanes[application];
            lane.running = true;
            ++running;
            while (!lane.queued.empty()) {
                Queued& next = lane.queued.front();
                if (const auto found = waiting.find(next.window); found != waiting.end() && found->second == &next)
                    waiting.erase(found);
                std::function<void()> write = std::move(next.write);
                lane.queued.pop_front();
                if (!write) continue;
                lock.unlock();
                std::exception_ptr thrown;
                try {
                    // A write's own calls are not held up by the fence it arms.
                    platform::CallFence::Passage passage;
                    write();
                } catch (...) {
                    thrown = std::current_exception();
                }
                write = nullptr;
                lock.lock();
                if (thrown && !failure) failure = thrown;
            }
            lanes.erase(application);
            --running;
            let_go.notify_all();
        }
    }

    // Runs what no thread has taken, then waits for the lanes others run.
    void settle() {
        std::unique_lock lock(mutex);
        for (;;) {
            run_ready(lock);
            if (running == 0) return;
            let_go.wait(lock);
        }
    }
};

PositionWritesInFlight::PositionWritesInFlight(std::shared_ptr<platform::CallFence> fence)
    : fence_(std::move(fence)), lanes_(std::make_shared<Lanes>()) {}

PositionWritesInFlight::~PositionWritesInFlight() {
    try {
        wait();
    } catch (...) {
    }
}

std::vector<WindowId> PositionWritesInFlight::send(const ecs::TaskPool* pool, std::vector<PositionWrite> writes) {
    std::vector<WindowId> dropped;
    std::size_t runners_wanted = 0;
    bool queued = false;
    {
        std::lock_guard lock(lanes_->mutex);
        for (PositionWrite& write : writes) {
            if (!write.write) continue;
            queued = true;
            Lanes::Lane& lane = lanes_->lanes[write.application];
            const bool was_ready = !lane.running && !lane.queued.empty();
            Lanes::Queued*& waiting = lanes_->waiting[write.window];
            if (waiting != nullptr) {
                waiting->write = nullptr;
                dropped.push_back(write.window);
            }
            lane.queued.push_back({write.window, std::move(write.write)});
            waiting = &lane.queued.back();
            if (!lane.running && !was_ready) lanes_->ready.push_back(write.application);
        }
        if (pool != nullptr) {
            // One worker is left to other background work, which a long glide
            // would otherwise hold up behind its writes.
            // Runners already running take the ready lanes as theirs run dry.
            const std::size_t workers = std::max<std::size_t>(pool->worker_count(), 2) - 1;
            const std::size_t given = lanes_->runners_waiting + lanes_->runners_active;
            const std::size_t room = workers > given ? workers - given : 0;
            const std::size_t uncovered =
                lanes_->ready.size() > lanes_->runners_waiting ? lanes_->ready.size() - lanes_->runners_waiting : 0;
            runners_wanted = std::min(room, uncovered);
            lanes_->runners_waiting += runners_wanted;
        }
    }
    if (!queued) return dropped;
    unwaited_ = true;
    std::erase_if(runners_, [](const ecs::Task<void>& runner) { return runner.is_finished(); });
    for (std::size_t i = 0; i < runners_wanted; ++i)
        runners_.push_back(pool->spawn([lanes = lanes_] {
            std::unique_lock lock(lanes->mutex);
            --lanes->runners_waiting;
            ++lanes->runners_active;
            lanes->run_ready(lock);
            --lanes->runners_active;
        }));
    if (fence_) armed_ = fence_->arm([lanes = std::weak_ptr<Lanes>(lanes_)] {
        if (auto out = lanes.lock()) out->settle();
    });
    return dropped;
}

void PositionWritesInFlight::wait() {
    lanes_->settle();
    unwaited_ = false;
    if (fence_) fence_->disarm(armed_);
    std::exception_ptr failure;
    {
        std::lock_guard lock(lanes_->mutex);
        failure = std::exchange(lanes_->failure, nullptr);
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
