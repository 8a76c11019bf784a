#pragma once
// Desktop calls for many applications at once: each call is a round trip to
// one application, and the applications answer side by side, so a start-up
// with many windows does not wait for them one after the other.

#include <cstddef>
#include <functional>

#include "ecs/task_pool.h"

namespace korvix_engine::intake {

// Runs work(i) for every i below `count`, on the pool's workers and the calling
// thread together, and returns once every item is done. Items are claimed one at
// a time, so a pool busy with other tasks only leaves more items to the caller,
// which never waits for a task that has not started. Without a pool, or for one
// item, everything runs on the calling thread.
void fan_out(const ecs::TaskPool* pool, std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace korvix_engine::intake
