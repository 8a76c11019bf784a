#pragma once
// process_requests: every frame, takes the socket requests queued at that
// moment and hands each to the dispatcher; a refused request is answered at
// once, an accepted one is owed a reply at the end of the frame, and the
// desktop's part of its document is asked on the task pool meanwhile
// (desktop_readings.h). Then the strips follow the configuration (also while
// paused).
//
// A window command acts on the frame's one target, so once a request has sent
// one, the requests after it wait for the next frame: each acts on its own
// window and its reply shows its own effect.

#include <deque>

#include "ecs/world.h"
#include "engine/ecs/service/strip_config_sync.h"
#include "engine/service/request_channel.h"

namespace korvix_engine::service {

struct ProcessRequests {
    void operator()(ecs::World& world);
    std::deque<service::QueuedRequest> waiting;
    service::SyncStripsWithConfig sync;
};

}  // namespace korvix_engine::service
