#pragma once
// Monotonic time and sleeping. A desktop in virtual time can run it on that time,
// so that waits and sleeps advance the clock at once.

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

class ClockPort {
public:
    virtual ~ClockPort() = default;
    virtual Instant now() = 0;
    // Sleeps the whole duration; a sleep cut short by a signal resumes for the rest.
    virtual void sleep_for(Duration duration) = 0;
};

}  // namespace korvix_engine::platform::macos
