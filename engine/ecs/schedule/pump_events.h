#pragma once
// pump_events: the first system of every frame's event intake and the only place
// the engine sleeps. Each frame it
//   1. re-arms the wake-up and waits in the run loop for the time the previous
//      frame chose (a posted wake-up ends the wait at once), dispatching every
//      event but the engine's own wake-up;
//   2. moves events from the event channel into the Event queue, for at most
//      4 ms or 256 events, keeping only the newest of a run of pointer moves;
//      an empty channel is waited on for 1 ms, unless a socket request's
//      wake-up was taken (the request is answered in this frame; the wake-up
//      counts as an event taken but is not delivered, since no system reads
//      it); once the channel is dry the wake-up is re-armed, so an event sent
//      later in the frame ends the next wait at once;
//   3. ends the application on Exit or when the channel closes (the events of
//      that frame are dropped);
//   4. checks the input tap on the first frame, every 30 s and after a wake
//      from sleep, and repairs it.
// The position writes the last frame sent (PositionWritesInFlight) are not
// waited for here: the first call to an application settles them (CallFence),
// so a frame that answers a request or steps a glide does not wait on them.
// Without a fence (or without the platform's handlers) the pump waits for them
// after the run-loop wait, as they had that wait to end in.
// The next wait: 1 ms after a frame cut short by the budget; otherwise 2 ms after
// a frame that took events, growing by 1 ms per idle frame up to 17 ms while
// something moves, and doubling per idle frame up to 501 ms when idle, 2001 ms
// in low-power mode (about a second back to the idle pace).
// The wait is a deadline counted from the start of the previous frame (when its
// wait ended), so the time a frame takes, the 1 ms empty-channel wait included,
// is part of the pace instead of added to it. While something moves the pace is
// kept at the display's rate, one frame every 1/120 to 1/60 s.
// The window server's echo of a frame the engine itself wrote (OwnFrameWrites)
// is no news: it neither counts as an event taken nor fills the batch, so an
// animation runs at its own pace instead of chasing its own echoes. The move
// notification answering a position write is dropped; other echoes (sizes, or
// a move beyond the writes made) are delivered.
// With the log target korvix_engine::frame_work at debug level, the pump also
// times how long the loop was busy in each frame and logs a summary of those
// times every ten seconds (FrameWorkTimes); at trace level, each frame's time too.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ecs/app.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/frame_work_times.h"
#include "engine/platform/event.h"
#include "engine/platform/event_channel.h"
#include "engine/platform/input_handler.h"
#include "engine/platform/macos/clock_port.h"
#include "engine/platform/macos/run_loop_port.h"
#include "engine/platform/own_frame_writes.h"

namespace korvix_engine::schedule {

namespace macos = platform::macos;

inline constexpr std::size_t kPumpBatchLimit = 256;
inline constexpr macos::Duration kPumpDrainBudget = std::chrono::milliseconds(4);
inline constexpr macos::Duration kPumpEmptyChannelWait = std::chrono::milliseconds(1);
inline constexpr macos::Duration kTapCheckInterval = std::chrono::seconds(30);
inline constexpr macos::Duration kFrameWorkReportInterval = std::chrono::seconds(10);
// The frame pace while something moves: between 120 and 60 frames a second.
inline constexpr macos::Duration kMotionFrameMin = std::chrono::nanoseconds(1'000'000'000 / 120);
inline constexpr macos::Duration kMotionFrameMax = std::chrono::nanoseconds(1'000'000'000 / 60);

// What the pump keeps from one frame to the next.
struct PumpState {
    std::uint32_t wait_ms = 0;
    bool cut_short = false;                   // the previous frame left events in the channel
    std::optional<macos::Instant> frame_start;  // when the previous frame's wait ended
    std::chrono::nanoseconds frame_cpu_start{};  // the thread's CPU time then, while frames are traced
    std::optional<macos::Instant> last_tap_check;
    // The busy times since the last summary, and when that summary was due.
    FrameWorkTimes work_times;
    std::optional<macos::Instant> work_times_since;
};

// What one frame of the pump works with.
struct PumpIo {
    macos::RunLoopPort& app;
    macos::ClockPort& clock;
    platform::EventLoopWaker& waker;
    platform::EventReceiver& events;
    // The tap watchdog's repair; empty when no input handler is installed.
    std::function<platform::TapHealth()> repair_tap;
    // The engine's recent frame writes; null: no event is an echo.
    platform::OwnFrameWrites* own_writes = nullptr;
};

// Why the next frame may wait longer or shorter.
struct PumpActivity {
    bool moving = false;     // windows move or resize, a strip scrolls, a message flashes
    bool low_power = false;  // the system is in low-power mode
};

struct PumpFrame {
    std::vector<platform::Event> batch;  // for the Event queue, in order
    bool exit = false;                   // Exit arrived or the channel closed
    bool cut_short = false;              // the budget or the batch limit ended the drain
    std::size_t dispatched = 0;          // run-loop events handed to the application
    std::optional<platform::TapHealth> tap_health;  // when the watchdog ran
};

// The wait of the next frame, from the one this frame started with.
std::uint32_t next_wait_ms(std::uint32_t started_with, bool took_events, bool cut_short, PumpActivity activity);

// How long after the previous frame's start this frame's wait ends at the latest:
// the wait time, held to the display's rate while something moves (but not
// after a cut-short frame, whose leftover events are taken at once).
macos::Duration frame_period(std::uint32_t wait_ms, bool after_cut_short, PumpActivity activity);

// One frame of the pump; updates `state` (not after an exit).
PumpFrame pump_frame(PumpState& state, PumpIo& io, PumpActivity activity);

// The system. Without the platform's handlers it does nothing.
void pump_events(ecs::Local<PumpState> state, ecs::ResMut<model::EventReceiverHandle> receiver,
                 ecs::Res<model::PlatformHandle> platform, ecs::MessageWriter<platform::Event> events,
                 ecs::MessageWriter<ecs::AppExit> exits, ecs::Res<model::LowPowerMode> low_power,
                 ecs::Query<model::Entity, ecs::With<model::RepositionMarker>> moving,
                 ecs::Query<model::Entity, ecs::With<model::ResizeMarker>> resizing,
                 ecs::Query<model::Entity, ecs::With<model::Scrolling>> scrolling,
                 ecs::Query<model::Entity, ecs::With<model::FlashMessage>> flashing,
                 std::optional<ecs::Res<model::OwnFrameWritesHandle>> own_writes,
                 model::InFlightWrites in_flight);

}  // namespace korvix_engine::schedule
