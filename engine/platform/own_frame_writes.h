#pragma once
// The frames the engine itself sets, by window. The window server echoes every
// move and resize it applies; an echo of the engine's own write carries no news,
// so it must neither wake the main loop nor ask for more frames. A move or
// resize notification for a window the engine wrote within the echo window
// counts as such an echo. Written on the main thread, read there and on the
// resolver thread.

#include <cstddef>
#include <mutex>
#include <span>
#include <unordered_map>

#include "engine/platform/event.h"
#include "engine/platform/macos/clock_port.h"

namespace korvix_engine::platform {

class OwnFrameWrites {
public:
    // Echoes come back within a few run-loop turns; a slow application's a little later.
    static constexpr macos::Duration echo_window = std::chrono::milliseconds(250);

    explicit OwnFrameWrites(macos::ClockPort& clock) : clock_(&clock) {}

    // The engine has just written these windows' frames.
    void note(std::span<const macos::WindowId> windows);
    // A WindowMoved or WindowResized of a window written within the echo window.
    bool is_echo(const Event& event) const;

    std::size_t remembered() const;

private:
    macos::ClockPort* clock_;
    mutable std::mutex mutex_;
    std::unordered_map<macos::WindowId, macos::Instant> written_;
    macos::Instant last_prune_{};
};

}  // namespace korvix_engine::platform
