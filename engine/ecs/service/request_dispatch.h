#pragma once
// The dispatcher: every socket action but wait-status enters the model here.
// Guards, in this order:
//   1. target    the window-targeted actions with an `id` act on that window
//                (CommandTarget), which must exist and not sit on another
//                display or workspace;
//   2. fixed     the actions that edit a scrolling strip are refused while the
//                target's strip (else the active strip) is in a fixed layout
//                or its layout focus, paused or not;
//   3. named     actions handled here by name, each with its own checks;
//   4. default   refused while paused; the rest become the window command a key
//                binding would send, or "Unknown action: <name>".
// Success is answered at the end of the frame with the status document; a
// refusal at once with its sentence.

#include "base/result.h"
#include "ecs/world.h"
#include "engine/formats/envelope.h"

namespace korvix_engine::service {

inline constexpr std::string_view kScrollLayoutOnly =
    "This action is available in the Scroll layout; choose Scroll to edit its arrangement";
inline constexpr std::string_view kPaused = "Window management is paused";

korvix::Status dispatch_request(ecs::World& world, const formats::Request& request);

}  // namespace korvix_engine::service
