#pragma once
// Change ticks: the world counts up one tick per system, condition and observer run,
// and stamps every component and resource write with the current tick. "Changed since
// my last run" is then a comparison with the tick of that run.

#include <algorithm>
#include <cstdint>

namespace ecs {

using Tick = std::uint64_t;

struct ComponentTicks {
    Tick added = 0;
    Tick changed = 0;

    bool is_added(Tick last_run) const { return added > last_run; }
    bool is_changed(Tick last_run) const { return changed > last_run; }
};

// A component or resource that reaches outside the world (a handle to a window, a
// channel, the window server): what a system reads through it changes without any
// write to the world, so the world cannot tell that it did not change. A type
// says so with `static constexpr bool reaches_outside = true;`.
template <class T>
inline constexpr bool reaches_outside = requires { requires T::reaches_outside; };

// The newest ticks over a whole component column: never older than any value's own
// ticks, so "was anything in it added or changed since my last run?" is one
// comparison instead of a scan. Removing the newest value leaves them as they are;
// they only ever move forward (a run nested inside another may stamp an older tick).
struct ColumnTicks {
    Tick added = 0;
    Tick changed = 0;  // adds count as changes
    Tick removed = 0;

    void note_added(Tick tick) {
        added = std::max(added, tick);
        note_changed(tick);
    }
    void note_changed(Tick tick) { changed = std::max(changed, tick); }
    void note_removed(Tick tick) { removed = std::max(removed, tick); }

    bool any_added(Tick last_run) const { return added > last_run; }
    bool any_changed(Tick last_run) const { return changed > last_run; }
    bool any_removed(Tick last_run) const { return removed > last_run; }
};

}  // namespace ecs
