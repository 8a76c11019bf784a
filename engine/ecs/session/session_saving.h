#pragma once
// Saving the session, and the update-phase systems that act on the engine's exit.
//
// The frame loop ends the application by writing the framework's exit message
// (ecs::AppExit), not an Event, so the systems that must act "on Exit" read
// that message with a cursor of their own; they see it in the very frame the
// exit arrives, before the runner stops.

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "ecs/messages.h"
#include "ecs/world.h"

namespace korvix_engine::session {

// Reads the exit messages that arrived since the last call; true when any did.
class ExitWatch {
public:
    bool exit_arrived(ecs::World& world);
    // An exit message not looked at yet.
    bool exit_waiting(const ecs::World& world) const;

private:
    ecs::MessageId cursor_ = 0;
};

// Writes the session snapshot to the session file (KORVIX_STATE_PATH, else the
// state folder): the path written, or why nothing was.
korvix::Result<std::filesystem::path> save_session(ecs::World& world);

// persist_state: saves the session (registered to run every 300 s); a failure
// is logged and waits for the next period.
void persist_state(ecs::World& world);

// save_state_on_exit: saves the session in the frame the exit arrives; a
// failure is logged and the exit goes on.
struct SaveStateOnExit {
    void operator()(ecs::World& world);
    bool has_work(ecs::World& world) const { return exit.exit_waiting(world); }
    ExitWatch exit;
};
inline constexpr SaveStateOnExit save_state_on_exit{};

// exit_cleanup: in the frame the exit arrives, brings every tiled window that
// has no saved frame back on screen and clears the overlays. The windows with a
// saved frame go back to it later in the same frame (restore_on_app_exit), so
// no window is moved twice.
struct ExitCleanup {
    void operator()(ecs::World& world);
    bool has_work(ecs::World& world) const { return exit.exit_waiting(world); }
    ExitWatch exit;
};
inline constexpr ExitCleanup exit_cleanup{};

}  // namespace korvix_engine::session
