/*
 * Takes both the time and the choice between advancing and blocking from the desktop's clock, so
 * clients of one desktop agree on them.
 */
#include "sim/sim_clock.h"

#include <thread>

#include "sim/sim_client.h"

namespace korvix::sim {

macos::Instant SimClock::now() { return client_.desktop().clock().now(); }

void SimClock::sleep_for(macos::Duration duration) {
    SimDesktop& desktop = client_.desktop();
    if (desktop.clock().is_virtual())
        desktop.advance_time(duration);
    else
        std::this_thread::sleep_for(duration);
}

}  // namespace korvix::sim
