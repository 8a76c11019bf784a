#pragma once
// What only the desktop can tell a status publication: the Space each display
// shows and the Accessibility permission, asked anew for every publication.
// The questions go out side by side on the task pool. A frame that takes
// socket requests asks them as it starts, so their round trips run while the
// frame does and its replies only collect the answers; the engine changes
// neither value itself, so answers read while the frame runs are what a read
// at its end would give.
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
#include "ecs/world.h"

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

// The reading a frame with socket requests started for its replies (a resource).
struct DesktopReadingAhead {
    std::optional<DesktopReading> reading;
};

// Starts the reading for this frame's replies unless one is running.
void read_desktop_ahead(ecs::World& world);

// The readings a publication uses now: those started ahead when they asked
// about the displays the model has now, otherwise asked at once.
DesktopReadings take_desktop_readings(ecs::World& world);

}  // namespace korvix_engine::service
