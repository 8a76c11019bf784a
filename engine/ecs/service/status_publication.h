#pragma once
// Publishing the status document and answering the requests the dispatcher
// accepted, in the last phase of the frame that dispatched them:
//   answer_pending_requests   publishes once, then answers every owed reply
//                             with that publication
//   publish_status_on_change  publishes when the model changed, at most once
//                             per 100 ms (run condition status_publish_due)
//   vouch_for_status          tells connections whether they may answer
//                             "status" with the stored publication themselves
// The revision rises only when the document differs from the stored one. A
// publication whose inputs did not change since the last one (status_inputs.h)
// hands out the stored document without building it again; one that builds it
// writes again only the entries that changed since the last (StatusTextCache).

#include <chrono>
#include <memory>

#include "ecs/world.h"
#include "engine/platform/event_channel.h"
#include "engine/service/published_status.h"

namespace korvix_engine::service {

// The current document, built anew only when what it reads changed, stored in
// the status monitor when it differs, and the publication noted; returns what
// replies hand out.
std::shared_ptr<const PublishedStatus> publish_status(ecs::World& world);

void answer_pending_requests(ecs::World& world);
void publish_status_on_change(ecs::World& world);

// The main loop's waker, whose counts tell a connection that no turn has begun
// and nothing was sent to the main loop since a turn ended (a resource start-up
// inserts; without it no publication is vouched for).
struct MainLoopWaker {
    std::shared_ptr<const platform::EventLoopWaker> waker;
};

// How long a vouched-for publication answers "status" at most: a change only
// the passing of time brings (a timer running out) shows from the next turn,
// and a steady flow of status requests still has a turn this often.
inline constexpr std::chrono::milliseconds kVouchedStatusAge{100};

// Last of every turn: vouches for the stored publication in the status
// monitor when a turn run now would answer "status" with it, as long as no
// turn begins, nothing is sent to the main loop, no background task is given
// or ends, and no window frame changes; otherwise withdraws the word. Nothing
// may be on its way in: the channel ran dry in this turn, no task is queued or
// running, no desktop reading is out, and the kept desktop answers still hold.
void vouch_for_status(ecs::World& world);

}  // namespace korvix_engine::service
