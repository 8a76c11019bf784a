#pragma once
// What the service keeps from one frame to the next, as a resource built by
// start-up before the main loop runs and never removed. When the status
// document is due again is model::StatusChangeTracker's (engine/ecs/resources.h).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/entity.h"
#include "ecs/task_pool.h"
#include "engine/core/config.h"
#include "engine/core/geometry.h"
#include "engine/formats/parked_frames.h"
#include "engine/formats/profiles_file.h"
#include "engine/service/request_channel.h"
#include "engine/service/status_monitor.h"
#include "engine/ecs/service/saved_frames.h"
#include "engine/ecs/service/undo_history.h"

namespace korvix_engine::service {

// A request the dispatcher accepted, answered at the end of the same turn.
struct PendingReply {
    std::string id;
    ReplySender reply;
};

struct ServiceState {
    // Requests arrive on a channel, replies leave through the monitor.
    static constexpr bool reaches_outside = true;
    RequestReceiver requests;
    core::Config configuration;
    std::filesystem::path config_path;
    std::vector<PendingReply> pending_replies;
    UndoHistory undo_history;
    std::vector<formats::StoredProfile> stored_profiles;
    // Where they are saved; an unreadable file is kept aside before its first overwrite.
    std::optional<formats::ProfilesFile> profiles_file;
    std::optional<std::string> active_profile;
    // "<stem>.parked.json" beside the configuration; none switches recording off.
    std::optional<std::filesystem::path> parked_path;
    // The newest write of that file on the task pool; replacing it drops a
    // write not yet begun, which the newer one makes unneeded.
    std::optional<ecs::Task<void>> parked_write;
    // The frame each managed window had before the engine first arranged it.
    SavedFrames saved_frames;
    std::shared_ptr<StatusMonitor> monitor;
    // Records read at start-up, waiting for their windows to come back.
    formats::ParkedFrames parked_frames;
    bool paused = false;
};

}  // namespace korvix_engine::service
