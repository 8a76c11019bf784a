/*
 * Queues each event before looking at the waker, so a main loop that wakes finds it there, and
 * lets a burst of sends share one AppKit wake-up until the loop clears the pending flag.
 */
#include "engine/platform/event_channel.h"

#include "base/spdlog.h"

namespace korvix_engine::platform {

bool is_wake_up_event(const macos::AppEvent& event) {
    return event.type == macos::app_event_application_defined && event.subtype == kWakeUpSubtype;
}

bool EventLoopWaker::set_app(macos::RunLoopPort& app) {
    macos::RunLoopPort* expected = nullptr;
    return app_.compare_exchange_strong(expected, &app, std::memory_order_acq_rel);
}

EngineStatus EventSender::send(Event event) const {
    // try_send yields a true value on failure, so this branch is the closed channel.
    if (tx_.try_send(std::move(event))) return korvix::fail(EngineError::generic("sending on a closed channel"));
    waker_->note_sent();
    macos::RunLoopPort* app = waker_->app();
    // Before set_app has stored an application object there is nothing to post to, and the event
    // just stays queued.
    if (!app) return {};
    if (waker_->mark_pending()) return {};
    const auto wake_up = app->make_other_event(macos::app_event_application_defined, {}, 0, 0, 0,
                                               kWakeUpSubtype, 0, 0);
    if (!wake_up) {
        // mark_pending has set the flag by now; left set with nothing posted, it would keep later
        // sends from posting their wake-up.
        waker_->clear_pending();
        spdlog::error("unable to create wake-up event");
        return {};
    }
    app->post_event(*wake_up, false);
    return {};
}

EngineStatus EventSender::send_quietly(Event event) const {
    if (tx_.try_send(std::move(event))) return korvix::fail(EngineError::generic("sending on a closed channel"));
    waker_->note_sent();
    return {};
}

std::pair<EventSender, EventReceiver> event_channel() {
    auto [tx, rx] = korvix::make_channel<Event>();
    return {EventSender(std::move(tx), std::make_shared<EventLoopWaker>()), std::move(rx)};
}

}  // namespace korvix_engine::platform
