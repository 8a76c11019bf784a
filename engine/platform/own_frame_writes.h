#pragma once
// The frames the engine itself sets, by window. The window server echoes every
// move and resize it applies; an echo of the engine's own write carries no news,
// so it must neither wake the main loop nor ask for more frames. A move or
// resize notification for a window the engine wrote within the echo window
// counts as such an echo. Each position written is also expected back as one
// move notification: that echo is taken out of the events altogether, so the
// window is not asked where it is (the answer is what was written). Likewise a
// size written that changed the window, and was read back, is expected back as
// one resize notification, which is marked as the engine's own: its news is in
// the frame read back, so nobody asks the window again. Written on
// the main thread and the task pool's workers, read there and on the resolver
// thread, which also takes the resize echoes as they come.

#include <cstddef>
#include <cstdint>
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

    // The engine has just written these windows' sizes.
    void note_resizes(std::span<const macos::WindowId> windows);
    // The engine has just written these windows' positions, one write each.
    void note_moves(std::span<const macos::WindowId> windows);
    // Position writes noted for these windows were dropped unsent (one entry
    // each): no notification answers them.
    void forget_moves(std::span<const macos::WindowId> windows);
    // A WindowMoved or WindowResized of a window written within the echo window.
    bool is_echo(const Event& event) const;
    // Whether a move notification of `window` answers a position write that no
    // notification has answered yet, within the echo window; if so it counts
    // as answered. A write the system left where the window was is never
    // answered: its expectation lapses with the echo window.
    bool take_move_echo(macos::WindowId window);
    // These windows' sizes were written once each, changed, and read back: the
    // window server owes one resize notification for each.
    void note_resize_echoes(std::span<const macos::WindowId> windows);
    // As take_move_echo, for those resize notifications. A notification beyond
    // the ones owed is the user's or the application's.
    bool take_resize_echo(macos::WindowId window);

    std::size_t remembered() const;

private:
    struct Written {
        macos::Instant at{};
        std::uint32_t unanswered_moves = 0;
        std::uint32_t unanswered_resizes = 0;
    };
    // Under the lock: the window's entry, stamped now; old entries are dropped now and then.
    Written& stamp(macos::WindowId window, macos::Instant now);
    bool take_echo(macos::WindowId window, std::uint32_t Written::*unanswered);

    macos::ClockPort* clock_;
    mutable std::mutex mutex_;
    std::unordered_map<macos::WindowId, Written> written_;
    macos::Instant last_prune_{};
};

}  // namespace korvix_engine::platform
