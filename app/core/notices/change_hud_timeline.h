#pragma once
// When a change notice comes up fresh or replaces the one on screen, how long
// it holds and when it may fade out. A pure value: its driver hands in the
// time; it never reads a clock.

#include <cstdint>
#include <optional>

#include "app/core/notices/change_hud_event.h"
#include "app/core/runtime/clock.h"

namespace korvix_app::notices {

class ChangeHUDTimeline {
public:
    using Time = runtime::SteadyTime;
    enum class Presentation : std::uint8_t { appear, replace };

    static constexpr double hold = 1.2;
    static constexpr double fadeIn = 0.15;
    static constexpr double fadeOut = 0.3;
    static constexpr double reducedFade = 0.1;

    static runtime::Duration fadeInDuration(bool reduced) { return runtime::seconds(reduced ? reducedFade : fadeIn); }
    static runtime::Duration fadeOutDuration(bool reduced) { return runtime::seconds(reduced ? reducedFade : fadeOut); }

    // A notice is up, holding or fading, until it disappears or is finished.
    bool isShowing(Time t) const { return event_.has_value() && t < disappearsAt_; }
    // A new notice: it replaces one still showing (holding 1.2 s, without a
    // fade-in allowance) or appears fresh (holding 1.2 s plus the fade-in).
    Presentation show(ChangeHUDEvent event, Time now, bool reduced);
    // Only for the latest notice, from the end of its hold on.
    bool shouldFadeOut(std::int64_t generation, Time t) const { return generation == generation_ && t >= holdEnds_; }
    // The fade-out is complete.
    void finish() { event_.reset(); }

    const std::optional<ChangeHUDEvent>& event() const { return event_; }
    Time holdEnds() const { return holdEnds_; }
    std::int64_t generation() const { return generation_; }
    Time disappearsAt() const { return disappearsAt_; }

private:
    std::optional<ChangeHUDEvent> event_;
    Time holdEnds_ = Time::min();
    std::int64_t generation_ = 0;
    Time disappearsAt_ = Time::min();
};

}  // namespace korvix_app::notices
