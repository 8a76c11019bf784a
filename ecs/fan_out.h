#pragma once
// Many independent blocking calls at once (for example one desktop round trip
// per application), answered side by side instead of one after the other.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "ecs/task_pool.h"

namespace ecs {

// Runs work(i) for every i below `count`, on the pool's workers and the calling
// thread together, and returns once every item is done. Items are claimed one at
// a time, so a pool busy with other tasks only leaves more items to the caller,
// which never waits for a task that has not started. Without a pool, or for one
// item, everything runs on the calling thread.
void fan_out(const TaskPool* pool, std::size_t count, const std::function<void(std::size_t)>& work);

namespace detail {
struct FanOutItems;
}

// The same, started now and finished later: the items run on the pool's
// workers while the caller does something else, and finish() runs on the
// calling thread whatever no worker has started yet, waits for the rest and
// rethrows the first failure. Without a pool everything runs in finish().
// Destroying it unfinished finishes it (failures dropped), so `work` may use
// what the caller holds until then.
class StartedFanOut {
public:
    StartedFanOut(const TaskPool* pool, std::size_t count, std::function<void(std::size_t)> work);
    StartedFanOut(StartedFanOut&&) noexcept;
    StartedFanOut& operator=(StartedFanOut&&) = delete;
    ~StartedFanOut();

    void finish();

private:
    StartedFanOut(const TaskPool* pool, std::size_t count, std::function<void(std::size_t)> work,
                  std::size_t helpers);
    friend void fan_out(const TaskPool*, std::size_t, const std::function<void(std::size_t)>&);

    std::shared_ptr<detail::FanOutItems> items_;
    std::vector<Task<void>> helpers_;
};

}  // namespace ecs
