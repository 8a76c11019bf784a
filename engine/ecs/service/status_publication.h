#pragma once
// Publishing the status document and answering the requests the dispatcher
// accepted, in the last phase of the frame that dispatched them:
//   answer_pending_requests   publishes once, then answers every owed reply
//                             with that document
//   publish_status_on_change  publishes when the model changed, at most once
//                             per 100 ms (run condition status_publish_due)
// The revision rises only when the document differs from the stored one.

#include "ecs/world.h"
#include "base/json/value.h"

namespace korvix_engine::service {

// Builds the document, stores it in the status monitor when it changed and
// notes the publication; returns the copy handed out in replies.
korvix::json::Value publish_status(ecs::World& world);

void answer_pending_requests(ecs::World& world);
void publish_status_on_change(ecs::World& world);

}  // namespace korvix_engine::service
