/*
 * Starts or replaces a notice and works out when its hold and fade end.
 */
#include "app/core/notices/change_hud_timeline.h"

namespace korvix_app::notices {

ChangeHUDTimeline::Presentation ChangeHUDTimeline::show(ChangeHUDEvent event, Time now, bool reduced) {
    // Asked before the event and end time are overwritten; afterwards it would describe the new
    // notice.
    const bool replacing = isShowing(now);
    event_ = std::move(event);
    ++generation_;
    holdEnds_ = now + runtime::seconds(hold) + (replacing ? runtime::Duration::zero() : fadeInDuration(reduced));
    disappearsAt_ = holdEnds_ + fadeOutDuration(reduced);
    return replacing ? Presentation::replace : Presentation::appear;
}

}  // namespace korvix_app::notices
