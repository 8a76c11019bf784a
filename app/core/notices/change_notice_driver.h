#pragma once
// Drives the change notice on one clock: the time a notice is shown at and
// the time its fade-out check runs at both come from the injected clock, and
// the check is scheduled on the injected executor. The overlay only draws.

#include <functional>
#include <memory>

#include "app/core/notices/change_hud_timeline.h"
#include "app/core/runtime/executor.h"

namespace korvix_app::notices {

// What the change notice's panel does; the application's overlay implements it.
class ChangeNoticePresenter {
public:
    virtual ~ChangeNoticePresenter() = default;
    // Shows the notice: a fresh fade-in for appear, a swap in place for replace.
    virtual void present(const ChangeHUDEvent& event, ChangeHUDTimeline::Presentation presentation, bool reduced) = 0;
    // Fades the notice out, then calls `done` (not when it was shown again meanwhile).
    virtual void dismiss(bool reduced, std::function<void()> done) = 0;
    // Takes the panel away at once.
    virtual void close() = 0;
};

class ChangeNoticeDriver {
public:
    ChangeNoticeDriver(const runtime::Clock& clock, runtime::Executor& executor, ChangeNoticePresenter& presenter);
    ~ChangeNoticeDriver();
    ChangeNoticeDriver(const ChangeNoticeDriver&) = delete;
    ChangeNoticeDriver& operator=(const ChangeNoticeDriver&) = delete;

    // Shows the notice now and schedules its fade-out at the end of its hold;
    // a check left over from an earlier notice is dropped.
    void show(ChangeHUDEvent event, bool reduced);
    // Takes the notice away without a fade (at quit).
    void hide();

    const ChangeHUDTimeline& timeline() const { return timeline_; }

private:
    void scheduleCheck(runtime::SteadyTime now, bool reduced);
    void check(std::int64_t generation, bool reduced);

    const runtime::Clock& clock_;
    runtime::Executor& executor_;
    ChangeNoticePresenter& presenter_;
    ChangeHUDTimeline timeline_;
    runtime::TimerId pending_;
    // Callbacks hold it weakly, so one arriving after the driver is gone does nothing.
    std::shared_ptr<ChangeNoticeDriver*> self_;
};

}  // namespace korvix_app::notices
