#pragma once
// process_requests: every frame, takes the socket requests queued at that
// moment and hands each to the dispatcher; a refused request is answered at
// once, an accepted one is owed a reply at the end of the frame.

#include <string>

#include "base/result.h"
#include "ecs/world.h"
#include "engine/formats/envelope.h"

namespace korvix_engine::service {

// PENDING: the request dispatcher is not written yet. Until it is, every
// action is refused the way the dispatcher refuses a name it does not know
// ("Window management is paused" while paused, else "Unknown action: <name>").
korvix::Status dispatch_request(ecs::World& world, const formats::Request& request);

void process_requests(ecs::World& world);

}  // namespace korvix_engine::service
