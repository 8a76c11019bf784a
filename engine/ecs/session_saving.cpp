/*
 * Saves the session on request or when an exit message arrives, and on exit also brings tiled
 * windows back on screen. Both exit systems first ask an ExitWatch whether an AppExit is new to
 * it. A save that fails is only logged as a warning.
 */
#include "engine/ecs/session_saving.h"

#include <algorithm>

#include "base/spdlog.h"
#include "ecs/app.h"
#include "engine/ecs/session_snapshot.h"
#include "engine/ecs/window_restore.h"
#include "engine/formats/session_file.h"

namespace korvix_engine::startup {

// True once per batch of new messages: with the cursor at 3 and a queue holding 5 up to 6, it
// starts at 5, moves to 6 and returns true; the next call compares 6 with 6.
bool ExitWatch::exit_arrived(ecs::World& world) {
    const auto* queue = world.resource<ecs::Messages<ecs::AppExit>>();
    if (queue == nullptr) return false;
    const ecs::MessageId first = std::max(cursor_, queue->begin_id());
    cursor_ = queue->end_id();
    return first < cursor_;
}

void save_session(ecs::World& world) {
    const std::optional<std::filesystem::path> path = formats::state_path();
    if (!path) {
        spdlog::warn("not saving the session: no session file path (no home folder)");
        return;
    }
    if (auto saved = formats::save_state(model::collect_saved_state(world), *path); !saved)
        spdlog::warn("could not save the session to {}: {}", path->string(), saved.error().message);
}

void persist_state(ecs::World& world) { save_session(world); }

void SaveStateOnExit::operator()(ecs::World& world) {
    if (exit.exit_arrived(world)) save_session(world);
}

void ExitCleanup::operator()(ecs::World& world) {
    if (exit.exit_arrived(world)) bring_tiled_windows_on_screen(world);
}

}  // namespace korvix_engine::startup
