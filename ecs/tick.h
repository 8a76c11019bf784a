#pragma once
// Change ticks: the world counts up one tick per system, condition and observer run,
// and stamps every component and resource write with the current tick. "Changed since
// my last run" is then a comparison with the tick of that run.

#include <cstdint>

namespace ecs {

using Tick = std::uint64_t;

struct ComponentTicks {
    Tick added = 0;
    Tick changed = 0;

    bool is_added(Tick last_run) const { return added > last_run; }
    bool is_changed(Tick last_run) const { return changed > last_run; }
};

}  // namespace ecs
