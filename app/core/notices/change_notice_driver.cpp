/*
 * Takes a notice from display through hold to fade-out. Showing one updates the timeline, presents
 * it and schedules a check; the check waits again or asks the presenter to fade, whose callback
 * finishes the timeline and closes the panel. The generation number carried by each callback tells
 * a stale one from the current.
 */
#include "app/core/notices/change_notice_driver.h"

#include <algorithm>

namespace korvix_app::notices {

ChangeNoticeDriver::ChangeNoticeDriver(const runtime::Clock& clock, runtime::Executor& executor,
                                       ChangeNoticePresenter& presenter)
    : clock_(clock), executor_(executor), presenter_(presenter), self_(std::make_shared<ChangeNoticeDriver*>(this)) {}

ChangeNoticeDriver::~ChangeNoticeDriver() {
    if (pending_) executor_.cancel(pending_);
}

void ChangeNoticeDriver::show(ChangeHUDEvent event, bool reduced) {
    const auto now = clock_.now();
    const auto presentation = timeline_.show(std::move(event), now, reduced);
    presenter_.present(*timeline_.event(), presentation, reduced);
    scheduleCheck(now, reduced);
}

void ChangeNoticeDriver::scheduleCheck(runtime::SteadyTime now, bool reduced) {
    if (pending_) executor_.cancel(pending_);
    const std::int64_t generation = timeline_.generation();
    // The hold may already be over, and a negative delay is raised to zero.
    const auto delay = std::max(timeline_.holdEnds() - now, runtime::Duration::zero());
    std::weak_ptr<ChangeNoticeDriver*> weak = self_;
    pending_ = executor_.postAfter(delay, [weak, generation, reduced] {
        if (auto self = weak.lock()) (*self)->check(generation, reduced);
    });
}

// The check is cancelled first, so it cannot start a fade on a closed panel.
void ChangeNoticeDriver::hide() {
    if (pending_) executor_.cancel(pending_);
    pending_ = {};
    presenter_.close();
    timeline_.finish();
}

void ChangeNoticeDriver::check(std::int64_t generation, bool reduced) {
    // This timer has fired, so its id is dropped before a new check may be scheduled.
    pending_ = {};
    if (generation != timeline_.generation() || !timeline_.event()) return;
    const auto now = clock_.now();
    if (!timeline_.shouldFadeOut(generation, now)) {
        // Woken before the hold ended (a timer running ahead of the clock): wait the rest.
        scheduleCheck(now, reduced);
        return;
    }
    std::weak_ptr<ChangeNoticeDriver*> weak = self_;
    presenter_.dismiss(reduced, [weak, generation] {
        // A notice shown during the fade has raised the generation, and closing now would take
        // that newer one away.
        auto self = weak.lock();
        if (!self || (*self)->timeline_.generation() != generation) return;
        (*self)->timeline_.finish();
        (*self)->presenter_.close();
    });
}

}  // namespace korvix_app::notices
