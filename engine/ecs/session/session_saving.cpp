/*
 * Saves the live model to the session file and reacts to the exit message. The periodic save and
 * the save on exit share one path: find the file, take the snapshot, write it, log the outcome.
 * The two exit systems each keep their own cursor, so one reading the message does not hide it
 * from the other.
 */
#include "engine/ecs/session/session_saving.h"

#include <algorithm>
#include <utility>

#include "base/spdlog.h"
#include "ecs/app.h"
#include "engine/ecs/session/session_snapshot.h"
#include "engine/ecs/session/window_restore.h"
#include "engine/formats/session_file.h"

namespace korvix_engine::session {

bool ExitWatch::exit_arrived(ecs::World& world) {
    const auto* queue = world.resource<ecs::Messages<ecs::AppExit>>();
    if (queue == nullptr) return false;
    // The start must be worked out before the cursor moves. With cursor 0 and a queue holding ids
    // from 3 up to 5, first is 3 and 3 < 5 reports an exit; the next call starts at 5 and reports
    // none.
    const ecs::MessageId first = std::max(cursor_, queue->begin_id());
    cursor_ = queue->end_id();
    return first < cursor_;
}

bool ExitWatch::exit_waiting(const ecs::World& world) const {
    const auto* queue = world.resource<ecs::Messages<ecs::AppExit>>();
    // Leaves the cursor alone, so asking does not use up the message that exit_arrived must still
    // find.
    return queue != nullptr && queue->end_id() > cursor_;
}

korvix::Result<std::filesystem::path> save_session(ecs::World& world) {
    std::optional<std::filesystem::path> path = formats::state_path();
    if (!path) return korvix::fail("no session file path (no home folder)");
    if (auto saved = formats::save_state(session::collect_saved_state(world), *path); !saved)
        return korvix::fail(saved.error().message);
    return std::move(*path);
}

void persist_state(ecs::World& world) {
    if (auto saved = save_session(world); !saved) {
        spdlog::warn("Failed to save state: {}", saved.error().message);
    } else {
        spdlog::debug("State saved to {}", saved->string());
    }
}

void SaveStateOnExit::operator()(ecs::World& world) {
    if (!exit.exit_arrived(world)) return;
    spdlog::info("Exiting, saving state...");
    if (auto saved = save_session(world); !saved)
        spdlog::error("Failed to save state on exit: {}", saved.error().message);
}

void ExitCleanup::operator()(ecs::World& world) {
    if (exit.exit_arrived(world)) bring_tiled_windows_on_screen(world);
}

}  // namespace korvix_engine::session
