/*
 * Publishes the status document and hands it to those who wait for it. publish_status reuses the
 * recorded document while its inputs stand and otherwise builds, publishes and records a new one;
 * answer_pending_requests and publish_status_on_change both go through it. vouch_for_status then
 * tells the monitor how long, and under which conditions, the recorded document may be taken as
 * current, or withdraws that word. The StatusBuildRecord resource links the two halves.
 */
#include "engine/ecs/service/status_publication.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/desktop_readings.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/status_inputs.h"

namespace korvix_engine::service {

namespace {

// Runs for a reused document as well as a new one. Without a Time resource the tracker is left
// with no time.
void note_publication(ecs::World& world) {
    if (auto tracker = world.resource_mut<model::StatusChangeTracker>()) {
        std::optional<ecs::Duration> now;
        if (const auto* time = world.resource<ecs::Time>()) now = time->clock().now();
        *tracker = model::StatusChangeTracker{now, false};
    }
}

}  // namespace

// Needs the ServiceState resource to exist; its monitor may be null, and then the document is
// built anew on each call.
std::shared_ptr<const PublishedStatus> publish_status(ecs::World& world) {
    const std::shared_ptr<StatusMonitor> monitor = world.resource<ServiceState>()->monitor;
    DesktopReadings desktop = take_desktop_readings(world);
    StatusBuildRecord& record = world.init_resource<StatusBuildRecord>();
    std::shared_ptr<const PublishedStatus> published;
    // The monitor must still hold the recorded document itself; if it holds another, this one is
    // published again as new.
    if (monitor && record.still_stands(world, desktop) && monitor->latest() == record.published) {
        published = record.published;
    } else {
        // Taken before anything is read, so a write made during the build bears this tick or a
        // later one and fails the next check.
        const ecs::Tick built_at = world.change_tick();
        OutsideReadings readings = read_outside(world, std::move(desktop), record.frame_changes);
        // Written from the answers now held in readings, the same ones the record keeps for later
        // comparison; desktop itself has been moved from.
        StatusText written = write_status_text(world, readings.desktop, world.init_resource<StatusTextCache>());
        published = monitor ? monitor->publish(std::move(written))
                            : std::make_shared<const PublishedStatus>(std::move(written), 0);
        record.built_at = built_at;
        record.readings = std::move(readings);
        record.published = published;
    }
    note_publication(world);
    return published;
}

void answer_pending_requests(ecs::World& world) {
    std::vector<PendingReply> owed;
    {
        auto state = world.resource_mut<ServiceState>();
        if (!state || state.get().pending_replies.empty()) {
            // Nobody to answer: a reading started for them is not kept for a later frame.
            if (auto ahead = world.resource_mut<DesktopReadingAhead>()) ahead.bypass_change_detection().reading.reset();
            return;
        }
        // ServiceState is among the status inputs, so marking it changed just for emptying this
        // list would force a rebuild. The swap takes the whole list, and the block ends the
        // mutable access before publish_status reads the state.
        owed.swap(state.bypass_change_detection().pending_replies);
    }
    // One publication serves all the replies owed, which share it by pointer.
    const std::shared_ptr<const PublishedStatus> published = publish_status(world);
    // A connection that gave up no longer listens; its answer is dropped.
    for (PendingReply& reply : owed) (void)reply.reply.try_send(Reply::with_status(std::move(reply.id), published));
}

void publish_status_on_change(ecs::World& world) {
    // publish_status dereferences this resource without a check.
    if (world.resource<ServiceState>() == nullptr) return;
    (void)publish_status(world);
}

namespace {

// Both functions are empty when no vouch can be given; the caller tests still.
struct Quiet {
    std::function<bool()> still;       // what must stay as it is for the vouch to hold
    std::function<bool()> turn_began;  // whether the main loop has begun a turn since
};

// Empty when something is on its way in already.
Quiet quiet_from_now(ecs::World& world, const StatusBuildRecord& record) {
    const auto* main_loop = world.resource<MainLoopWaker>();
    if (main_loop == nullptr || !main_loop->waker) return {};
    const std::optional<platform::EventLoopWaker::Quiet> drained = main_loop->waker->drained_since_wait();
    if (!drained) return {};
    std::shared_ptr<const ecs::TaskPoolActivity> tasks;
    std::uint64_t tasks_given = 0;
    if (const auto* pool = world.resource<ecs::TaskPool>()) {
        tasks = pool->activity();
        tasks_given = tasks->given.load();
        // Unequal counts mean a task is still under way, whose result could change the model.
        if (tasks->ended.load() != tasks_given) return {};
    }
    // The functions hold shared pointers and copied counts, not references to the world or the
    // record, so they can be called after this system returns.
    return {[waker = main_loop->waker, mark = *drained, tasks, tasks_given, frames = record.frame_changes,
             frame_count = record.readings.frame_changes] {
                // Both counts must equal the old number, not just each other: from 5 given and 5
                // ended, a task that came and went leaves 6 and 6, which match but are no longer
                // quiet.
                const bool no_task =
                    !tasks || (tasks->given.load() == tasks_given && tasks->ended.load() == tasks_given);
                return waker->quiet_since(mark) && no_task && frames->value() == frame_count;
            },
            [waker = main_loop->waker, mark = *drained] { return waker->turn_began_since(mark); }};
}

// How long from now the kept desktop answers serve a turn; none when they do not.
std::optional<ecs::Duration> desktop_answers_left(ecs::World& world) {
    const auto* time = world.resource<ecs::Time>();
    const auto* cache = world.resource<DesktopReadingCache>();
    // No time is left while a trust refresh is asked for or, just below, while a reading ahead is
    // held: either may bring other answers.
    if (time == nullptr || cache == nullptr || cache->trust_refresh) return std::nullopt;
    if (const auto* ahead = world.resource<DesktopReadingAhead>(); ahead && ahead->reading) return std::nullopt;
    const ecs::Duration now = time->clock().now();
    if (!cache->reusable(display_ids(world), now)) return std::nullopt;
    // The time runs from when the trust was read, not from now: read two seconds ago, it has the
    // bound less two seconds left.
    return cache->trust_read_at + kPermissionReadingBound - now;
}

}  // namespace

void vouch_for_status(ecs::World& world) {
    const auto* state = world.resource<ServiceState>();
    if (state == nullptr || !state->monitor) return;
    StatusMonitor& monitor = *state->monitor;
    note_desktop_events(world);
    const auto* record = world.resource<StatusBuildRecord>();
    const std::optional<ecs::Duration> left = desktop_answers_left(world);
    // Stays empty unless every check below passes. The test of left comes before the cache is
    // dereferenced, since left has a value only when that resource exists.
    Quiet quiet;
    // A window that cannot report its frame changes could change unseen.
    if (record != nullptr && left && record->readings.unreported_frames.empty() &&
        monitor.latest() == record->published &&
        record->still_stands(world, *world.resource<DesktopReadingCache>()->readings))
        quiet = quiet_from_now(world, *record);
    // Withdrawing keeps an earlier vouch from outlasting the conditions it was given under.
    if (!quiet.still) {
        monitor.withdraw();
        return;
    }
    // The shorter limit wins, so the vouch never outlives the desktop answers it rests on.
    const auto until = std::chrono::steady_clock::now() +
                       std::min<std::chrono::steady_clock::duration>(kVouchedStatusAge, *left);
    monitor.vouch(record->published, until, std::move(quiet.still), std::move(quiet.turn_began));
}

}  // namespace korvix_engine::service
