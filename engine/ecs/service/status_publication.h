#pragma once
// Publishing the status document and answering the requests the dispatcher
// accepted, in the last phase of the frame that dispatched them:
//   answer_pending_requests   publishes once, then answers every owed reply
//                             with that publication
//   publish_status_on_change  publishes when the model changed, at most once
//                             per 100 ms (run condition status_publish_due)
// The revision rises only when the document differs from the stored one. A
// publication whose inputs did not change since the last one (status_inputs.h)
// hands out the stored document without building it again; one that builds it
// writes again only the entries that changed since the last (StatusTextCache).

#include <memory>

#include "ecs/world.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

// The current document, built anew only when what it reads changed, stored in
// the status monitor when it differs, and the publication noted; returns what
// replies hand out.
std::shared_ptr<const PublishedStatus> publish_status(ecs::World& world);

void answer_pending_requests(ecs::World& world);
void publish_status_on_change(ecs::World& world);

}  // namespace korvix_engine::service
