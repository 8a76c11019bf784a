#include "engine/ecs/schedule/pump_events.h"

#include <algorithm>
#include <utility>

#include "base/spdlog.h"
#include "engine/platform/log_target.h"

namespace korvix_engine::schedule {

namespace {

using platform::Event;

// Waits in the run loop, then collects what is already queued. The engine's own
// wake-up is swallowed; everything else goes to the application.
std::size_t dispatch_run_loop(macos::RunLoopPort& app, macos::Duration timeout) {
    std::size_t dispatched = 0;
    while (std::optional<macos::AppEvent> event = app.next_event(timeout)) {
        timeout = macos::Duration::zero();  // distantPast from now on
        if (platform::is_wake_up_event(*event)) continue;
        app.send_event(*event);
        ++dispatched;
    }
    if (dispatched > 0) app.update_windows();
    return dispatched;
}

struct Drain {
    std::vector<Event> batch;
    bool exit = false;
    bool cut_short = false;
    bool took_events = false;
    bool woke = false;
};

// The next event: what is queued, else whatever arrives within 1 ms (unless
// `no_wait`). None when the channel ran dry; `closed` when every sender is gone.
std::optional<Event> take_event(platform::EventReceiver& events, bool no_wait, bool& closed) {
    korvix::Received<Event> taken = events.try_receive();
    if (!taken.value && taken.failure == korvix::ReceiveFailure::Empty && !no_wait)
        taken = events.receive_for(kPumpEmptyChannelWait);
    if (!taken.value && taken.failure == korvix::ReceiveFailure::Disconnected) closed = true;
    return std::move(taken.value);
}

Drain drain_channel(PumpIo& io) {
    Drain drain;
    const macos::Instant budget_end = io.clock.now() + kPumpDrainBudget;
    std::optional<Event> pointer_move;
    // A socket request waits on its own channel: run the frame that answers it
    // now rather than linger for more events.
    bool request_waits = false;
    std::size_t news = 0;  // the events of the batch that are not echoes
    for (;;) {
        if (io.clock.now() >= budget_end) {
            drain.cut_short = true;
            break;
        }
        bool closed = false;
        std::optional<Event> event = take_event(io.events, request_waits, closed);
        if (!event && !closed) {
            // Dry: re-arm the wake-up before the last look. The one that woke
            // this frame was taken long ago, and a send made after this look
            // must end the next frame's wait instead of finding it still pending.
            const std::uint64_t sent = io.waker.sent();
            io.waker.clear_pending();
            event = take_event(io.events, true, closed);
            if (!event && !closed) io.waker.note_drained(sent);
        }
        if (closed) {
            drain.exit = true;
            return drain;
        }
        if (!event) break;
        if (event->is<platform::events::Exit>()) {
            drain.exit = true;
            return drain;
        }
        // The echo of a position the engine wrote is not even delivered: the
        // window is where it was put, and reading it back would cost a round trip.
        if (const auto* moved = event->get_if<platform::events::WindowMoved>();
            moved != nullptr && io.own_writes != nullptr &&
            io.own_writes->take_move_echo(static_cast<macos::WindowId>(moved->window_id)))
            continue;
        const bool echo = io.own_writes != nullptr && io.own_writes->is_echo(*event);
        if (!echo) drain.took_events = true;
        if (event->is<platform::events::MouseMoved>()) {
            pointer_move = std::move(event);  // only the newest of a run survives
            continue;
        }
        if (event->is<platform::events::SystemWoke>()) drain.woke = true;
        if (event->is<platform::events::KorvixWake>()) {
            // Only a wake-up: the request waits on its own channel. Delivered,
            // it would run every system that reads events, for nothing.
            request_waits = true;
            continue;
        }
        if (pointer_move) {
            drain.batch.push_back(std::move(*pointer_move));
            pointer_move.reset();
            ++news;
        }
        drain.batch.push_back(std::move(*event));
        if (!echo) ++news;
        if (news >= kPumpBatchLimit) {
            drain.cut_short = true;
            break;
        }
    }
    if (drain.cut_short)
        spdlog::trace("pump_events: yielding the frame with {} events taken", drain.batch.size());
    if (pointer_move) drain.batch.push_back(std::move(*pointer_move));
    return drain;
}

const std::shared_ptr<spdlog::logger>& frame_work_log() {
    static const auto log = platform::log_target(platform::kFrameWorkTarget);
    return log;
}

// The time from the end of the previous frame's wait until now, while the
// frame-work target logs; a summary every ten seconds.
void note_frame_work(PumpState& state, macos::ClockPort& clock) {
    const auto& log = frame_work_log();
    if (!state.frame_start || !log->should_log(spdlog::level::debug)) return;
    const macos::Instant now = clock.now();
    state.work_times.add(now - *state.frame_start);
    // Each frame on its own at trace level, for whoever times stretches of
    // their own (a bench telling swipe frames from idle ones).
    if (log->should_log(spdlog::level::trace))
        log->trace("frame busy {:.3f} ms cpu {:.3f} ms",
                   std::chrono::duration<double, std::milli>(now - *state.frame_start).count(),
                   std::chrono::duration<double, std::milli>(thread_cpu_time() - state.frame_cpu_start).count());
    if (!state.work_times_since) state.work_times_since = now;
    if (now - *state.work_times_since < kFrameWorkReportInterval) return;
    log->debug("{}", state.work_times.summary());
    state.work_times = {};
    state.work_times_since = now;
}

std::optional<platform::TapHealth> watch_tap(PumpState& state, PumpIo& io, bool woke) {
    const macos::Instant now = io.clock.now();
    if (state.last_tap_check) {
        if (now < *state.last_tap_check) return std::nullopt;
        if (!woke && now - *state.last_tap_check < kTapCheckInterval) return std::nullopt;
    }
    state.last_tap_check = now;
    const platform::TapHealth health = io.repair_tap ? io.repair_tap() : platform::TapHealth::Failed;
    if (health != platform::TapHealth::Healthy)
        spdlog::warn("input tap not healthy (woke={}), recovery: {}", woke, platform::to_string(health));
    return health;
}

}  // namespace

std::uint32_t next_wait_ms(std::uint32_t started_with, bool took_events, bool cut_short, PumpActivity activity) {
    if (cut_short) return 1;
    const std::uint32_t cap = activity.moving ? 16 : activity.low_power ? 2000 : 500;
    std::uint32_t base = took_events ? 1 : started_with;
    // Back at the idle pace within about a second after motion or events end,
    // not two minutes of 1 ms steps.
    if (!took_events && !activity.moving) base = std::max<std::uint32_t>(base, 1) * 2;
    return std::min(cap, base) + 1;
}

macos::Duration frame_period(std::uint32_t wait_ms, bool after_cut_short, PumpActivity activity) {
    const macos::Duration wait = std::chrono::milliseconds(wait_ms);
    if (!activity.moving || after_cut_short) return wait;
    return std::clamp(wait, kMotionFrameMin, kMotionFrameMax);
}

PumpFrame pump_frame(PumpState& state, PumpIo& io, PumpActivity activity) {
    PumpFrame frame;
    note_frame_work(state, io.clock);
    io.waker.clear_pending();  // a send from now on posts a fresh wake-up
    macos::Duration timeout = macos::Duration::zero();
    if (state.frame_start) {
        const macos::Instant deadline = *state.frame_start + frame_period(state.wait_ms, state.cut_short, activity);
        timeout = std::max(macos::Duration::zero(), deadline - io.clock.now());
    }
    frame.dispatched = dispatch_run_loop(io.app, timeout);
    io.waker.note_wait_ended();
    state.frame_start = io.clock.now();
    if (frame_work_log()->should_log(spdlog::level::trace)) state.frame_cpu_start = thread_cpu_time();

    Drain drain = drain_channel(io);
    if (drain.exit) {
        frame.exit = true;
        return frame;
    }
    frame.batch = std::move(drain.batch);
    frame.cut_short = drain.cut_short;
    state.wait_ms = next_wait_ms(state.wait_ms, drain.took_events, drain.cut_short, activity);
    state.cut_short = drain.cut_short;
    frame.tap_health = watch_tap(state, io, drain.woke);
    return frame;
}

void pump_events(ecs::Local<PumpState> state, ecs::ResMut<model::EventReceiverHandle> receiver,
                 ecs::Res<model::PlatformHandle> platform, ecs::MessageWriter<platform::Event> events,
                 ecs::MessageWriter<ecs::AppExit> exits, ecs::Res<model::LowPowerMode> low_power,
                 ecs::Query<model::Entity, ecs::With<model::RepositionMarker>> moving,
                 ecs::Query<model::Entity, ecs::With<model::ResizeMarker>> resizing,
                 ecs::Query<model::Entity, ecs::With<model::Scrolling>> scrolling,
                 ecs::Query<model::Entity, ecs::With<model::FlashMessage>> flashing,
                 std::optional<ecs::Res<model::OwnFrameWritesHandle>> own_writes,
                 model::InFlightWrites in_flight) {
    if (!platform->handlers) {
        model::wait_for_position_writes(in_flight);
        return;
    }
    platform::PlatformHandlers& handlers = *platform->handlers;
    PumpIo io{handlers.application(), handlers.ports().clock(), *handlers.sender().waker(),
              receiver.bypass_change_detection().receiver, {}};
    if (platform::InputHandler* input = handlers.input_handler.get())
        io.repair_tap = [input] { return input->repair_tap(); };
    if (own_writes) io.own_writes = (*own_writes)->writes.get();

    const PumpActivity activity{
        !moving.is_empty() || !resizing.is_empty() || !scrolling.is_empty() || !flashing.is_empty(),
        low_power->enabled};
    PumpFrame frame = pump_frame(*state, io, activity);
    // Without a fence, what runs from here on may touch the last frame's windows
    // unannounced: their writes had the wait to end in.
    if (in_flight && !(*in_flight)->fenced()) model::wait_for_position_writes(in_flight);
    if (frame.exit) {
        exits.write(ecs::AppExit::success());
        return;
    }
    if (!frame.batch.empty()) events.write_batch(std::move(frame.batch));
}

}  // namespace korvix_engine::schedule
