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
