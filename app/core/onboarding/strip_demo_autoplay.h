#pragma once
// The animated strip demo's walk: the focus moves one column every 1.6 s,
// turning round at the first and the sixth column, ten moves a run. A run
// starts whenever what allows it changes (a click, reduced motion, whether
// the demo's window is the key window) and only while all of it allows; a
// click takes the focus where it points and ends the autoplay for good.

#include <chrono>
#include <cstdint>

#include "app/core/runtime/clock.h"

namespace korvix_app::onboarding {

struct StripDemoAutoplay {
    static constexpr runtime::Duration interval = std::chrono::milliseconds(1600);
    static constexpr int movesPerRun = 10;
    static constexpr std::int64_t lastColumn = 5;

    std::int64_t focused = 2;
    bool forward = true;
    bool touched = false;

    // Whether a run may start (and go on).
    bool plays(bool autoplays, bool reducedMotion, bool windowIsKey) const {
        return autoplays && !reducedMotion && !touched && windowIsKey;
    }
    // One automatic move: the direction turns at either end.
    void advance() {
        if (focused >= lastColumn)
            forward = false;
        else if (focused <= 0)
            forward = true;
        focused += forward ? 1 : -1;
    }
    // The user clicked a column.
    void select(std::int64_t column) {
        touched = true;
        focused = column;
    }
    friend bool operator==(const StripDemoAutoplay&, const StripDemoAutoplay&) = default;
};

}  // namespace korvix_app::onboarding
