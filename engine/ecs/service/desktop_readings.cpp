/*
 * Finds out which Space each display shows and whether the accessibility permission is granted,
 * asking through the task pool. A reading can be started ahead by read_desktop_ahead and is
 * collected by take_desktop_readings, which otherwise uses the kept answers or asks anew. The two
 * share DesktopReadingAhead, the running request, and DesktopReadingCache, the last answers. Kept
 * Space answers hold until an event that can change Spaces is counted, the permission until it is
 * too old. Without an ecs::Time resource nothing is kept.
 */
#include "engine/ecs/service/desktop_readings.h"

#include <algorithm>
#include <functional>

#include "ecs/query.h"
#include "ecs/task_pool.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::service {

// Empty both for a display that was not asked about and for one whose Space could not be read.
std::optional<std::uint64_t> DesktopReadings::space_of(std::uint32_t display) const {
    for (const auto& [id, space] : spaces)
        if (id == display) return space;
    return std::nullopt;
}

std::vector<std::uint32_t> display_ids(ecs::World& world) {
    std::vector<std::uint32_t> ids;
    for (const model::Display& display : ecs::Query<model::Display>(world)) ids.push_back(display.id);
    return ids;
}

// Shared with the workers. The window manager and the trust query are the
// world's; the reading is always read (or dropped, which reads it) before the
// world lets them go.
struct DesktopReading::Questions {
    std::vector<std::uint32_t> displays;
    manager::WindowManagerApi* window_manager = nullptr;
    std::function<bool()> trust;
    // Each item writes only its own part, `trusted` or one element of `spaces`, so the items can
    // run at once without a lock. That holds only while `spaces` is not resized.
    DesktopReadings answers;

    // Item 0 is the permission, item 1 + n the Space of display n.
    void ask(std::size_t item) {
        if (item == 0) {
            // Without a query the permission counts as not granted.
            answers.trusted = trust && trust();
            return;
        }
        // Item 0 is taken, so item 1 belongs to `spaces[0]`. With no window manager, or a failed
        // question, the Space stays empty.
        auto& [display, space] = answers.spaces[item - 1];
        if (window_manager != nullptr)
            if (auto shown = window_manager->active_display_space(display)) space = *shown;
    }
};

std::shared_ptr<DesktopReading::Questions> DesktopReading::questions_of(ecs::World& world) {
    auto questions = std::make_shared<DesktopReading::Questions>();
    questions->displays = display_ids(world);
    // All elements are made here, before any worker starts, in the order of `displays`.
    for (std::uint32_t display : questions->displays) questions->answers.spaces.emplace_back(display, std::nullopt);
    if (const auto* manager = world.resource<model::WindowManager>()) questions->window_manager = manager->api.get();
    if (const auto* trust = world.resource<model::AccessibilityTrust>()) questions->trust = trust->query;
    return questions;
}

// Two displays make three items. The workers hold a plain pointer to the questions; these live on
// the heap behind `questions_`, so the pointer stays good when the DesktopReading is moved.
DesktopReading::DesktopReading(ecs::World& world)
    : questions_(questions_of(world)),
      asking_(world.resource<ecs::TaskPool>(), 1 + questions_->displays.size(),
              [questions = questions_.get()](std::size_t item) { questions->ask(item); }) {}

DesktopReading::DesktopReading(DesktopReading&&) noexcept = default;
DesktopReading::~DesktopReading() = default;

const std::vector<std::uint32_t>& DesktopReading::displays() const { return questions_->displays; }

// Waits for the workers before touching the answers, then moves them out, so a reading can be read
// only once.
DesktopReadings DesktopReading::read() {
    asking_.finish();
    return std::move(questions_->answers);
}

DesktopReadings read_desktop(ecs::World& world) { return DesktopReading(world).read(); }

namespace {

std::optional<ecs::Duration> clock_now(const ecs::World& world) {
    if (const auto* time = world.resource<ecs::Time>()) return time->clock().now();
    return std::nullopt;
}

// Takes in a permission asked on the pool once it is answered, and asks again
// on the pool once the kept answer is old enough.
void refresh_old_permission(ecs::World& world, DesktopReadingCache& cache, ecs::Duration now) {
    if (cache.trust_refresh && cache.trust_refresh->is_finished()) {
        const std::optional<bool> answer = cache.trust_refresh->poll();
        cache.trust_refresh.reset();
        // Dated by when it was asked, not by when it arrived, so time spent waiting counts towards
        // its age.
        if (answer) note_permission_reading(cache, *answer, cache.refresh_asked_at);
    }
    // One question at a time, and only to renew an answer that is already kept.
    if (cache.trust_refresh || !cache.readings || now - cache.trust_read_at < kPermissionRefreshAge) return;
    const auto* pool = world.resource<ecs::TaskPool>();
    const auto* trust = world.resource<model::AccessibilityTrust>();
    if (pool == nullptr || trust == nullptr || !trust->query) return;
    // The task gets its own copy of the query, so it does not depend on the resource staying in
    // the world.
    cache.trust_refresh = pool->spawn([query = trust->query] { return query(); });
    cache.refresh_asked_at = now;
}

}  // namespace

// An event listed here raises `space_events` and so ends the reuse of the kept Space answers.
bool can_change_spaces(const platform::Event& event) {
    namespace ev = platform::events;
    return event.is<ev::SpaceChanged>() || event.is<ev::SpaceCreated>() || event.is<ev::SpaceDestroyed>() ||
           event.is<ev::DisplayAdded>() || event.is<ev::DisplayRemoved>() || event.is<ev::DisplayMoved>() ||
           event.is<ev::DisplayResized>() || event.is<ev::DisplayConfigured>() || event.is<ev::DisplayChanged>() ||
           event.is<ev::MissionControlExit>() || event.is<ev::SystemWoke>();
}

std::optional<DesktopReadings> DesktopReadingCache::reusable(const std::vector<std::uint32_t>& displays,
                                                             ecs::Duration now) const {
    // The test for a clock earlier than the reading comes before the subtraction, which would
    // otherwise give a negative age that passes the limit.
    if (!readings || spaces_asked_at != space_events || now < trust_read_at || now - trust_read_at > kPermissionReadingBound)
        return std::nullopt;
    // Order and length both count: answers kept for displays 1, 2 serve neither 2, 1 nor 1 alone.
    if (!std::equal(displays.begin(), displays.end(), readings->spaces.begin(), readings->spaces.end(),
                    [](std::uint32_t id, const auto& asked) { return id == asked.first; }))
        return std::nullopt;
    return readings;
}

// `events_when_asked` is the count from when the question was put. If it was 4 and is 5 by now,
// the answers are kept but reusable turns them down.
void DesktopReadingCache::keep(DesktopReadings answers, ecs::Duration asked_at, std::uint64_t events_when_asked) {
    readings = std::move(answers);
    trust_read_at = asked_at;
    spaces_asked_at = events_when_asked;
}

void note_desktop_events(ecs::World& world) {
    if (world.resource<ecs::Time>() == nullptr) return;
    DesktopReadingCache& cache = world.init_resource<DesktopReadingCache>();
    const auto* queue = world.resource<ecs::Messages<platform::Event>>();
    if (queue == nullptr) return;
    // Events that went by unlooked-at may have been anything.
    bool spaces_may_differ = cache.events_seen < queue->begin_id();
    for (ecs::MessageId id = std::max(cache.events_seen, queue->begin_id()); id < queue->end_id(); ++id)
        spaces_may_differ = spaces_may_differ || can_change_spaces(queue->at(id));
    cache.events_seen = queue->end_id();
    // Goes up by at most one per call, however many events came; only a difference in the count
    // matters.
    if (spaces_may_differ) ++cache.space_events;
}

void note_permission_reading(DesktopReadingCache& cache, bool trusted, ecs::Duration now) {
    // An answer asked before the kept one is no news.
    if (!cache.readings || now < cache.trust_read_at) return;
    // The Space answers keep their own event count, so a newer permission does not make outdated
    // Spaces usable again.
    cache.readings->trusted = trusted;
    cache.trust_read_at = now;
}

void read_desktop_ahead(ecs::World& world) {
    DesktopReadingAhead& ahead = world.init_resource<DesktopReadingAhead>();
    if (ahead.reading) return;
    if (const std::optional<ecs::Duration> now = clock_now(world)) {
        DesktopReadingCache& cache = world.init_resource<DesktopReadingCache>();
        refresh_old_permission(world, cache, *now);
        if (cache.reusable(display_ids(world), *now)) return;
        // Time and event count are noted before the workers start, so an event counted while they
        // run makes the answers outdated for later frames.
        ahead.asked_at = *now;
        ahead.space_events = cache.space_events;
    }
    ahead.reading.emplace(world);
}

DesktopReadings take_desktop_readings(ecs::World& world) {
    // Comes first so that the cache checks below already know of the events waiting in the queue.
    note_desktop_events(world);
    std::optional<DesktopReading> started;
    ecs::Duration started_at{};
    std::uint64_t events_before = 0;
    if (auto ahead = world.resource_mut<DesktopReadingAhead>()) {
        DesktopReadingAhead& running = ahead.bypass_change_detection();
        if (running.reading) started.emplace(std::move(*running.reading));
        // An optional that was moved from still holds a value; without the reset
        // read_desktop_ahead would take the reading as still running and never start another.
        running.reading.reset();
        started_at = running.asked_at;
        events_before = running.space_events;
    }
    const std::vector<std::uint32_t> displays = display_ids(world);
    const std::optional<ecs::Duration> now = clock_now(world);
    DesktopReadingCache* cache = now ? &world.init_resource<DesktopReadingCache>() : nullptr;
    // A reading started for another set or order of displays is dropped, and the cache or a new
    // reading answers instead.
    if (started && started->displays() == displays) {
        DesktopReadings answers = started->read();
        // Answers read across a Space event serve this frame, not later ones.
        if (cache) cache->keep(answers, started_at, events_before);
        return answers;
    }
    started.reset();
    // `cache` is set only when `now` has a value, so `*now` is valid wherever the cache is.
    if (cache) {
        refresh_old_permission(world, *cache, *now);
        if (auto kept = cache->reusable(displays, *now)) return std::move(*kept);
    }
    DesktopReadings answers = read_desktop(world);
    // `now` was taken before the reading, so its age counts from the asking here too.
    if (cache) cache->keep(answers, *now, cache->space_events);
    return answers;
}

}  // namespace korvix_engine::service
