#pragma once
// What only the desktop can tell a status publication: the Space each display
// shows and the Accessibility permission. The questions go out side by side on
// the task pool. A frame that takes socket requests asks them as it starts, so
// their round trips run while the frame does and its replies only collect the
// answers; the engine changes neither value itself, so answers read while the
// frame runs are what a read at its end would give.
//
// The answers are kept (DesktopReadingCache) and reused while nothing that can
// change them happened: the Spaces until a Space, display or wake event comes
// in, the permission, which has no event, for at most kPermissionReadingBound.
// Past kPermissionRefreshAge the permission is asked again on the pool, so a
// steady flow of replies never waits for the desktop. Without a frame clock
// (ecs::Time) nothing is kept.
//
//   DesktopReading reading(world);        // asked on the pool from here on
//   ... the frame runs ...
//   DesktopReadings now = reading.read();  // the answers

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ecs/fan_out.h"
#include "ecs/messages.h"
#include "ecs/task_pool.h"
#include "ecs/time.h"
#include "ecs/world.h"
#include "engine/platform/event.h"

namespace korvix_engine::service {

struct DesktopReadings {
    std::vector<std::pair<std::uint32_t, std::optional<std::uint64_t>>> spaces;  // by display, in query order
    bool trusted = false;

    // The Space a display shows; none when it could not be read or the display was not asked.
    std::optional<std::uint64_t> space_of(std::uint32_t display) const;
    friend bool operator==(const DesktopReadings&, const DesktopReadings&) = default;
};

// The displays of the model, in query order.
std::vector<std::uint32_t> display_ids(ecs::World& world);

class DesktopReading {
public:
    // Takes the questions from the world and starts asking them.
    explicit DesktopReading(ecs::World& world);
    DesktopReading(DesktopReading&&) noexcept;
    DesktopReading& operator=(DesktopReading&&) = delete;
    ~DesktopReading();

    // The displays asked about.
    const std::vector<std::uint32_t>& displays() const;
    // The answers, once; what no worker has started is asked on the calling thread.
    DesktopReadings read();

private:
    struct Questions;
    static std::shared_ptr<Questions> questions_of(ecs::World& world);
    std::shared_ptr<Questions> questions_;
    ecs::StartedFanOut asking_;
};

// Asked and answered at once.
DesktopReadings read_desktop(ecs::World& world);

inline constexpr std::chrono::milliseconds kPermissionReadingBound{250};
inline constexpr std::chrono::milliseconds kPermissionRefreshAge{100};

// Space, display and wake events: after one the Spaces are asked again.
bool can_change_spaces(const platform::Event& event);

// The last answers and how old they are (a resource).
struct DesktopReadingCache {
    std::optional<DesktopReadings> readings;
    ecs::Duration trust_read_at{};  // when the permission was asked
    std::uint64_t space_events = 0;  // counts the events that drop the Spaces
    std::uint64_t spaces_asked_at = 0;  // the count when the kept Spaces were asked
    ecs::MessageId events_seen = 0;  // the next Event message not yet looked at
    std::optional<ecs::Task<bool>> trust_refresh;
    ecs::Duration refresh_asked_at{};

    // The answers for `displays` at `now`, when they still stand.
    std::optional<DesktopReadings> reusable(const std::vector<std::uint32_t>& displays, ecs::Duration now) const;
    // A fresh reading, asked at `asked_at` when `space_events` stood at
    // `events_when_asked`: an event since then means its Spaces do not stand.
    void keep(DesktopReadings answers, ecs::Duration asked_at, std::uint64_t events_when_asked);
};

// Looks at the Event messages that came in since the last look; a Space or
// display event drops the kept Spaces. Every frame, so none is missed.
void note_desktop_events(ecs::World& world);

// A permission reading made elsewhere (the once-a-second watch) is kept too,
// so a publication it triggers shows what it saw.
void note_permission_reading(DesktopReadingCache& cache, bool trusted, ecs::Duration now);

// The reading a frame with socket requests started for its replies (a resource).
struct DesktopReadingAhead {
    std::optional<DesktopReading> reading;
    ecs::Duration asked_at{};
    std::uint64_t space_events = 0;  // the cache's count when it was started
};

// Starts the reading for this frame's replies unless one is running or the
// kept answers will do; then only an old permission is asked again, on the pool.
void read_desktop_ahead(ecs::World& world);

// The readings a publication uses now: the kept ones while they stand, else
// those started ahead when they asked about the displays the model has now,
// otherwise asked at once.
DesktopReadings take_desktop_readings(ecs::World& world);

}  // namespace korvix_engine::service
