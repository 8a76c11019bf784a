#pragma once
// The undo history in the model: taking a snapshot of every strip and window
// with the configuration, pushing it before a layout-changing step, and undo,
// which commits the snapshot's configuration and puts strips and windows back.
//   snapshot_before_commands (pre-update, after process_requests): one snapshot
//   per frame in which key bindings or socket actions send layout-changing
//   window commands; a change of virtual workspace row clears the history.

#include <cstdint>
#include <unordered_map>

#include "base/result.h"
#include "ecs/messages.h"
#include "ecs/world.h"
#include "engine/ecs/service/undo_history.h"

namespace korvix_engine::service {

// The arrangement now: every strip with its place, every framed window with
// its place, size, preferred size and floating state, and the configuration.
UndoSnapshot take_undo_snapshot(ecs::World& world);

// take_undo_snapshot into the history (the oldest goes beyond 20).
void push_undo_snapshot(ecs::World& world);

// Takes the newest snapshot, commits its configuration and puts the strips and
// windows back; windows that have gone, are set aside for full screen, or are
// minimised or hidden are left out. A window that was tiled before the undo
// and belongs to no strip afterwards (it came after the snapshot) goes back to
// the strip it was in, or the active one, so every tiled window stays in
// exactly one strip. Fails with "Nothing to undo", or with the commit's text,
// keeping the snapshot.
korvix::Status undo_last(ecs::World& world);

struct SnapshotBeforeCommands {
    void operator()(ecs::World& world);
    ecs::MessageId cursor = 0;
    // The row last seen active per Space.
    std::unordered_map<std::uint64_t, std::uint32_t> active_rows;
};

}  // namespace korvix_engine::service
