#pragma once
// Many independent blocking calls at once (for example one desktop round trip
// per application), answered side by side instead of one after the other.

#include <cstddef>
#include <functional>

#include "ecs/task_pool.h"

namespace ecs {

// Runs work(i) for every i below `count`, on the pool's workers and the calling
// thread together, and returns once every item is done. Items are claimed one at
// a time, so a pool busy with other tasks only leaves more items to the caller,
// which never waits for a task that has not started. Without a pool, or for one
// item, everything runs on the calling thread.
void fan_out(const TaskPool* pool, std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace ecs
